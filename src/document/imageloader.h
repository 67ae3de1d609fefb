#pragma once

#include <QPixmap>
#include <QSize>

class QString;

/**
 * Reads an image file for the document, guarding memory against size bombs and refusing
 * damaged files rather than showing them filled in.
 */
class ImageLoader
{
public:
    /** Why load() gave a null pixmap. */
    enum class Failure {
        None, ///< the image was read
        Missing, ///< nothing at the path, or a symbolic link to nothing
        LinkLoop, ///< symbolic links that lead back to themselves
        NotRegularFile, ///< a FIFO, device, socket or folder: never opened, so nothing blocks
        AccessDenied, ///< a file that may not be read
        Unsupported, ///< a PDF, or no image in a format the reader knows
        Damaged, ///< an image whose data is cut short, broken, or too short for its size
        TooLarge, ///< its header claims more than allocationCeilingMb
    };

    /**
     * The largest allocation limit ever set, in megabytes: enough for a long screenshot of
     * about 1080 x 990000 pixels, while a file whose header claims more is refused unread.
     */
    static constexpr int allocationCeilingMb = 4096;

    /**
     * The image reader's allocation limit in megabytes for an image whose header claims
     * \a size: the decoded size at 4 bytes per pixel rounded up to whole megabytes, plus
     * 32 MB of headroom, at least 256 MB and at most allocationCeilingMb. An invalid size
     * (the reader cannot tell) gives 1024.
     */
    static int allocationLimitMb(const QSize &size);

    /**
     * Whether a header claiming \a size asks for more than allocationCeilingMb, so that the
     * file must be refused without decoding it. An invalid size is never refused here.
     */
    static bool exceedsAllocationCeiling(const QSize &size);

    /**
     * The image at \a path with its orientation metadata applied, or a null pixmap when it
     * cannot be used; \a failure, when given, receives the reason (None on success).
     *
     * The file is decoded once at most, and not at all when its own framing shows that its
     * data ends before the image does: such a file is Damaged, never an image filled in with
     * black, white or grey where rows are missing.
     *
     * The pixels are always true colour: RGB32, or ARGB32 for an image with an alpha
     * channel (its colours and alpha as decoded). Palette, grey, 1-bit and 16-bit images are
     * converted once here, so that every band copied out of the pixmap, and every row read for
     * snapping or trimming, holds the image's own colours. The colours are sRGB, as inSrgb()
     * gives them.
     */
    static QPixmap load(const QString &path, Failure *failure = nullptr);

    /**
     * \a image with its colours in sRGB, as an image viewer shows them: an image tagged with
     * another colour space is converted in place, in its own format (a grey image stays grey);
     * an untagged or sRGB image comes back untouched, pixel for pixel. A profile for grey
     * images on a colour image is ignored, as colour management ignores it.
     */
    static QImage inSrgb(QImage image);
};

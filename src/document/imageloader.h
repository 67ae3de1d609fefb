#pragma once

#include <QPixmap>
#include <QSize>

class QString;

/** Reads an image file for the document, guarding memory against size bombs. */
class ImageLoader
{
public:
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
     * The image at \a path with its orientation metadata applied, in the pixel format the
     * reader produced; a null pixmap when it is a PDF, unreadable, damaged or too large.
     */
    static QPixmap load(const QString &path);
};

#pragma once

#include <QPixmap>
#include <QSize>

class QString;

/** Reads an image file for the document, guarding memory against size bombs. */
class ImageLoader
{
public:
    /**
     * The image reader's allocation limit in megabytes for an image whose header claims
     * \a size: the decoded size at 4 bytes per pixel plus headroom, capped so that an absurd
     * claim is refused at once. An invalid size (the reader cannot tell) gives 1024.
     */
    static int allocationLimitMb(const QSize &size);

    /**
     * The image at \a path with its orientation metadata applied, or a null pixmap when it is
     * a PDF, unreadable, damaged or too large.
     */
    static QPixmap load(const QString &path);
};

#pragma once

#include "document/imageloader.h"

#include <QCoreApplication>
#include <QString>

/**
 * The toast that tells why an image was not opened: the file's name, then the reason, as
 * "chat.pdf：无法打开（不支持PDF文件）".
 */
class RefusalText
{
    Q_DECLARE_TR_FUNCTIONS(RefusalText)

public:
    /**
     * Why the image at \a path was refused. \a failure is the loader's reason; None means the
     * image was read but is 10 pixels or less wide or high.
     */
    static QString of(const QString &path, ImageLoader::Failure failure);

private:
    static QString reason(const QString &path, ImageLoader::Failure failure);
};

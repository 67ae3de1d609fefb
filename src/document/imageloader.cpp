#include "document/imageloader.h"

#include <QString>

int ImageLoader::allocationLimitMb(const QSize &size)
{
    Q_UNUSED(size);
    return 1024;
}

QPixmap ImageLoader::load(const QString &path)
{
    Q_UNUSED(path);
    return QPixmap();
}

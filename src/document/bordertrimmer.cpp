#include "document/bordertrimmer.h"

#include <QImage>

int BorderTrimmer::otsuThreshold(const Histogram &histogram)
{
    Q_UNUSED(histogram);
    return 200;
}

QRect BorderTrimmer::contentRect(const QImage &image)
{
    Q_UNUSED(image);
    return QRect();
}

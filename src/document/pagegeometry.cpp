#include "document/pagegeometry.h"

namespace {
// A page is 1 / 0.7 times as tall as the image is wide.
const double pageHeightRatio = 0.7;
} // namespace

int PageGeometry::pageHeight(int width)
{
    return static_cast<int>(width / pageHeightRatio);
}

int PageGeometry::pageCount(int width, int height)
{
    const int p = pageHeight(width);
    return p > 0 ? (height + p - 1) / p : 0;
}

QRectF PageGeometry::band(int index, int width)
{
    const int p = pageHeight(width);
    return QRectF(0, static_cast<qreal>(index) * p, width, p);
}

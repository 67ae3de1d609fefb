#include "document/pagegeometry.h"

namespace {
// On A4 a page is 1 / 0.7 times as tall as the image is wide.
const double a4PageRatio = 0.7;
} // namespace

double PageGeometry::pageRatio(const Paper &paper)
{
    return a4PageRatio * paper.shapeAgainstA4();
}

int PageGeometry::pageHeight(int width, const Paper &paper)
{
    return static_cast<int>(width / pageRatio(paper));
}

int PageGeometry::pageCount(int width, int height, const Paper &paper)
{
    const int p = pageHeight(width, paper);
    return p > 0 ? (height + p - 1) / p : 0;
}

QRectF PageGeometry::band(int index, int width, const Paper &paper)
{
    const int p = pageHeight(width, paper);
    return QRectF(0, static_cast<qreal>(index) * p, width, p);
}

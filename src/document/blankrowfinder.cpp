#include "document/blankrowfinder.h"

#include <QColor>
#include <QImage>

int BlankRowFinder::findBlankRow(const QImage &band)
{
    quint64 bestScore = 0;
    int bestRow = 0;
    for (int y = 0; y < band.height(); ++y) {
        quint64 score = 0;
        for (int x = 0; x < band.width(); ++x) {
            if (QColor(band.pixel(x, y)).red() > 191)
                score += 255;
        }
        if (score > bestScore) {
            bestScore = score;
            bestRow = y;
        }
    }
    return bestRow;
}

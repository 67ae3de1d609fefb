#include "document/rowprofile.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace {
// A row whose pixels spread wider than this in a channel shows something; JPEG noise on an
// even background stays well below it.
const int detailSpread = 48;
const int channels = 3;
} // namespace

RowProfile::RowProfile(const QImage &image)
    : rowCount(image.height())
    , binCount(std::min(maximumBins, image.width()))
    , means(size_t(image.height()) * size_t(binCount) * channels)
    , detail(size_t(image.height()))
{
    const int width = image.width();
    std::vector<int> binStarts(size_t(binCount) + 1);
    for (int bin = 0; bin <= binCount; ++bin)
        binStarts[size_t(bin)] = int(qint64(bin) * width / binCount);
    for (int y = 0; y < rowCount; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        quint8 *mean = &means[size_t(y) * size_t(binCount) * channels];
        int low[channels] = {255, 255, 255};
        int high[channels] = {0, 0, 0};
        for (int bin = 0; bin < binCount; ++bin) {
            const int start = binStarts[size_t(bin)];
            const int end = binStarts[size_t(bin) + 1];
            int sum[channels] = {0, 0, 0};
            for (int x = start; x < end; ++x) {
                const int value[channels] = {qRed(line[x]), qGreen(line[x]), qBlue(line[x])};
                for (int c = 0; c < channels; ++c) {
                    sum[c] += value[c];
                    low[c] = std::min(low[c], value[c]);
                    high[c] = std::max(high[c], value[c]);
                }
            }
            const int count = end - start;
            for (int c = 0; c < channels; ++c)
                mean[bin * channels + c] = quint8((sum[c] + count / 2) / count);
        }
        bool spread = false;
        for (int c = 0; c < channels; ++c)
            spread = spread || high[c] - low[c] > detailSpread;
        detail[size_t(y)] = spread;
    }
}

int RowProfile::differingBins(int row, const RowProfile &other, int otherRow, int tolerance) const
{
    const quint8 *mine = &means[size_t(row) * size_t(binCount) * channels];
    const quint8 *theirs = &other.means[size_t(otherRow) * size_t(binCount) * channels];
    int differing = 0;
    for (int bin = 0; bin < binCount; ++bin) {
        for (int c = 0; c < channels; ++c) {
            if (std::abs(int(mine[bin * channels + c]) - int(theirs[bin * channels + c]))
                > tolerance) {
                ++differing;
                break;
            }
        }
    }
    return differing;
}

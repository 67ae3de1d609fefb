#include "document/rowprofile.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// A row whose pixels spread wider than this in a channel shows something; JPEG noise on an
// even background stays well below it.
const int detailSpread = 48;
const int channels = 3;

// The lowest and highest value of each byte lane over the row, four pixels at a time: lane k
// holds byte k % 4 of the pixels.
void laneBounds(const quint8 *bytes, int count, quint8 *low, quint8 *high)
{
    // Every lane starts from the first pixel, so a row of one pixel has bounds too.
    for (int k = 0; k < 16; ++k)
        low[k] = high[k] = bytes[k % 4];
    int at = 0;
#if defined(__SSE2__)
    __m128i least = _mm_loadu_si128(reinterpret_cast<const __m128i *>(low));
    __m128i most = least;
    for (; at + 16 <= count; at += 16) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + at));
        least = _mm_min_epu8(least, pixels);
        most = _mm_max_epu8(most, pixels);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(low), least);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(high), most);
#endif
    for (; at < count; ++at) {
        low[at % 16] = std::min(low[at % 16], bytes[at]);
        high[at % 16] = std::max(high[at % 16], bytes[at]);
    }
}

// The widest spread of any colour channel over the row.
int channelSpread(const QRgb *line, int width)
{
    quint8 low[16];
    quint8 high[16];
    laneBounds(reinterpret_cast<const quint8 *>(line), width * 4, low, high);
    int spread = 0;
    for (int channel = 0; channel < 3; ++channel) {
        // The byte of alpha is left out, wherever it lies in a pixel.
        const int lane = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? channel : channel + 1;
        quint8 least = 255;
        quint8 most = 0;
        for (int k = lane; k < 16; k += 4) {
            least = std::min(least, low[k]);
            most = std::max(most, high[k]);
        }
        spread = std::max(spread, int(most) - int(least));
    }
    return spread;
}

} // namespace

RowProfile::RowProfile(const QImage &image)
    : rowCount(image.height())
    , binCount(std::min(maximumBins, image.width()))
    , means(size_t(image.height()) * size_t(binCount) * channels)
    , detail(size_t(image.height()))
{
    const int width = image.width();
    if (width == 0)
        return;
    std::vector<int> binStarts(size_t(binCount) + 1);
    for (int bin = 0; bin <= binCount; ++bin)
        binStarts[size_t(bin)] = int(qint64(bin) * width / binCount);
    for (int y = 0; y < rowCount; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        quint8 *mean = &means[size_t(y) * size_t(binCount) * channels];
        for (int bin = 0; bin < binCount; ++bin) {
            const int start = binStarts[size_t(bin)];
            const int end = binStarts[size_t(bin) + 1];
            // Red and blue side by side in one 64-bit sum, green in another: two additions
            // per pixel, and no stretch of any width can carry one into the other.
            quint64 redBlue = 0;
            quint64 green = 0;
            for (int x = start; x < end; ++x) {
                const quint32 pixel = line[x];
                redBlue += (pixel & 0xffu) | (quint64(pixel & 0xff0000u) << 16);
                green += (pixel >> 8) & 0xffu;
            }
            const quint64 count = quint64(end - start);
            mean[bin * channels] = quint8(((redBlue >> 32) + count / 2) / count);
            mean[bin * channels + 1] = quint8((green + count / 2) / count);
            mean[bin * channels + 2] = quint8(((redBlue & 0xffffffffu) + count / 2) / count);
        }
        detail[size_t(y)] = channelSpread(line, width) > detailSpread;
    }
}

quint32 RowProfile::differingBins(int row, const RowProfile &other, int otherRow,
                                  int tolerance) const
{
    const quint8 *mine = &means[size_t(row) * size_t(binCount) * channels];
    const quint8 *theirs = &other.means[size_t(otherRow) * size_t(binCount) * channels];
    quint32 differing = 0;
    for (int bin = 0; bin < binCount; ++bin) {
        for (int c = 0; c < channels; ++c) {
            if (std::abs(int(mine[bin * channels + c]) - int(theirs[bin * channels + c]))
                > tolerance) {
                differing |= 1u << bin;
                break;
            }
        }
    }
    return differing;
}

#pragma once

#include <QtGlobal>

#include <vector>

class QImage;

/**
 * A compact likeness of every row of an image: the mean colour of each of up to 32 equal
 * stretches of the row, and whether the row holds any detail at all. Rows are compared
 * through it, so that JPEG noise and anti-aliasing, which average out over a stretch, do not
 * keep two captures of the same content apart, while a line of text moved by one row does.
 */
class RowProfile
{
public:
    /** Stretches per row; fewer for an image narrower than this many pixels. */
    static constexpr int maximumBins = 32;
    /**
     * Channel levels by which one stretch may differ between two captures of the same rows:
     * JPEG noise and anti-aliasing stay within it, once averaged over a stretch.
     */
    static constexpr int noiseTolerance = 16;

    RowProfile() = default;
    /** Profiles \a image, which holds RGB32 or ARGB32 pixels; alpha is not looked at. */
    explicit RowProfile(const QImage &image);

    int rows() const { return rowCount; }
    /** Whether \a row is not one colour from edge to edge (a line of text, an icon, a rule). */
    bool hasDetail(int row) const { return detail[size_t(row)]; }
    /**
     * The stretches of \a row that differ from those of \a otherRow of \a other by more
     * than \a tolerance levels in a channel, one bit per stretch from the left. Both profiles
     * must have the same number of stretches.
     */
    quint32 differingBins(int row, const RowProfile &other, int otherRow, int tolerance) const;
    /** Whether every stretch of the two rows lies within noiseTolerance. */
    bool matches(int row, const RowProfile &other, int otherRow) const
    {
        return differingBins(row, other, otherRow, noiseTolerance) == 0u;
    }
    int bins() const { return binCount; }

private:
    int rowCount = 0;
    int binCount = 0;
    /** Per row, per stretch: the mean red, green and blue. */
    std::vector<quint8> means;
    std::vector<bool> detail;
};

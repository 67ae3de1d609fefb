/*
 * Sorts the screen scale into one of three bands and derives the font, margin and window size from
 * it. The fixed values of the top band equal the scaled ones at 1.6, so nothing jumps at that
 * border.
 */
#include "update/downloaddialogmetrics.h"

#include <algorithm>

namespace {

enum class Band { Base, Scaled, Large };

Band bandOf(std::optional<double> s)
{
    if (!s || *s <= 1.0)
        return Band::Base;
    return *s > 1.6 ? Band::Large : Band::Scaled;
}

} // namespace

double DownloadDialogMetrics::fontPointSize(std::optional<double> s)
{
    switch (bandOf(s)) {
    case Band::Large:
        return 11.0;
    case Band::Scaled:
        // The font reaches its cap long before the other sizes: at 1.25 it would be 12.5 and is
        // held at 11.
        return std::min(10.0 * *s, 11.0);
    case Band::Base:
        break;
    }
    return 10.0;
}

int DownloadDialogMetrics::margin(std::optional<double> s)
{
    switch (bandOf(s)) {
    case Band::Large:
        return 48;
    case Band::Scaled:
        return static_cast<int>(30 * *s);
    case Band::Base:
        break;
    }
    return 30;
}

QSize DownloadDialogMetrics::dialogSize(std::optional<double> s)
{
    switch (bandOf(s)) {
    case Band::Large:
        return QSize(768, 928);
    case Band::Scaled:
        // Fractions are cut off, not rounded; 1.25 gives 600 x 725.
        return QSize(static_cast<int>(480 * *s), static_cast<int>(580 * *s));
    case Band::Base:
        break;
    }
    return QSize(480, 580);
}

#pragma once

#include <QSize>

#include <optional>

/**
 * Sizes of the download dialog for a screen scale s (the primary screen's logical DPI divided
 * by 96). They grow with s up to 1.6 and stay fixed above it; an empty value means there is
 * no primary screen and gives the sizes of s = 1.
 */
class DownloadDialogMetrics
{
public:
    /** Point size of the dialog's font. */
    static double fontPointSize(std::optional<double> s);
    /** Contents margin of the dialog's layout on every side, in pixels. */
    static int margin(std::optional<double> s);
    /** The dialog's fixed size in pixels. */
    static QSize dialogSize(std::optional<double> s);
};

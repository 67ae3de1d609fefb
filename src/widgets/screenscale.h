#pragma once

#include <QtGlobal>

#include <optional>

class QPixmap;
class QSize;

/**
 * The primary screen's two scales. s, its logical DPI divided by 96, picks the logical sizes
 * of fonts and icons; the device pixel ratio (1.5 or 2 on a high-DPI screen, where Qt
 * reports 96 logical DPI) says how many device pixels a painted picture needs to stay sharp.
 */
class ScreenScale
{
public:
    /** s of the primary screen, or nothing when there is no primary screen. */
    static std::optional<double> primary();

    /** The primary screen's device pixel ratio; 1 when there is no primary screen. */
    static qreal devicePixelRatio();

    /**
     * A transparent pixmap of \a logicalSize that holds the primary screen's device pixels:
     * a painter opened on it draws in logical coordinates, each line at device resolution.
     */
    static QPixmap transparentPixmap(const QSize &logicalSize);
};

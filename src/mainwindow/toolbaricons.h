#pragma once

#include <QIcon>
#include <QRect>

#include <functional>
#include <optional>

class QColor;
class QPainter;
class QPixmap;
class QSize;

/**
 * The painted command icons: simple grey strokes on a transparent pixmap whose size follows
 * the screen scale s (the primary screen's logical DPI divided by 96; an empty value means
 * there is no primary screen). Nothing is read from disk and nothing is kept between calls.
 */
class ToolbarIcons
{
public:
    /** Draws one icon's shapes inside the frame it is given. */
    using DrawFunction = std::function<void(QPainter &painter, const QRect &frame)>;

    /** Icon size given to the tool bar: one pixel less than the painted pixmaps. */
    static int toolbarIconSize(std::optional<double> s);
    /** Side of the square pixmap every tool-bar icon is painted into. */
    static int iconPixelSize(std::optional<double> s);

    /**
     * The drawing frame of a pixmap of \a size: inset by \a margin on every side, then made
     * odd-sized by moving the right and bottom edges in where needed, so that it has a centre
     * pixel. The coordinates are inclusive, as QRect's right() and bottom() are.
     */
    static QRect iconFrame(const QSize &size, int margin = 4);

    /**
     * Paints into \a pixmap with the main pen in \a color: opens a painter with antialiasing,
     * smooth pixmap transform and text antialiasing and calls \a draw with the frame of
     * \a margin, in the pixmap's logical coordinates. \a draw must not be empty.
     */
    static void paintIcon(QPixmap &pixmap, const QColor &color, int margin,
                          const DrawFunction &draw);

    static QIcon openIcon();
    static QIcon exportPdfIcon();
    static QIcon printIcon();
    static QIcon twoColumnsIcon();
    static QIcon pageNumberIcon();
    static QIcon autoTrimIcon();
    static QIcon decreaseMarginsIcon();
    static QIcon increaseMarginsIcon();
    static QIcon zoomInIcon();
    static QIcon zoomOutIcon();
    static QIcon guideIcon();
    /** The status bar's download arrow: 20 x 20 px in orange on every screen. */
    static QIcon updateIcon();
};

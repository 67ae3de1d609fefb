/*
 * Paints the command icons in code, so that their shapes are computed from a frame instead of
 * being loaded. The tool-bar icon methods pass a drawing lambda to a shared helper, which makes a
 * transparent pixmap for the primary screen's scale, opens a painter with the common pen and calls
 * the lambda with the centred frame. Lambdas may change pen and brush freely, because the painter
 * lasts for one icon. The orange status-bar arrow skips the helpers and uses fixed coordinates. No
 * state is shared between calls beyond the constant render hints.
 */
#include "mainwindow/toolbaricons.h"

#include "widgets/screenscale.h"

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QSize>

#include <algorithm>
#include <cmath>

namespace {

const QPainter::RenderHints strokeHints = QPainter::Antialiasing | QPainter::SmoothPixmapTransform;
const QPainter::RenderHints textHints = strokeHints | QPainter::TextAntialiasing;

QColor strokeColour()
{
    return QColor::fromString("#6c6c6c");
}

QColor secondaryStrokeColour()
{
    return QColor::fromString("#9c9c9c");
}

// Round caps reach half the pen width past a line's ends, so separately drawn lines that share an
// end point join without a notch. A 3 px pen also spreads 1.5 px outside the frame, which the
// margin has to leave room for.
QPen roundPen(const QColor &colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Drops the fraction towards zero, so 25.5 becomes 25.
int truncated(double value)
{
    return static_cast<int>(value);
}

// Goes to the nearest integer with halves away from zero, so 7.2 becomes 7 and 2.5 becomes 3.
int rounded(double value)
{
    return static_cast<int>(std::lround(value));
}

/** The inclusive edges of a frame with its odd width and height and its centre pixel. */
struct Frame
{
    // The centre is exact when right - left and bottom - top are even, which iconFrame() ensures:
    // edges 4 and 28 give centre 16 and width 25. For other rectangles the integer division drops
    // a half.
    explicit Frame(const QRect &rect)
        : left(rect.left())
        , top(rect.top())
        , right(rect.right())
        , bottom(rect.bottom())
        , width(rect.width())
        , height(rect.height())
        , cx((left + right) / 2)
        , cy((top + bottom) / 2)
    {
    }

    int left, top, right, bottom, width, height, cx, cy;
};

// Painted at the screen's device pixels: a 33 px icon on a 200 % screen gets 66 px of its
// own instead of being blown up from 33 and blurred.
QPixmap blankPixmap(int side)
{
    return ScreenScale::transparentPixmap(QSize(side, side));
}

void paintWithHints(QPixmap &pixmap, const QColor &colour, int margin, QPainter::RenderHints hints,
                    const ToolbarIcons::DrawFunction &draw)
{
    Q_ASSERT(draw);
    // Where assertions are compiled out, an empty function leaves the pixmap as it was; calling it
    // would throw std::bad_function_call.
    if (!draw)
        return;
    QPainter painter(&pixmap);
    painter.setRenderHints(hints);
    painter.setPen(roundPen(colour, 3.0));
    painter.setBrush(Qt::NoBrush);
    // The frame is taken from the logical size, so a 66 px pixmap with device pixel ratio 2 gets
    // the same coordinates as a 33 px one and the painter does the scaling.
    draw(painter, ToolbarIcons::iconFrame(pixmap.deviceIndependentSize().toSize(), margin));
}

/** A tool-bar icon at the primary screen's size in the common grey line style. */
QIcon strokedIcon(int margin, QPainter::RenderHints hints, const ToolbarIcons::DrawFunction &draw)
{
    // The scale is read at the time of the call; an icon already returned keeps the size it was
    // painted for.
    QPixmap pixmap = blankPixmap(ToolbarIcons::iconPixelSize(ScreenScale::primary()));
    paintWithHints(pixmap, strokeColour(), margin, hints, draw);
    return QIcon(pixmap);
}

/** The sheet with the printed page inside it; \a pageShare is the page's side over the sheet's. */
QIcon marginsIcon(double pageShare)
{
    return strokedIcon(4, strokeHints, [pageShare](QPainter &painter, const QRect &rect) {
        const Frame f(rect);
        painter.drawRect(rect);
        // With a frame 25 wide, a share of 0.4 gives side 10 and half 5, so the inner square
        // starts 5 px left of and above the centre.
        const int side = rounded(pageShare * f.width);
        const int half = rounded(side / 2.0);
        painter.setPen(roundPen(secondaryStrokeColour(), 2.0));
        painter.drawRect(QRect(f.cx - half, f.cy - half, side, side));
    });
}

QIcon zoomIcon(bool zoomIn)
{
    const auto draw = [zoomIn](QPainter &painter, const QRect &rect) {
        const Frame f(rect);
        painter.drawRect(rect);
        // The pen is thinned after the border is drawn, so the border keeps its 3 px and the sign
        // gets 2 px. In a 25 px frame the arm is 7, and the bar runs from 9 to 23 around centre
        // 16.
        QPen pen = painter.pen();
        pen.setWidthF(2.0);
        painter.setPen(pen);
        const int arm = rounded(0.28 * std::min(f.width, f.height));
        painter.drawLine(f.cx - arm, f.cy, f.cx + arm, f.cy);
        if (zoomIn)
            painter.drawLine(f.cx, f.cy - arm, f.cx, f.cy + arm);
    };
    QPixmap pixmap = blankPixmap(ToolbarIcons::iconPixelSize(ScreenScale::primary()));
    ToolbarIcons::paintIcon(pixmap, strokeColour(), 4, draw);
    return QIcon(pixmap);
}

} // namespace

int ToolbarIcons::toolbarIconSize(std::optional<double> s)
{
    return iconPixelSize(s) - 1;
}

int ToolbarIcons::iconPixelSize(std::optional<double> s)
{
    // An unknown scale is treated like an unscaled screen. The tests below run from large to
    // small, so the order matters: 1.5 gives 41, 1.25 gives 37 and 1.1 falls through to 33.
    if (!s || *s <= 1.0)
        return 33;
    if (*s > 1.6 || *s >= 1.4)
        return 41;
    if (*s >= 1.15)
        return 37;
    return 33;
}

QRect ToolbarIcons::iconFrame(const QSize &size, int margin)
{
    QRect frame = QRect(QPoint(0, 0), size).adjusted(margin, margin, -margin, -margin);
    // An even difference between inclusive edges means an odd number of pixels. Side 33 with
    // margin 4 gives 4 to 28, which stays; side 20 gives 4 to 15, whose right edge moves in to 14
    // so that the centre is pixel 9.
    if ((frame.right() - frame.left()) % 2 != 0)
        frame.setRight(frame.right() - 1);
    if ((frame.bottom() - frame.top()) % 2 != 0)
        frame.setBottom(frame.bottom() - 1);
    return frame;
}

void ToolbarIcons::paintIcon(QPixmap &pixmap, const QColor &color, int margin,
                             const DrawFunction &draw)
{
    paintWithHints(pixmap, color, margin, textHints, draw);
}

QIcon ToolbarIcons::openIcon()
{
    return strokedIcon(4, strokeHints, [](QPainter &painter, const QRect &rect) {
        const Frame f(rect);
        painter.drawRect(rect);
        const QPoint mountain[] = {
                {truncated(f.left + 0.2 * f.width), truncated(f.bottom - 0.1 * f.height)},
                {truncated(f.cx - 0.1 * f.width), truncated(f.bottom - 0.3 * f.height)},
                {truncated(f.left + 0.6 * f.width), truncated(f.bottom - 0.1 * f.height)},
        };
        painter.drawPolyline(mountain, 3);
        const int radius = truncated(0.15 * f.width);
        const QPointF sun(truncated(f.right - 0.25 * f.width), truncated(f.top + 0.25 * f.height));
        painter.drawEllipse(sun, radius, radius);
        // The brush is set after the outer circle, which therefore stays hollow while the dot is
        // filled. In a 25 px frame the radius is 3 and the dot's is 1.
        painter.setBrush(painter.pen().color());
        const int dot = truncated(0.4 * radius);
        painter.drawEllipse(sun, dot, dot);
    });
}

QIcon ToolbarIcons::exportPdfIcon()
{
    return strokedIcon(4, strokeHints, [](QPainter &painter, const QRect &rect) {
        const Frame f(rect);
        // The box stays open towards the top-right corner, where the arrow leaves it.
        painter.drawLine(f.left, f.top, f.left + f.width / 2, f.top);
        painter.drawLine(f.right, f.top + f.height / 2, f.right, f.bottom);
        painter.drawLine(f.right, f.bottom, f.left, f.bottom);
        painter.drawLine(f.left, f.bottom, f.left, f.top);
        // The arrow head's two strokes run back along the frame's edges, 6 px each for a 25 px
        // frame, into the gap left by the half-length top and right sides.
        const int head = std::min(f.width, f.height) / 4;
        painter.drawLine(f.cx, f.cy, f.right, f.top);
        painter.drawLine(f.right, f.top, f.right - head, f.top);
        painter.drawLine(f.right, f.top, f.right, f.top + head);
    });
}

QIcon ToolbarIcons::printIcon()
{
    return strokedIcon(4, strokeHints, [](QPainter &painter, const QRect &rect) {
        const Frame f(rect);
        const int bodyTop = truncated(f.top + 0.3 * f.height);
        const int bodyEnd = truncated(f.top + 0.65 * f.height);
        // QRect's corners are inclusive but drawRect() strokes one unit beyond the last of them,
        // so ending at bodyEnd - 1 puts the lower outline on bodyEnd, where the lower paper lines
        // start.
        painter.drawRect(QRect(QPoint(f.left, bodyTop), QPoint(f.right, bodyEnd - 1)));
        const int paperWidth = truncated(0.6 * f.width);
        const int paperLeft = f.left + (f.width - paperWidth) / 2;
        const int paperRight = paperLeft + paperWidth;
        painter.drawLine(paperLeft, f.top, paperLeft, bodyTop);
        painter.drawLine(paperRight, f.top, paperRight, bodyTop);
        painter.drawLine(paperLeft, f.top, paperRight, f.top);
        painter.drawLine(paperLeft, bodyEnd, paperLeft, f.bottom);
        painter.drawLine(paperRight, bodyEnd, paperRight, f.bottom);
        painter.drawLine(paperLeft, f.bottom, paperRight, f.bottom);
        painter.drawEllipse(
                QRectF(QPointF(f.right - 8, bodyTop + 4), QPointF(f.right - 6, bodyTop + 6)));
    });
}

QIcon ToolbarIcons::twoColumnsIcon()
{
    return strokedIcon(4, strokeHints, [](QPainter &painter, const QRect &rect) {
        const Frame f(rect);
        const QColor colour = painter.pen().color();
        painter.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawRoundedRect(QRectF(f.left, f.top, f.width, f.height), 2, 2);
        // Without a pen the blocks cover exactly their width and height; a stroke would close the
        // 1 px gap between the rows. The colour was saved earlier because it came from the pen
        // being replaced.
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        // For edges 4 and 28 the columns are 7 wide and the rows 9 high. The blocks start at x 8
        // and 18 and at y 7 and 17, leaving 3 px between columns.
        const int columnWidth = (f.right - f.left - 10) / 2;
        const int rowHeight = (f.bottom - f.top - 5) / 2;
        const int secondColumn = f.left + 7 + columnWidth;
        const int secondRow = f.top + 4 + rowHeight;
        painter.drawRect(f.left + 4, f.top + 3, columnWidth, rowHeight);
        painter.drawRect(f.left + 4, secondRow, columnWidth, rowHeight);
        painter.drawRect(secondColumn, f.top + 3, columnWidth, rowHeight);
        painter.drawRect(secondColumn, secondRow, columnWidth, rowHeight);
    });
}

QIcon ToolbarIcons::pageNumberIcon()
{
    return strokedIcon(4, textHints, [](QPainter &painter, const QRect &rect) {
        const Frame f(rect);
        painter.drawRect(rect);
        QFont font;
        font.setWeight(QFont::Bold);
        // A size in pixels ties the digit to the frame, 15 px for a height of 25, whereas a point
        // size would also vary with the screen's DPI.
        font.setPixelSize(truncated(0.6 * f.height));
        painter.setFont(font);
        painter.drawText(rect, Qt::AlignCenter, QStringLiteral("1"));
    });
}

QIcon ToolbarIcons::autoTrimIcon()
{
    return strokedIcon(4, strokeHints, [](QPainter &painter, const QRect &rect) {
        const Frame f(rect);
        painter.drawRect(rect);
        QColor page = painter.pen().color();
        // The alpha is set on a copy of the colour, so the page is a pale tint while the pen stays
        // opaque for the corner lines.
        page.setAlpha(80);
        painter.fillRect(rect.adjusted(4, 4, -4, -4), page);
        // Each corner loses a 6 x 6 square, the part a trim cuts away.
        const int l = f.left, t = f.top, r = f.right, b = f.bottom;
        painter.drawLine(l, t + 6, l + 6, t + 6);
        painter.drawLine(l + 6, t, l + 6, t + 6);
        painter.drawLine(r - 6, t + 6, r, t + 6);
        painter.drawLine(r - 6, t, r - 6, t + 6);
        painter.drawLine(l, b - 6, l + 6, b - 6);
        painter.drawLine(l + 6, b - 6, l + 6, b);
        painter.drawLine(r - 6, b - 6, r, b - 6);
        painter.drawLine(r - 6, b - 6, r - 6, b);
    });
}

QIcon ToolbarIcons::decreaseMarginsIcon()
{
    return marginsIcon(0.7);
}

QIcon ToolbarIcons::increaseMarginsIcon()
{
    return marginsIcon(0.4);
}

QIcon ToolbarIcons::zoomInIcon()
{
    return zoomIcon(true);
}

QIcon ToolbarIcons::zoomOutIcon()
{
    return zoomIcon(false);
}

QIcon ToolbarIcons::guideIcon()
{
    return strokedIcon(2, strokeHints, [](QPainter &painter, const QRect &rect) {
        const Frame f(rect);
        const QPoint centre(f.cx, f.cy);
        const int radius = rounded(0.4 * std::min(f.width, f.height));
        painter.drawEllipse(centre, radius, radius);
        const int ray = rounded(0.6 * radius);
        // The base starts at the circle's lowest point, so the two outlines touch. For a 29 px
        // frame centred on 16 the radius is 12, and the base is 14 by 4 from (9, 28).
        painter.drawRect(
                QRect(f.cx - ray, f.cy + radius, rounded(1.2 * radius), rounded(0.3 * radius)));
        QPen pen = painter.pen();
        pen.setWidthF(1.0);
        painter.setPen(pen);
        // A diagonal end lies about 1.41 times this offset from the centre, so 0.7 makes the
        // slanted rays about as long as the straight ones: ray 7 gives offset 5 and length 7.07.
        const int diagonal = rounded(0.7 * ray);
        painter.drawLine(f.cx, f.cy - ray, f.cx, f.cy + ray);
        painter.drawLine(f.cx - ray, f.cy, f.cx + ray, f.cy);
        painter.drawLine(f.cx - diagonal, f.cy - diagonal, f.cx + diagonal, f.cy + diagonal);
        painter.drawLine(f.cx - diagonal, f.cy + diagonal, f.cx + diagonal, f.cy - diagonal);
    });
}

QIcon ToolbarIcons::updateIcon()
{
    QPixmap pixmap = blankPixmap(20);
    QPainter painter(&pixmap);
    painter.setRenderHints(strokeHints);
    painter.setPen(QPen(QColor(255, 159, 10), 2));
    painter.drawLine(QLineF(10, 4, 10, 14));
    const QPointF arrowHead[] = {{6, 10}, {10, 14}, {14, 10}};
    painter.drawPolyline(arrowHead, 3);
    painter.drawLine(QLineF(4, 17, 16, 17));
    // Painting has to end before the pixmap is handed to the icon, since the painter is still in
    // scope here; in paintWithHints() leaving the function does this.
    painter.end();
    return QIcon(pixmap);
}

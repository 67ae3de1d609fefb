#include "views/customsplitterhandle.h"

#include <QLineF>
#include <QLinearGradient>
#include <QPainter>
#include <QPointF>

#include <array>
#include <vector>

namespace {

// Integer division on purpose: the marks are laid out around a whole-pixel centre.
QPointF centreOf(const QRect &rect)
{
    return QPointF((rect.width() - 1) / 2, (rect.height() - 1) / 2);
}

void drawDot(QPainter &painter, const QPointF &centre, double diameter)
{
    const double radius = diameter / 2;
    painter.drawEllipse(centre, radius, radius);
}

QPen chevronPen(double width, const QColor &colour)
{
    return QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// The hover and pressed looks: a tinted band, four chevron strokes around the centre and a
// row of dots at a fixed distance from each end of the handle.
struct ActiveLook
{
    QColor fill;
    QPen chevron;
    std::array<QLineF, 4> strokes; // relative to the centre
    QColor dots;
    std::vector<double> dotOffsets; // horizontal, relative to the centre
    double edgeDistance;
    double dotDiameter;
};

void paintActiveLook(QPainter &painter, const QRect &area, const ActiveLook &look)
{
    painter.save();
    const QPointF c = centreOf(area);
    painter.fillRect(area, look.fill);

    painter.setPen(look.chevron);
    painter.setBrush(Qt::NoBrush);
    for (const QLineF &stroke : look.strokes)
        painter.drawLine(stroke.translated(c));

    painter.setPen(Qt::NoPen);
    painter.setBrush(look.dots);
    for (const double y : {look.edgeDistance, area.height() - look.edgeDistance}) {
        for (const double dx : look.dotOffsets)
            drawDot(painter, QPointF(c.x() + dx, y), look.dotDiameter);
    }
    painter.restore();
}

} // namespace

CustomSplitterHandle::CustomSplitterHandle(Qt::Orientation orientation, QSplitter *parent)
    : QSplitterHandle(orientation, parent)
{
    setAttribute(Qt::WA_MouseTracking);
}

void CustomSplitterHandle::mousePressEvent(QMouseEvent *event)
{
    pressed = true;
    update();
    QSplitterHandle::mousePressEvent(event);
}

void CustomSplitterHandle::mouseReleaseEvent(QMouseEvent *event)
{
    pressed = false;
    update();
    QSplitterHandle::mouseReleaseEvent(event);
}

void CustomSplitterHandle::enterEvent(QEnterEvent *event)
{
    hovered = true;
    update();
    QSplitterHandle::enterEvent(event);
}

void CustomSplitterHandle::leaveEvent(QEvent *event)
{
    hovered = false;
    update();
    QSplitterHandle::leaveEvent(event);
}

void CustomSplitterHandle::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A drag starts with the pointer over the handle, so the pressed look wins over hover.
    if (pressed)
        paintPressedState(painter);
    else if (hovered)
        paintHoverState(painter);
    else
        paintNormalState(painter);
}

void CustomSplitterHandle::paintNormalState(QPainter &painter) const
{
    painter.save();
    const QRect area = rect();
    const QPointF c = centreOf(area);

    // Slightly darker at the edges than in the middle.
    QLinearGradient gradient(0, 0, area.width() - 1, 0);
    gradient.setColorAt(0.0, QColor(0, 0, 0, 20));
    gradient.setColorAt(0.5, QColor(0, 0, 0, 8));
    gradient.setColorAt(1.0, QColor(0, 0, 0, 20));
    painter.fillRect(area, gradient);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 100));
    for (const double x : {c.x() - 2.5, c.x() + 2.5}) {
        for (const double dy : {-4.0, 0.0, 4.0})
            drawDot(painter, QPointF(x, c.y() + dy), 3);
    }
    painter.restore();
}

void CustomSplitterHandle::paintHoverState(QPainter &painter) const
{
    // A left-pointing and a right-pointing chevron over the same 5 x 10 box.
    const ActiveLook look {QColor(74, 144, 226, 90),
                           chevronPen(2.0, QColor(255, 255, 255, 230)),
                           {QLineF(2.5, -5, -2.5, 0), QLineF(-2.5, 0, 2.5, 5),
                            QLineF(-2.5, -5, 2.5, 0), QLineF(2.5, 0, -2.5, 5)},
                           QColor(255, 255, 255, 180),
                           {-3.0, 0.0, 3.0},
                           25,
                           3};
    paintActiveLook(painter, rect(), look);
}

void CustomSplitterHandle::paintPressedState(QPainter &painter) const
{
    // Two chevrons pushed apart so that they overlap only in the middle.
    const ActiveLook look {
            QColor(0, 102, 204, 215),
            chevronPen(2.5, QColor(255, 255, 255, 255)),
            {QLineF(2, -6, -4, 0), QLineF(-4, 0, 2, 6), QLineF(-2, -6, 4, 0), QLineF(4, 0, -2, 6)},
            QColor(255, 255, 255, 220),
            {-8.0, -4.0, 0.0, 4.0, 8.0},
            20,
            4};
    paintActiveLook(painter, rect(), look);
}

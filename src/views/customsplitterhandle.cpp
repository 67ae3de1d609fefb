#include "views/customsplitterhandle.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPointF>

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
    painter.save();
    const QRect area = rect();
    const QPointF c = centreOf(area);
    const double cx = c.x();
    const double cy = c.y();

    painter.fillRect(area, QColor(74, 144, 226, 90));

    // A left-pointing and a right-pointing chevron over the same box.
    painter.setPen(chevronPen(2.0, QColor(255, 255, 255, 230)));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(cx + 2.5, cy - 5), QPointF(cx - 2.5, cy));
    painter.drawLine(QPointF(cx - 2.5, cy), QPointF(cx + 2.5, cy + 5));
    painter.drawLine(QPointF(cx - 2.5, cy - 5), QPointF(cx + 2.5, cy));
    painter.drawLine(QPointF(cx + 2.5, cy), QPointF(cx - 2.5, cy + 5));

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 180));
    for (const double y : {25.0, double(area.height() - 25)}) {
        for (const double dx : {-3.0, 0.0, 3.0})
            drawDot(painter, QPointF(cx + dx, y), 3);
    }
    painter.restore();
}

void CustomSplitterHandle::paintPressedState(QPainter &painter) const
{
    painter.save();
    const QRect area = rect();
    const QPointF c = centreOf(area);
    const double cx = c.x();
    const double cy = c.y();

    painter.fillRect(area, QColor(0, 102, 204, 215));

    // Two chevrons pushed apart so that they overlap only in the middle.
    painter.setPen(chevronPen(2.5, QColor(255, 255, 255, 255)));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(cx + 2, cy - 6), QPointF(cx - 4, cy));
    painter.drawLine(QPointF(cx - 4, cy), QPointF(cx + 2, cy + 6));
    painter.drawLine(QPointF(cx - 2, cy - 6), QPointF(cx + 4, cy));
    painter.drawLine(QPointF(cx + 4, cy), QPointF(cx - 2, cy + 6));

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 220));
    for (const double y : {20.0, double(area.height() - 20)}) {
        for (const double dx : {-8.0, -4.0, 0.0, 4.0, 8.0})
            drawDot(painter, QPointF(cx + dx, y), 4);
    }
    painter.restore();
}

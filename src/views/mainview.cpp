/*
 * Scales the scene so that its width takes a set share of the viewport, and does so again when the
 * view is resized or zoomed by a step. The steps, from the wheel or a direct call, change the
 * shared zoom factor and then go through fitToWidth(), which turns it into the view's transform.
 */
#include "views/mainview.h"

#include "views/viewstyle.h"

#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

namespace {
const double zoomStep = 0.05;
const double largestZoom = 0.9;
const double smallestZoom = 0.45;
// One notch of a mouse wheel, in eighths of a degree.
const int wheelNotch = 120;
} // namespace

MainView::MainView(QWidget *parent)
    : QGraphicsView(parent)
{
    ViewStyle::apply(this);
}

void MainView::fitToWidth(double viewportWidth)
{
    // At zoom 0.75, a viewport 800 wide and a scene 1200 wide give s = 0.5, so the scene covers
    // 600 pixels.
    const double s = viewportWidth * zoom / sceneRect().width();
    const QTransform scale = QTransform::fromScale(s, s);
    if (transform() != scale)
        setTransform(scale);
}

bool MainView::zoomIn()
{
    // Compared on the accumulated value, which after three steps up from 0.75 lies just
    // above 0.9: the limits stop there.
    if (!(largestZoom > zoom))
        return false;
    zoom += zoomStep;
    fitToWidth(viewport()->width());
    emit zoomed();
    return true;
}

bool MainView::zoomOut()
{
    if (!(zoom > smallestZoom))
        return false;
    zoom -= zoomStep;
    fitToWidth(viewport()->width());
    emit zoomed();
    return true;
}

void MainView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        // A remainder from an earlier Ctrl turn must not count towards the next zoom.
        pendingWheel = 0;
        QGraphicsView::wheelEvent(event);
        return;
    }
    // Small turns add up: four of 30 make one step, and a single 250 makes two and leaves 10.
    // Notches are used up at a zoom limit too, so turning back takes effect at once.
    pendingWheel += event->angleDelta().y();
    for (; pendingWheel >= wheelNotch; pendingWheel -= wheelNotch)
        zoomIn();
    for (; pendingWheel <= -wheelNotch; pendingWheel += wheelNotch)
        zoomOut();
    event->accept();
}

void MainView::setEmptyHint(const QString &text)
{
    emptyHint = text;
    // The hint is part of the background, so it changes only with a repaint.
    viewport()->update();
}

void MainView::drawBackground(QPainter *painter, const QRectF &rect)
{
    QGraphicsView::drawBackground(painter, rect);
    if (emptyHint.isEmpty() || !scene() || !scene()->items().isEmpty())
        return;
    // In the viewport's own pixels: the scene of an empty view has no meaningful scale.
    painter->save();
    painter->resetTransform();
    QFont hintFont = font();
    hintFont.setPointSizeF(hintFont.pointSizeF() * 1.5);
    painter->setFont(hintFont);
    painter->setPen(QColor(245, 245, 245));
    painter->drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, emptyHint);
    painter->restore();
}

void MainView::showScrollBars()
{
    ViewStyle::showScrollBars(this);
}

void MainView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    // In a scroll area this event carries the viewport's size, which is the width fitToWidth()
    // expects.
    if (scene() && event->size() != event->oldSize())
        fitToWidth(event->size().width());
}

// The base class is not called, since it would offer the drag to the scene.
void MainView::dragEnterEvent(QDragEnterEvent *event)
{
    Q_UNUSED(event);
}

void MainView::dropEvent(QDropEvent *event)
{
    Q_UNUSED(event);
}

/*
 * Scales the scene so that its width fills 80 % of the view's width, on each resize and on request
 * through fitToWidth(). A 1000 px wide view and a 2000-unit scene give the scale 0.4.
 */
#include "views/leftview.h"

#include "views/viewstyle.h"

#include <QResizeEvent>

namespace {
const double sheetWidthShare = 0.8;
}

LeftView::LeftView(QWidget *parent)
    : QGraphicsView(parent)
{
    ViewStyle::apply(this);
}

void LeftView::fitToWidth(double viewportWidth)
{
    const double s = viewportWidth * sheetWidthShare / sceneRect().width();
    setTransform(QTransform::fromScale(s, s));
}

void LeftView::showScrollBars()
{
    ViewStyle::showScrollBars(this);
}

void LeftView::resizeEvent(QResizeEvent *event)
{
    // Without a scene there is no scene width to divide by.
    if (scene()) {
        const double s = event->size().width() * sheetWidthShare / sceneRect().width();
        setTransform(QTransform::fromScale(s, s));
    }
    QGraphicsView::resizeEvent(event);
}

void LeftView::dragEnterEvent(QDragEnterEvent *event)
{
    Q_UNUSED(event);
}

void LeftView::dropEvent(QDropEvent *event)
{
    Q_UNUSED(event);
}

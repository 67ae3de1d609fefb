/*
 * Scales the scene to the stored zoom share of the view's width: 800 px, 0.75 and a 1200-unit
 * scene give 0.5. A new zoom factor shows only at the next fitToWidth() call.
 */
#include "views/mainview.h"

#include "views/viewstyle.h"

#include <QResizeEvent>

MainView::MainView(QWidget *parent)
    : QGraphicsView(parent)
{
    ViewStyle::apply(this);
}

void MainView::fitToWidth(double viewportWidth)
{
    const double s = viewportWidth * zoom / sceneRect().width();
    const QTransform scale = QTransform::fromScale(s, s);
    if (transform() != scale)
        setTransform(scale);
}

void MainView::showScrollBars()
{
    ViewStyle::showScrollBars(this);
}

void MainView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    // Without a scene the division in fitToWidth() would be by zero.
    if (scene() && event->size() != event->oldSize())
        fitToWidth(event->size().width());
}

void MainView::dragEnterEvent(QDragEnterEvent *event)
{
    Q_UNUSED(event);
}

void MainView::dropEvent(QDropEvent *event)
{
    Q_UNUSED(event);
}

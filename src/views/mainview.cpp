#include "views/mainview.h"

#include "views/viewstyle.h"

#include <QPainter>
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

void MainView::setEmptyHint(const QString &text)
{
    emptyHint = text;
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

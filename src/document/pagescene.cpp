/*
 * Lets the keyboard choose and move page breaks. The chosen break is stored nowhere but in the
 * scene's selection, which a click on a page's bar sets too, so mouse and keys act on the same
 * one. A key press either acts on that break or goes on to QGraphicsScene, and a newly chosen or
 * stepped break is scrolled into view.
 */
#include "document/pagescene.h"

#include "document/pageitem.h"

#include <QGraphicsView>
#include <QKeyEvent>

#include <limits>

namespace {
const int rowsPerShiftStep = 10;
}

PageScene::PageScene(QObject *parent)
    : QGraphicsScene(parent)
{
}

PageItem *PageScene::selectedBreak() const
{
    const QList<QGraphicsItem *> chosen = selectedItems();
    for (QGraphicsItem *item : chosen) {
        if (auto *page = qgraphicsitem_cast<PageItem *>(item))
            return page;
    }
    return nullptr;
}

void PageScene::selectBreak(PageItem *page)
{
    clearSelection();
    if (!page)
        return;
    page->setSelected(true);
    showBreak(page);
}

void PageScene::keyPressEvent(QKeyEvent *event)
{
    if (handleBreakKey(event))
        event->accept();
    else
        QGraphicsScene::keyPressEvent(event);
}

bool PageScene::handleBreakKey(QKeyEvent *event)
{
    // Arrow keys on the keypad carry KeypadModifier; dropping it makes them act like the plain
    // ones. Ctrl, Alt or Meta still leave the key unhandled.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift = modifiers == Qt::ShiftModifier;
    if (modifiers != Qt::NoModifier && !shift)
        return false;
    PageItem *selected = selectedBreak();
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (!selected) {
            // Without a chosen break the first press chooses one; with no pages the arrows
            // are left to scroll the view.
            PageItem *page = breakInView();
            selectBreak(page);
            // The pointer converts to bool: null, when no page has another below it, reports the
            // key as unhandled.
            return page;
        }
        const int rows = shift ? rowsPerShiftStep : 1;
        // stepBreak lands on whole rows: from a bottom at 700.5, Down gives 701 and Up 700, unless
        // a drag limit stops it sooner.
        selected->stepBreak(event->key() == Qt::Key_Down ? rows : -rows);
        showBreak(selected);
        return true;
    }
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (!selected || shift)
            return false;
        PageItem *other = event->key() == Qt::Key_PageUp ? selected->previousSegment()
                                                         : selected->nextSegment();
        // The last segment's bar is no break: nothing lies below it.
        if (other && other->nextSegment())
            selectBreak(other);
        // Handled even at the first or last break, so the key does not fall through while a break
        // is chosen.
        return true;
    }
    case Qt::Key_Escape:
        if (!selected)
            return false;
        clearSelection();
        return true;
    default:
        return false;
    }
}

PageItem *PageScene::breakInView() const
{
    const QList<QGraphicsView *> shownIn = views();
    const QGraphicsView *view = shownIn.isEmpty() ? nullptr : shownIn.first();
    const QPointF middle =
            view ? view->mapToScene(view->viewport()->rect().center()) : QPointF(0, 0);
    PageItem *nearest = nullptr;
    double nearestDistance = std::numeric_limits<double>::max();
    const QList<QGraphicsItem *> all = items();
    for (QGraphicsItem *item : all) {
        auto *page = qgraphicsitem_cast<PageItem *>(item);
        if (!page || !page->nextSegment())
            continue;
        const double distance =
                qAbs(page->mapToScene(page->breakHandle().center()).y() - middle.y());
        // Of two bars equally far from the middle, the one with the lower page index wins,
        // whatever order items() returns.
        if (distance < nearestDistance
            || (distance == nearestDistance && page->pageIndex() < nearest->pageIndex())) {
            nearest = page;
            nearestDistance = distance;
        }
    }
    return nearest;
}

void PageScene::showBreak(PageItem *page)
{
    const QList<QGraphicsView *> shownIn = views();
    // The bar is in the page's own coordinates, whereas ensureVisible expects scene coordinates.
    if (!shownIn.isEmpty())
        shownIn.first()->ensureVisible(page->mapRectToScene(page->breakHandle()));
}

/*
 * Sets up the shared look of a graphics view in two stages: apply() styles it with the scroll bars
 * off, and showScrollBars() later lets them appear without touching the style.
 */
#include "views/viewstyle.h"

#include "views/focusframe.h"

#include <QGraphicsView>

namespace {

// Thin scroll bars whose handle takes the break handle's hover and drag colours.
const char styleSheet[] =
        "QGraphicsView { border: none; }"
        "QScrollBar:vertical { background: rgba(0, 0, 0, 0.03); width: 10px; margin: 0px; border: none; }"
        "QScrollBar::handle:vertical { background: rgba(0, 0, 0, 0.15); min-height: 30px; border-radius: 5px; margin: 2px; }"
        "QScrollBar::handle:vertical:hover { background: rgba(74, 144, 226, 0.4); }"
        "QScrollBar::handle:vertical:pressed { background: rgba(0, 102, 204, 0.6); }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"
        "QScrollBar:horizontal { background: rgba(0, 0, 0, 0.03); height: 10px; margin: 0px; border: none; }"
        "QScrollBar::handle:horizontal { background: rgba(0, 0, 0, 0.15); min-width: 30px; border-radius: 5px; margin: 2px; }"
        "QScrollBar::handle:horizontal:hover { background: rgba(74, 144, 226, 0.4); }"
        "QScrollBar::handle:horizontal:pressed { background: rgba(0, 102, 204, 0.6); }"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0px; }"
        "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }";

} // namespace

void ViewStyle::apply(QGraphicsView *view)
{
    view->setAcceptDrops(true);
    // While both bars are off, the viewport keeps its width whatever the size of the scene.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setStyleSheet(QString::fromLatin1(styleSheet));
    // No pointer is kept: the frame is a child of the view, which deletes it, and it works by
    // itself by filtering the view's events. Another call on the same view would add another
    // frame, so call apply() once per view.
    new FocusFrame(view);
}

void ViewStyle::showScrollBars(QGraphicsView *view)
{
    // A bar that appears takes room from the viewport, and the resize that follows makes a view
    // such as MainView fit its scene again.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

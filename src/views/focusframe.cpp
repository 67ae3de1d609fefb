/*
 * Watches its view through an event filter: focus changes show or hide the frame, and a resize
 * makes it cover the view again.
 */
#include "views/focusframe.h"

#include <QEvent>
#include <QPainter>

namespace {
// The break handle's hover colour, so the frame reads as the same kind of choice.
const QColor frameColour(74, 144, 226);
const int frameWidth = 2;
} // namespace

FocusFrame::FocusFrame(QWidget *view)
    : QWidget(view)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(view->rect());
    view->installEventFilter(this);
    // An explicit hide keeps the frame from appearing together with the view when the view is
    // first shown.
    hide();
}

bool FocusFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The constructor installs the filter on the view alone, so the cast holds.
    auto *view = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::Resize:
        setGeometry(view->rect());
        break;
    case QEvent::FocusIn:
        // Children of the view created after the frame would otherwise cover it.
        raise();
        show();
        break;
    case QEvent::FocusOut:
        hide();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FocusFrame::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setPen(QPen(frameColour, frameWidth));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the outline: at width 2, an inset of 1 keeps the whole stroke inside
    // the widget.
    const int inset = frameWidth / 2;
    painter.drawRect(rect().adjusted(inset, inset, -inset, -inset));
}

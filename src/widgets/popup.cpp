#include "widgets/popup.h"

#include <QPainter>
#include <QTimer>

namespace {
const int fadeInMs = 150;
const int displayMs = 3000;
const int fadeOutMs = 1000;
} // namespace

PopUp::PopUp(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);

    animation.setTargetObject(this);
    animation.setPropertyName("popupOpacity");
    connect(&animation, &QAbstractAnimation::finished, this, &PopUp::hide);

    label.setAlignment(Qt::AlignCenter);
    label.setStyleSheet(QStringLiteral(
            "QLabel { color : white; margin-top: 6px;margin-bottom: 6px;margin-left: 10px;"
            "margin-right: 10px; }"));
    layout.addWidget(&label, 0, 0);
    setLayout(&layout);

    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &PopUp::hideAnimation);
}

void PopUp::setPopupOpacity(float value)
{
    opacity = value;
    setWindowOpacity(static_cast<double>(value));
}

void PopUp::setPopupText(const QString &text)
{
    label.setText(text);
    adjustSize();
}

void PopUp::show()
{
    // A running animation ignores start(), so a message arriving during a fade would
    // otherwise keep fading out.
    animation.stop();
    setWindowOpacity(0.0);
    animation.setDuration(fadeInMs);
    animation.setStartValue(0.0f);
    animation.setEndValue(1.0f);

    // Placed once per message, centred on the parent; later moves of the parent don't follow.
    const QRect parentRect = parentWidget()->geometry();
    const int x = static_cast<int>(parentRect.width() * 0.5 + parentRect.left() - width() / 2);
    const int y = static_cast<int>(parentRect.height() * 0.5 + parentRect.top() - height() / 2);
    setGeometry(x, y, width(), height());

    QWidget::show();
    animation.start(QAbstractAnimation::KeepWhenStopped);
    timer->start(displayMs);
}

void PopUp::hideAnimation()
{
    timer->stop();
    animation.stop();
    animation.setDuration(fadeOutMs);
    animation.setStartValue(1.0f);
    animation.setEndValue(0.0f);
    animation.start();
}

void PopUp::hide()
{
    // The end of the fade-in also lands here; only the end of the fade-out hides.
    if (opacity == 0.0f)
        QWidget::hide();
}

void PopUp::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(60, 60, 60, 180));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRect(5, 5, width() - 10, height() - 10), 10, 10, Qt::AbsoluteSize);
}

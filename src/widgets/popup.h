#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QWidget>

class QTimer;

/**
 * The toast: one message centred over its parent window that fades in, stays three seconds,
 * fades out and hides itself, without ever taking focus. Callers set the text, then show.
 */
class PopUp : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(float popupOpacity READ popupOpacity WRITE setPopupOpacity)

public:
    explicit PopUp(QWidget *parent = nullptr);

    float popupOpacity() const { return opacity; }
    void setPopupOpacity(float value);

public slots:
    void setPopupText(const QString &text);
    void show();
    void hideAnimation();
    void hide();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel label;
    QGridLayout layout;
    QPropertyAnimation animation;
    float opacity = 0.0f;
    QTimer *timer = nullptr;
};

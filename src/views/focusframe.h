#pragma once

#include <QWidget>

/**
 * A frame drawn over a view's edges while the view has the keyboard, so that the user sees
 * where the arrow keys go. It lies on top of the view and lets every mouse event through;
 * the view's own layout and scale do not change with the focus.
 */
class FocusFrame : public QWidget
{
    Q_OBJECT

public:
    /** Follows \a view, which owns the frame. */
    explicit FocusFrame(QWidget *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

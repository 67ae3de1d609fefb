#pragma once

#include <QSplitterHandle>

class QPainter;

/**
 * The splitter's own handle: a soft gradient with grip dots at rest, a blue band with a
 * double chevron under the pointer, and a stronger blue while it is dragged.
 */
class CustomSplitterHandle : public QSplitterHandle
{
    Q_OBJECT

public:
    CustomSplitterHandle(Qt::Orientation orientation, QSplitter *parent);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void paintNormalState(QPainter &painter) const;
    void paintHoverState(QPainter &painter) const;
    void paintPressedState(QPainter &painter) const;

    bool hovered = false;
    bool pressed = false;
};

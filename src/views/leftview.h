#pragma once

#include <QGraphicsView>

/** The sheet view on the left: always fits the sheet width to 80 % of its own width. */
class LeftView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit LeftView(QWidget *parent = nullptr);

    void fitToWidth(double viewportWidth);
    void showScrollBars();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Left unaccepted so that a dropped file reaches the main window.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

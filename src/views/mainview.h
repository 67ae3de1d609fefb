#pragma once

#include <QGraphicsView>

/**
 * The page view on the right, where breaks are dragged: fits the image width to
 * `zoomFactor` of its own width.
 */
class MainView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit MainView(QWidget *parent = nullptr);

    void fitToWidth(double viewportWidth);
    void showScrollBars();
    double zoomFactor() const { return zoom; }
    void setZoomFactor(double factor) { zoom = factor; }
    /** One zoom step closer, up to 0.9 of the width; false at the limit. */
    bool zoomIn();
    /** One zoom step farther, down to 0.45 of the width; false at the limit. */
    bool zoomOut();
    /** The text shown in the middle of the view while its scene holds nothing. */
    void setEmptyHint(const QString &text);

signals:
    /** The zoom factor changed by a zoom step. */
    void zoomed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    /** With Ctrl the wheel zooms, a step per notch; without, it scrolls. */
    void wheelEvent(QWheelEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    // Left unaccepted so that a dropped file reaches the main window.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    double zoom = 0.75;
    /** Wheel turns short of a notch, as a touchpad sends them. */
    int pendingWheel = 0;
    QString emptyHint;
};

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
    /** The text shown in the middle of the view while its scene holds nothing. */
    void setEmptyHint(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    // Left unaccepted so that a dropped file reaches the main window.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    double zoom = 0.75;
    QString emptyHint;
};

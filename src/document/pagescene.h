#pragma once

#include <QGraphicsScene>

class PageItem;

/**
 * The scene of the page segments, which also takes the keyboard: Up and Down choose a break
 * and then move it (by 10 rows with Shift), Page Up and Page Down choose the break above or
 * below the chosen one, Escape lets it go. A chosen break is a selected segment: the one
 * above it.
 */
class PageScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit PageScene(QObject *parent = nullptr);

    /** The segment whose bottom break is chosen, or null. */
    PageItem *selectedBreak() const;
    /** Chooses the break at the bottom of \a page and scrolls it into view. */
    void selectBreak(PageItem *page);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool handleBreakKey(QKeyEvent *event);
    /** The break nearest the middle of the page view, or the first break without a view. */
    PageItem *breakInView() const;
    void showBreak(PageItem *page);
};

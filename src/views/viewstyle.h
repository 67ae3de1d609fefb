#pragma once

class QGraphicsView;

/** The look and scroll-bar policies shared by the sheet view and the page view. */
class ViewStyle
{
public:
    /**
     * Applies the common style sheet, hides both scroll bars, accepts drops and frames the
     * view while it has the keyboard.
     */
    static void apply(QGraphicsView *view);
    /** Lets both scroll bars appear as needed; done once a document is shown. */
    static void showScrollBars(QGraphicsView *view);
};

#pragma once

#include "document/pagescene.h"
#include "document/paper.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>

class PageItem;
class PreviewItem;
class QGraphicsScene;
class QUndoStack;
struct DocumentState;

/**
 * The document: the loaded image cut into pages, the sheets of both layouts and the options
 * that shape them. It needs no window: the main window shows its scenes and drives it with the
 * user's commands, and the command line drives it directly. The three scenes live as long as
 * the document; every pagination empties and refills them. The user's changes to the pages
 * and sheets can be undone, step by step, until another image is paginated.
 */
class Document : public QObject
{
    Q_OBJECT

public:
    /** The margin percent that each pagination gives its sheets, asked for at every run. */
    using MarginSource = std::function<int()>;

    explicit Document(QObject *parent = nullptr);
    ~Document() override;

    /** The loaded image; after a refused image, that image, while the pages stay. */
    const QPixmap &pixmap() const { return image; }
    /** The page segments, one below the other with their break handles. */
    QGraphicsScene *pageScene() const { return pages.get(); }
    /** One sheet per page. */
    QGraphicsScene *singleScene() const { return singles.get(); }
    /** One sheet per four pages, in two columns. */
    QGraphicsScene *quadScene() const { return quads.get(); }
    /** The sheets of the layout shown: singleScene() or quadScene(). */
    QGraphicsScene *sheetScene() const { return shownScene; }

    /**
     * Freezes the document (\a on) while an export draws its sheets on another thread, or
     * thaws it. A frozen document refuses every edit: the calls that would change its image,
     * pages, breaks, sheets or options change nothing and return false (the margin calls,
     * the margin in force).
     */
    void setFrozen(bool on) { frozen = on; }
    bool isFrozen() const { return frozen; }

    /** Whether each pagination snaps every break; on at first. */
    void setAutoPage(bool on);
    /**
     * Chooses the smart break rule (\a on) or the light-row rule for snapping. Pages already
     * cut are cut again with the chosen rule while snapping is on.
     */
    void setSmartBreaks(bool on);
    bool smartBreaks() const { return smartRule; }
    /** Without a source, sheets get 10 % margins. */
    void setMarginSource(MarginSource source);
    /**
     * Lays the pages and sheets out for \a paper; A4 at first. A document already cut is cut
     * again for it: breaks moved by hand go back to where snapping puts them.
     */
    void setPaper(const Paper &paper);
    const Paper &paper() const { return sheetPaper; }

    /**
     * Makes \a image the document, named \a title, and paginates it. Returns false, keeping
     * the pages, the sheets and the title, when the image is 10 pixels or less in either
     * direction.
     */
    bool setImage(QPixmap image, const QString &title = QString());
    /** The name the document goes by in its PDF and its print job; empty for none. */
    const QString &title() const { return name; }
    /** The title of the image file at \a path: its file name without the last suffix. */
    static QString titleOf(const QString &path);
    /**
     * Cuts the blank borders off the image and paginates it again. Returns false, changing
     * nothing, when there is no image or no border to cut.
     */
    bool trimBorders();
    /**
     * Cuts the image into pages and builds the sheets of both layouts, then snaps the breaks
     * while snapping is on; the changes made before can no longer be undone. Returns false,
     * changing nothing, for an image 10 pixels or less in either direction.
     */
    bool paginate();
    /** Snaps every break in turn from the top, or takes back the last snap of each. */
    bool snapBreaks();

    /** How the user moved a break: keyboard moves of one break in a row undo as one step. */
    enum class BreakGesture { Drag, Keys };
    /** Moves the break at the bottom of \a page by \a delta rows, as one undoable step. */
    void moveBreak(PageItem *page, double delta, BreakGesture gesture);

    /**
     * The steps that the changes to pages and sheets made (break moves, snapping, trimming,
     * margins, layout and page numbers); emptied by every new pagination.
     */
    QUndoStack *undoStack() const { return undo; }
    /** Everything the undoable changes touch, as it is now. */
    DocumentState state() const;
    /** Shows \a state, as undo and redo do, without a step of its own. */
    void restore(const DocumentState &state);

    /** Shows the four-up layout when \a on, the single layout otherwise. */
    bool setFourUp(bool on);
    bool isFourUp() const;
    /** Page numbers on the sheets of both layouts, or on none. */
    bool setPageNumbers(bool on);
    bool pageNumbersShown() const { return showPageNumbers; }
    /** Five points less margin on every sheet shown; returns the percentage of the last. */
    int decreaseMargins();
    /** Five points more margin on every sheet shown; returns the percentage of the last. */
    int increaseMargins();

    /** The sheets of the shown layout, in the order the sheet commands visit them. */
    QList<PreviewItem *> shownSheets() const;
    /** The number of sheets in the shown layout: the pages an export or a print gives. */
    int sheetCount() const;

    /**
     * The narrowest width-to-height ratio of any page since the last pagination: every page
     * of a sheet is drawn at this one scale.
     */
    double pageAspect() const { return narrowestAspect; }
    /** A page is now \a aspect wide for its height; the common ratio follows if narrower. */
    void narrowPageAspect(double aspect);
    /**
     * The tallest column of two stacked pages of any four-up sheet since the last
     * pagination: every four-up sheet is drawn at the scale that fits it. Measured over all
     * sheets before the first is drawn, so that every sheet of an export has one scale.
     */
    double tallestColumn();
    /**
     * A four-up sheet has a column \a height rows tall. Once the columns are measured this
     * writes nothing, so that an export may draw sheets while the views paint them.
     */
    void raiseTallestColumn(double height);
    /** Breaks moved: the columns are measured again before a four-up sheet is drawn next. */
    void columnsMoved();

signals:
    /** The scenes hold the pages and sheets of a new pagination. */
    void paginated();
    /** sheetScene() now holds the other layout. */
    void layoutChanged(QGraphicsScene *sheetScene);
    /** The sheets now show page numbers, or none. */
    void pageNumbersChanged(bool shown);
    /** Undo or redo gave the shown layout's sheets this margin. */
    void marginRestored(int percent);
    /**
     * A break is being dragged: were it dropped now, it would be at image \a row, the page
     * above it \a above rows tall and the one below \a below. Emitted by the pages.
     */
    void breakDragged(double row, double above, double below);
    /** The dragged break was dropped. Emitted by the pages. */
    void breakDropped();

private:
    /** Runs \a change and, if it changed the state, records it as one undoable step. */
    void record(const std::function<void()> &change, int steppedBreak = -1);
    bool cutPages(bool snap);
    bool cutBorders();
    void snapAll();
    void showLayout(bool fourUp);
    void showNumbers(bool shown);
    PageItem *firstPage() const;
    static QList<PreviewItem *> sheetsOf(QGraphicsScene *scene);
    static int marginOf(QGraphicsScene *scene);
    static void setMargin(QGraphicsScene *scene, int percent);
    void buildPagesAndSheets(int margin);
    void measureColumns();

    QPixmap image;
    QString name;
    std::unique_ptr<PageScene> pages;
    std::unique_ptr<QGraphicsScene> singles;
    std::unique_ptr<QGraphicsScene> quads;
    QGraphicsScene *shownScene = nullptr;
    bool autoPage = true;
    bool smartRule = false;
    MarginSource marginSource;
    Paper sheetPaper;
    bool showPageNumbers = false;
    double narrowestAspect;
    double tallest = 0.0;
    bool columnsMeasured = false;
    QUndoStack *undo;
    bool frozen = false;
};

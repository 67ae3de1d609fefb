#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>

class PreviewItem;
class QGraphicsScene;

/**
 * The document: the loaded image cut into pages, the sheets of both layouts and the options
 * that shape them. It needs no window: the main window shows its scenes and drives it with the
 * user's commands, and the command line drives it directly. The three scenes live as long as
 * the document; every pagination empties and refills them.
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
     * while snapping is on. Returns false, changing nothing, for an image 10 pixels or less
     * in either direction.
     */
    bool paginate();
    /** Snaps every break in turn from the top, or takes back the last snap of each. */
    bool snapBreaks();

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

private:
    void buildPagesAndSheets(int margin);
    void measureColumns();

    QPixmap image;
    QString name;
    std::unique_ptr<QGraphicsScene> pages;
    std::unique_ptr<QGraphicsScene> singles;
    std::unique_ptr<QGraphicsScene> quads;
    QGraphicsScene *shownScene = nullptr;
    bool autoPage = true;
    bool smartRule = false;
    MarginSource marginSource;
    bool showPageNumbers = false;
    double narrowestAspect;
    double tallest = 0.0;
    bool columnsMeasured = false;
    bool frozen = false;
};

/*
 * Drives a real main window through loading, joining, paginating, layout, trimming, dragging and
 * the recent-files menu, then checks the scenes, toast, title, status bar and config file. QtTest
 * runs init and cleanup around each test function and each of its data rows, so every run starts
 * with a new window and no config file, while the folder for test images serves the whole run.
 * Commands are given by calling the window's handlers or triggering its actions, and helpers read
 * the results back from the scenes in page or sheet order. Slots ending in _data fill the rows
 * that the function of the same name fetches. Many expected counts rest on an A4 page of a 100
 * pixel wide image holding 142 rows, so 950 rows make 7 pages.
 */
#include "app/config.h"
#include "document/document.h"
#include "document/pageitem.h"
#include "document/previewitem.h"
#include "mainwindow/mainwindow.h"
#include "support/chatimage.h"
#include "support/testenvironment.h"
#include "support/textimage.h"
#include "views/leftview.h"
#include "views/mainview.h"
#include "widgets/popup.h"

#include <QAction>
#include <QGraphicsScene>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QtTest>

#include <memory>

namespace {

// Notes the program's cursor each time the watched object is shown.
class CursorAtShow : public QObject
{
public:
    // The list is held by reference, so it must outlive this object; sharing it lets a test
    // collect cursors from several sources in one sequence.
    explicit CursorAtShow(QList<Qt::CursorShape> &seen)
        : seen(seen)
    {
    }

    // Only observes: the base class returns false, so the event still reaches the widget and the
    // toast shows as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            const QCursor *cursor = QGuiApplication::overrideCursor();
            // No override cursor means the ordinary one, recorded as an arrow so that a show
            // without a wait cursor leaves an entry that fails the comparison.
            seen << (cursor ? cursor->shape() : Qt::ArrowCursor);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QList<Qt::CursorShape> &seen;
};

} // namespace

// The document commands of the main window, driven the way the user drives them: a real image
// file is loaded, paginated, laid out and trimmed.
class tst_DocumentCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void paginationEnablesCommands();
    void refusalsKeepTheDocument_data();
    void refusalsKeepTheDocument();
    void smallestImageIsPaginated();
    void marginCommandsStepAndSave();
    void storedMarginAppliesToNewSheets();
    void layoutSwitchKeepsSheets();
    void pageNumbersSurviveNewDocument();
    void droppedFileOpens_data();
    void droppedFileOpens();
    void droppedFilesJoinInNaturalOrder();
    void joinSwitchJoinsAgain();
    void refusedFileRefusesTheJoin();
    void nonLocalDropIsIgnored_data();
    void nonLocalDropIsIgnored();
    void smartBreaksSwitchRepaginates();
    void paperSwitchRepaginates();
    void trimCutsBordersAndKeepsLayout();
    void trimWithoutBorderShowsToast();
    void waitCursorWhileWorking_data();
    void waitCursorWhileWorking();
    void openFileRemembersItsFolder_data();
    void openFileRemembersItsFolder();
    void dropIsTakenAsCopy_data();
    void dropIsTakenAsCopy();
    void windowNamesTheDocument();
    void newDocumentOpensAtTop();
    void recentFilesNewestFirst();
    void missingRecentFileIsRemoved();

private:
    QString writeImage(const QString &name, const QImage &image) const;
    static QImage whiteImage(int width, int height);
    static QList<PageItem *> pages(QGraphicsScene *scene);
    QList<double> breaks() const;
    static QList<PreviewItem *> sheets(QGraphicsScene *scene);
    QString toastText() const;
    void drop(const QList<QUrl> &urls);
    QStringList recentEntries() const;

    // Declared before the window so that, as members are destroyed in reverse order, it outlives
    // the window.
    std::unique_ptr<TestEnvironment> environment;
    std::unique_ptr<MainWindow> window;
};

// Made once for the whole run, so a file written by one test may still be there in the next. The
// tests that need an absent file use missing.png and gone.png, names that no test writes.
void tst_DocumentCommands::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
}

void tst_DocumentCommands::init()
{
    // The config file goes before the window is made, because the window reads stored settings
    // such as the recent list while it is built. Otherwise a margin or paper stored by one test
    // would change the page counts of the next.
    QFile::remove(configFilePath());
    window = std::make_unique<MainWindow>();
    // With automatic paging off, pages are cut at a fixed height, so the expected breaks can be
    // worked out by division. Only the smart break test turns it on.
    window->setAutoPage(false);
}

void tst_DocumentCommands::cleanup()
{
    window.reset();
}

// The image format follows from the suffix in the name. A failed save aborts the run, since the
// QtTest checks return without a value and can't be used in a function that returns one.
QString tst_DocumentCommands::writeImage(const QString &name, const QImage &image) const
{
    const QString path = environment->dir() + QLatin1Char('/') + name;
    if (!image.save(path))
        qFatal("cannot write the test image %s", qPrintable(path));
    return path;
}

QImage tst_DocumentCommands::whiteImage(int width, int height)
{
    // A new QImage has undefined pixels, so the fill is what makes the content predictable.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The scene hands out items in stacking order and mixes pages with other items. The cast yields
// null for the others, and the sort puts the pages in index order, so first() is the top page and
// lists taken at two moments can be compared.
QList<PageItem *> tst_DocumentCommands::pages(QGraphicsScene *scene)
{
    QList<PageItem *> result;
    const QList<QGraphicsItem *> items = scene->items(Qt::AscendingOrder);
    for (QGraphicsItem *item : items) {
        if (auto *page = qgraphicsitem_cast<PageItem *>(item))
            result.append(page);
    }
    std::sort(result.begin(), result.end(),
              [](const PageItem *a, const PageItem *b) { return a->pageIndex() < b->pageIndex(); });
    return result;
}

// The image rows at which one page ends and the next begins. The last page is left out because its
// bottom is the end of the image and not a break: 7 pages give 6 rows. Without pages the length
// passed is -1, which mid() takes as "all" of an empty list.
QList<double> tst_DocumentCommands::breaks() const
{
    QList<double> rows;
    const QList<PageItem *> segments = pages(window->document()->pageScene());
    for (PageItem *segment : segments.mid(0, segments.size() - 1))
        rows << segment->sourceRect.bottom();
    return rows;
}

// As pages(), but for the preview sheets of one layout's scene, ordered by sheet index.
QList<PreviewItem *> tst_DocumentCommands::sheets(QGraphicsScene *scene)
{
    QList<PreviewItem *> result;
    const QList<QGraphicsItem *> items = scene->items(Qt::AscendingOrder);
    for (QGraphicsItem *item : items) {
        if (auto *sheet = qgraphicsitem_cast<PreviewItem *>(item))
            result.append(sheet);
    }
    std::sort(result.begin(), result.end(), [](const PreviewItem *a, const PreviewItem *b) {
        return a->sheetIndex() < b->sheetIndex();
    });
    return result;
}

// An empty string stands for "no toast on screen", so one comparison checks both that a toast is
// shown and what it says.
QString tst_DocumentCommands::toastText() const
{
    return window->popup->isVisible() ? window->popup->findChild<QLabel *>()->text() : QString();
}

void tst_DocumentCommands::drop(const QList<QUrl> &urls)
{
    // The event keeps only a pointer to the mime data, so the data is declared first and outlives
    // it.
    QMimeData data;
    data.setUrls(urls);
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Sent events of this type are dropped unless a real drag is running: call the handler.
    window->dropEvent(&event);
}

// The texts are returned raw, with the & that marks the shortcut key and any doubled & from a file
// name.
QStringList tst_DocumentCommands::recentEntries() const
{
    QStringList entries;
    const QList<QAction *> actions = window->recentMenu->actions();
    for (const QAction *action : actions)
        entries << action->text();
    return entries;
}

void tst_DocumentCommands::paginationEnablesCommands()
{
    window->loadImage(writeImage(QStringLiteral("w100.png"), whiteImage(100, 950)));

    // Six full pages of 142 rows take 852 rows, and the seventh holds the remaining 98.
    QCOMPARE(pages(window->document()->pageScene()).size(), 7);
    for (const QAction *action : std::as_const(window->documentActions))
        QVERIFY(action->isEnabled());
    QCOMPARE(window->mainView->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

void tst_DocumentCommands::refusalsKeepTheDocument_data()
{
    // The name also selects the case: an empty one leaves the path at a file that doesn't exist,
    // "/" makes a folder with an image's name, and anything else is a file written with the given
    // content.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("toast");
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        whiteImage(200, 300).save(&buffer, "PNG");
    }
    QByteArray narrow;
    {
        QBuffer buffer(&narrow);
        buffer.open(QIODevice::WriteOnly);
        whiteImage(10, 5000).save(&buffer, "PNG");
    }
    // Half of a valid PNG still has its signature, so it is recognised as an image and reported as
    // damaged, unlike the plain text of the next row, whose format is unknown.
    QTest::newRow("damaged png") << "damaged.png" << png.left(png.size() / 2)
                                 << "damaged.png：无法打开（文件已损坏）";
    QTest::newRow("not an image") << "notes.png" << QByteArray("hello")
                                  << "notes.png：无法打开（不支持的图片格式）";
    // The content is a valid PNG, so this refusal can only come from the suffix, and the capitals
    // show that its case doesn't matter.
    QTest::newRow("pdf in capitals") << "long.PDF" << png << "long.PDF：无法打开（不支持PDF文件）";
    QTest::newRow("ten pixels wide")
            << "narrow.png" << narrow << "narrow.png：无法打开（图片太小，宽和高都须超过10像素）";
    QTest::newRow("missing file") << "" << QByteArray() << "missing.png：无法打开（文件不存在）";
    QTest::newRow("folder") << "/" << QByteArray() << "folder.png：无法打开（不是普通文件）";
}

void tst_DocumentCommands::refusalsKeepTheDocument()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, toast);
    window->loadImage(writeImage(QStringLiteral("good.png"), whiteImage(100, 950)));
    // Taken before the refused load, so that the check afterwards can compare with it.
    const QList<PageItem *> before = pages(window->document()->pageScene());

    QString path = environment->dir() + QStringLiteral("/missing.png");
    if (name == QLatin1String("/")) {
        path = environment->dir() + QStringLiteral("/folder.png");
        QVERIFY(QDir().mkpath(path));
    } else if (!name.isEmpty()) {
        path = environment->dir() + QLatin1Char('/') + name;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    window->loadImage(path);

    QCOMPARE(toastText(), toast);
    QCOMPARE(window->windowTitle(), QStringLiteral("good.png — 澜栩长图阅读器"));
    // Compares the item pointers and not just their number: the very same pages must remain, which
    // a reload of the old image would not give.
    QCOMPARE(pages(window->document()->pageScene()), before);
    QCOMPARE(sheets(window->document()->singleScene()).size(), 7);
    QVERIFY(window->saveAction->isEnabled());
}

// The other side of the size limit: 10 pixels are refused above, 11 is the first size accepted.
// The empty toast text confirms that nothing was reported.
void tst_DocumentCommands::smallestImageIsPaginated()
{
    window->loadImage(writeImage(QStringLiteral("tiny.png"), whiteImage(11, 11)));
    QCOMPARE(pages(window->document()->pageScene()).size(), 1);
    QCOMPARE(toastText(), QString());
}

void tst_DocumentCommands::marginCommandsStepAndSave()
{
    window->loadImage(writeImage(QStringLiteral("m.png"), whiteImage(100, 950)));
    QStringList saved;
    // The margin starts at 10 percent and falls by 5 with each call: 5, 0, and then it stays at 0.
    // The third call still leaves a valid value in the config.
    for (int i = 0; i < 3; ++i) {
        window->onExtandClicked();
        QString value;
        readConfigValue(configFilePath(), QStringLiteral("marginsc"), value);
        saved << value;
    }
    QCOMPARE(saved, QStringList({"5", "0", "0"}));
    saved.clear();
    // Counts back up from 0 in steps of 5 and stops at 30, so the seventh call stores 30 a second
    // time.
    for (int i = 0; i < 7; ++i) {
        window->onShrinkClicked();
        QString value;
        readConfigValue(configFilePath(), QStringLiteral("marginsc"), value);
        saved << value;
    }
    QCOMPARE(saved, QStringList({"5", "10", "15", "20", "25", "30", "30"}));
}

void tst_DocumentCommands::storedMarginAppliesToNewSheets()
{
    // Written after init has built the window, so the test passes only if the stored margin is
    // read when the sheets are made and not just at start.
    writeConfigValue(configFilePath(), QStringLiteral("marginsc"), QStringLiteral("15"));
    window->loadImage(writeImage(QStringLiteral("m15.png"), whiteImage(100, 950)));
    // Both layouts start from the stored percentage.
    window->onShrinkClicked();
    QString value;
    readConfigValue(configFilePath(), QStringLiteral("marginsc"), value);
    QCOMPARE(value, QStringLiteral("20"));
    window->onTwoColsClicked();
    window->onExtandClicked();
    readConfigValue(configFilePath(), QStringLiteral("marginsc"), value);
    // 10 is 15 less one step. Had the other layout taken over the 20 just stored, the result would
    // be 15, so this shows that each layout keeps a margin of its own.
    QCOMPARE(value, QStringLiteral("10"));
}

void tst_DocumentCommands::layoutSwitchKeepsSheets()
{
    window->loadImage(writeImage(QStringLiteral("l.png"), whiteImage(100, 950)));
    // The pointer and its selection are the markers: if switching rebuilt the sheets, the first
    // item would be a new, unselected one.
    PreviewItem *first = sheets(window->document()->singleScene()).first();
    first->setSelected(true);
    const QTransform scale = window->leftView->transform();

    window->onTwoColsClicked();
    QCOMPARE(window->document()->sheetScene(), window->document()->quadScene());
    QCOMPARE(window->leftView->scene(), window->document()->quadScene());
    // The zoom lies in the view's transform, so it must stay as it was although the view now shows
    // another scene.
    QCOMPARE(window->leftView->transform(), scale);

    window->onTwoColsClicked();
    QCOMPARE(window->leftView->scene(), window->document()->singleScene());
    QCOMPARE(sheets(window->document()->singleScene()).first(), first);
    QVERIFY(first->isSelected());
}

void tst_DocumentCommands::pageNumbersSurviveNewDocument()
{
    // No image is loaded yet, so there are no sheets to number and the command must not leave the
    // switch on for later.
    window->onPageNumClicked();
    QVERIFY2(!window->document()->pageNumbersShown(), "switching without sheets must do nothing");

    window->loadImage(writeImage(QStringLiteral("p.png"), whiteImage(100, 950)));
    window->onPageNumClicked();
    QVERIFY(window->document()->pageNumbersShown());
    // The second load builds new sheets, so the setting has to be kept outside them to survive.
    window->loadImage(writeImage(QStringLiteral("p2.png"), whiteImage(120, 950)));
    QVERIFY(window->document()->pageNumbersShown());
}

void tst_DocumentCommands::droppedFileOpens_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("host");
    QTest::newRow("plain") << "drop.png" << QString();
    QTest::newRow("blanks and Chinese") << "长 图 片.png" << QString();
    // A file URL may name this machine as its host; it must be taken as local, whatever the case
    // of the letters.
    QTest::newRow("file://localhost/") << "drop.png"
                                       << "localhost";
    QTest::newRow("file://LocalHost/") << "drop.png"
                                       << "LocalHost";
}

void tst_DocumentCommands::droppedFileOpens()
{
    QFETCH(QString, name);
    QFETCH(QString, host);
    const QString path = writeImage(name, whiteImage(100, 300));
    QUrl url = QUrl::fromLocalFile(path);
    url.setHost(host);
    drop({url});
    QCOMPARE(window->document()->pixmap().width(), 100);
    // 300 rows at 142 to a page are two full pages and a third of 16 rows.
    QCOMPARE(pages(window->document()->pageScene()).size(), 3);
    // The string starts empty and should still be so after the read, as dropping doesn't store a
    // folder, whereas openFile does.
    QString folder;
    readConfigValue(configFilePath(), QStringLiteral("imagedir"), folder);
    QVERIFY2(folder.isEmpty(), "a drop must not change the remembered folder");
}

void tst_DocumentCommands::droppedFilesJoinInNaturalOrder()
{
    QImage tenth = whiteImage(100, 300);
    tenth.fill(Qt::darkBlue);
    const QString ten = writeImage(QStringLiteral("Shot-10.png"), tenth);
    const QString two = writeImage(QStringLiteral("shot-2.png"), whiteImage(200, 400));
    // Given in the wrong order on purpose. Plain text order would also put Shot-10 first, for its
    // capital and for the digit 1, so only a natural order that ignores case starts with shot-2.
    drop({QUrl::fromLocalFile(ten), QUrl::fromLocalFile(two)});
    // shot-2 first, scaled to the narrower width; nothing alike to remove.
    const QImage joined = window->document()->pixmap().toImage();
    // The 200 x 400 image shrinks by half to 100 x 200, and the 300 rows of the other one bring
    // the height to 500.
    QCOMPARE(joined.size(), QSize(100, 500));
    // The top row must be white from shot-2 and the bottom row dark blue from Shot-10, which
    // proves the order of the parts as well as the size.
    QCOMPARE(joined.pixel(50, 0), qRgb(255, 255, 255));
    QCOMPARE(joined.pixel(50, 499), QColor(Qt::darkBlue).rgb());
    QCOMPARE(window->document()->title(), QStringLiteral("shot-2"));
    QCOMPARE(window->statusBar()->currentMessage(),
             QStringLiteral("未发现重复部分，2 张图片整张拼接"));
}

void tst_DocumentCommands::joinSwitchJoinsAgain()
{
    // Three screens of a chat scrolled by half a screen each.
    const QImage chat = makeChatImage(300, 1600, 3);
    // The cuts start at rows 0, 400 and 800, so each screen repeats the last 400 rows of the one
    // before.
    const QStringList paths = {writeImage(QStringLiteral("a.png"), chat.copy(0, 0, 300, 800)),
                               writeImage(QStringLiteral("b.png"), chat.copy(0, 400, 300, 800)),
                               writeImage(QStringLiteral("c.png"), chat.copy(0, 800, 300, 800))};
    window->loadImages(paths);
    // 2400 rows less two overlaps of 400 leave 1600, and the result must equal the source image
    // pixel for pixel, so a seam off by one row fails.
    QCOMPARE(window->document()->pixmap().toImage(), chat);
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("已去除 2 处重复，共 800 行"));

    window->joinOverlapAction->trigger();
    // Switching the removal off joins the same three files again at full length, 3 times 800 rows,
    // without loading them anew from here.
    QCOMPARE(window->document()->pixmap().height(), 2400);
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("3 张图片整张拼接"));
    QString stored;
    readConfigValue(configFilePath(), QStringLiteral("joinoverlap"), stored);
    QCOMPARE(stored, QStringLiteral("false"));

    // One image after a join is opened as ever, and the switch leaves it alone.
    window->loadImage(paths.first());
    window->joinOverlapAction->trigger();
    QCOMPARE(window->document()->pixmap().height(), 800);
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("就绪"));
}

// One bad file stops the whole join, even though the good one comes first. Its 10 rows are at the
// refused limit, and the toast names that file.
void tst_DocumentCommands::refusedFileRefusesTheJoin()
{
    window->loadImage(writeImage(QStringLiteral("shown.png"), whiteImage(100, 950)));
    const QString good = writeImage(QStringLiteral("good.png"), whiteImage(100, 300));
    const QString small = writeImage(QStringLiteral("small.png"), whiteImage(100, 10));
    window->loadImages({good, small});
    QCOMPARE(toastText(), QStringLiteral("small.png：无法打开（图片太小，宽和高都须超过10像素）"));
    // As after any refused image, the pages shown stay.
    QCOMPARE(pages(window->document()->pageScene()).size(), 7);
    // Title and page count both belong to shown.png; the good file alone would have given 3 pages.
    QCOMPARE(window->document()->title(), QStringLiteral("shown"));
}

void tst_DocumentCommands::nonLocalDropIsIgnored_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::newRow("web address") << QList<QUrl> {
            QUrl(QStringLiteral("https://example.invalid/a.png"))};
    QTest::newRow("no URL") << QList<QUrl> {};
    // Windows would connect to the host named to open such a file.
    QTest::newRow("network share") << QList<QUrl> {QUrl(QStringLiteral("file://host/share/x.png"))};
}

void tst_DocumentCommands::nonLocalDropIsIgnored()
{
    QFETCH(QList<QUrl>, urls);
    drop(urls);
    QVERIFY(window->document()->pixmap().isNull());
    // Not even the refusal toast: the drop was not taken.
    QCOMPARE(toastText(), QString());
}

namespace {
// Light glyph-like lines on black with 18-row gaps, as a dark theme shows text.
QImage darkThemeText(int width, int height)
{
    QImage image = makeTextImage(width, height);
    image.invertPixels();
    return image;
}

// A single pixel that isn't pure black makes the row count as text, so a break that touches even
// the edge of a glyph is found.
bool isBlackRow(const QImage &image, int y)
{
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) != qRgb(0, 0, 0))
            return false;
    }
    return true;
}
} // namespace

void tst_DocumentCommands::smartBreaksSwitchRepaginates()
{
    const QImage image = darkThemeText(150, 1100);
    window->setAutoPage(true);
    window->loadImage(writeImage(QStringLiteral("dark.png"), image));
    // The light-row rule puts breaks on the lightest rows: lines of text.
    const QList<double> lightRows = breaks();
    // The image is half as wide again as the 100 pixel ones, so a page holds about 213 rows; 1100
    // rows make 6 pages and so 5 breaks.
    QCOMPARE(lightRows.size(), 5);
    QVERIFY(std::any_of(lightRows.begin(), lightRows.end(),
                        [&](double row) { return !isBlackRow(image, qFloor(row)); }));

    window->setSmartBreaks(true);
    QVERIFY(window->smartBreaksAction->isChecked());
    const QList<double> smartRows = breaks();
    QCOMPARE(smartRows.size(), 5);
    // A break may lie between two rows or inside one, so the rows on both sides are checked. At
    // 200 they are 200 and 199; at 200.5 both formulas give row 200, the one being cut.
    for (const double row : smartRows) {
        QVERIFY2(isBlackRow(image, qFloor(row)), qPrintable(QString::number(row)));
        QVERIFY(isBlackRow(image, qCeil(row) - 1));
    }
    QString stored;
    // Setting the switch from code only applies it. The config must still have no entry, since
    // only the user's command stores a choice.
    readConfigValue(configFilePath(), QStringLiteral("smartbreaks"), stored);
    QVERIFY(stored.isEmpty());

    // Off again gives exactly today's breaks; the command stores the choice.
    window->smartBreaksAction->trigger();
    QVERIFY(!window->smartBreaksAction->isChecked());
    QCOMPARE(breaks(), lightRows);
    readConfigValue(configFilePath(), QStringLiteral("smartbreaks"), stored);
    QCOMPARE(stored, QStringLiteral("false"));
    window->smartBreaksAction->trigger();
    QCOMPARE(breaks(), smartRows);
    readConfigValue(configFilePath(), QStringLiteral("smartbreaks"), stored);
    QCOMPARE(stored, QStringLiteral("true"));
}

void tst_DocumentCommands::paperSwitchRepaginates()
{
    window->loadImage(writeImage(QStringLiteral("w100.png"), whiteImage(100, 950)));
    QCOMPARE(pages(window->document()->pageScene()).size(), 7);
    // Moves the first break by hand, so that the paper switch has something to undo.
    pages(window->document()->pageScene()).first()->moveBreak(30);

    // Letter is wider for its height than A4: pages of 130 rows instead of 142, breaks
    // moved by hand back where they were cut, and the choice stored.
    window->paperActions.at(1)->trigger();
    QCOMPARE(window->document()->paper(), Paper(Paper::Id::Letter));
    // Seven full pages of 130 rows end at 910 and an eighth holds the last 40, so there are 7
    // breaks where A4 had 6.
    QCOMPARE(breaks(), (QList<double> {130, 260, 390, 520, 650, 780, 910}));
    QCOMPARE(sheets(window->document()->singleScene()).first()->boundingRect(),
             QRectF(0, 0, 120, 160));
    QString stored;
    readConfigValue(configFilePath(), QStringLiteral("papersize"), stored);
    QCOMPARE(stored, QStringLiteral("letter"));

    // Set from the stored setting at start, the paper is checked but not written again.
    window->setPaper(Paper());
    QVERIFY(window->paperActions.first()->isChecked());
    QVERIFY(!window->paperActions.at(1)->isChecked());
    QCOMPARE(breaks().size(), 6);
    // Still "letter", although A4 is now in use: setPaper applies and checks the paper without
    // writing it.
    readConfigValue(configFilePath(), QStringLiteral("papersize"), stored);
    QCOMPARE(stored, QStringLiteral("letter"));
}

void tst_DocumentCommands::trimCutsBordersAndKeepsLayout()
{
    QImage image = whiteImage(300, 900);
    QPainter painter(&image);
    painter.fillRect(QRect(50, 50, 200, 800), Qt::black);
    // The painter must let go of the image before it is saved.
    painter.end();
    window->loadImage(writeImage(QStringLiteral("border.png"), image));
    window->onTwoColsClicked();

    window->onAutoTrimClicked();
    // A white border of 50 pixels on each side goes: 300 - 100 = 200 wide and 900 - 100 = 800
    // high.
    QCOMPARE(window->document()->pixmap().size(), QSize(200, 800));
    QCOMPARE(window->document()->sheetScene(), window->document()->quadScene());
    // The pages must be cut from the trimmed image, so their source is as wide as it is and not
    // the old 300.
    QCOMPARE(pages(window->document()->pageScene()).first()->sourceRect.width(), 200.0);
    QCOMPARE(toastText(), QString());
}

void tst_DocumentCommands::trimWithoutBorderShowsToast()
{
    // Without a document the command does nothing and shows no toast either.
    window->onAutoTrimClicked();
    QCOMPARE(toastText(), QString());

    window->loadImage(writeImage(QStringLiteral("white.png"), whiteImage(300, 900)));
    // An entirely white image has no content to trim down to. The same page objects must remain
    // afterwards, so a trim that finds nothing doesn't paginate again.
    const QList<PageItem *> before = pages(window->document()->pageScene());
    window->onAutoTrimClicked();
    QCOMPARE(toastText(), QStringLiteral("未检测到可裁剪的空白边"));
    QCOMPARE(pages(window->document()->pageScene()), before);
    QCOMPARE(window->document()->pixmap().size(), QSize(300, 900));
}

void tst_DocumentCommands::waitCursorWhileWorking_data()
{
    // "border" gives the image something to trim, "refused" loads a missing file instead, and
    // "trim" loads the image first and then measures the trim command.
    QTest::addColumn<bool>("border");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("trim");

    QTest::newRow("load and paginate") << true << false << false;
    QTest::newRow("refused file") << true << true << false;
    QTest::newRow("trim and paginate again") << true << false << true;
    QTest::newRow("nothing to trim") << false << false << true;
}

void tst_DocumentCommands::waitCursorWhileWorking()
{
    QFETCH(bool, border);
    QFETCH(bool, refused);
    QFETCH(bool, trim);

    QImage image = whiteImage(300, 2000);
    if (border)
        QPainter(&image).fillRect(QRect(50, 50, 200, 1900), Qt::black);
    // In the trim rows the image is loaded here, before the probes are attached, so that only the
    // trim itself is recorded.
    const QString path = writeImage(QStringLiteral("work.png"), image);
    if (trim)
        window->loadImage(path);

    // The cursor while the work shows its result: the pages laid out, or the toast.
    QList<Qt::CursorShape> seen;
    connect(window->document()->pageScene(), &QGraphicsScene::sceneRectChanged, this, [&seen] {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        seen << (cursor ? cursor->shape() : Qt::ArrowCursor);
    });
    // The probe covers the rows that end in a toast, the scene's signal those that lay out pages.
    // Both add to one list, so the checks below are the same for all rows.
    CursorAtShow toastProbe(seen);
    window->popup->installEventFilter(&toastProbe);

    if (trim)
        window->onAutoTrimClicked();
    else
        window->loadImage(refused ? environment->dir() + QStringLiteral("/missing.png") : path);

    // Without this check, a run that recorded nothing would pass the next comparison, which would
    // then be between two empty lists.
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen, QList<Qt::CursorShape>(seen.size(), Qt::WaitCursor));
    // Back to the usual cursor on every way out.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    // The lambda writes to a local list, while its context object, this test, lives on. The
    // connection is therefore cut before the list is gone.
    window->document()->pageScene()->disconnect(this);
}

void tst_DocumentCommands::openFileRemembersItsFolder_data()
{
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("toast");

    QTest::newRow("image") << true << QString();
    QTest::newRow("not an image") << false
                                  << QStringLiteral("handed.png：无法打开（不支持的图片格式）");
}

void tst_DocumentCommands::openFileRemembersItsFolder()
{
    // A file handed over at start opens as one chosen in the open dialog.
    QFETCH(bool, readable);
    QFETCH(QString, toast);
    const QString folder = environment->dir() + QStringLiteral("/长 图");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/handed.png");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Opening for writing empties the file, so a valid image left by the other row is replaced.
    // The file is then closed before the readable row saves an image over the text.
    file.write("hello");
    file.close();
    if (readable)
        QVERIFY(whiteImage(100, 950).save(path));

    window->openFile(path);

    QCOMPARE(toastText(), toast);
    QCOMPARE(window->saveAction->isEnabled(), readable);
    QString remembered;
    readConfigValue(configFilePath(), QStringLiteral("imagedir"), remembered);
    // Expected in both rows: the folder is remembered even if the file itself is refused.
    QCOMPARE(remembered, folder);
}

void tst_DocumentCommands::dropIsTakenAsCopy_data()
{
    QTest::addColumn<Qt::DropActions>("offered");
    QTest::addColumn<Qt::KeyboardModifiers>("keys");
    QTest::addColumn<Qt::DropAction>("proposed");
    QTest::addColumn<bool>("taken");

    // A file manager that is told "moved" may delete the user's file. Shift proposes a move,
    // Ctrl+Shift a link, as the desktop's drag does.
    QTest::newRow("move proposed")
            << Qt::DropActions(Qt::CopyAction | Qt::MoveAction)
            << Qt::KeyboardModifiers(Qt::ShiftModifier) << Qt::MoveAction << true;
    QTest::newRow("link proposed") << Qt::DropActions(Qt::CopyAction | Qt::LinkAction)
                                   << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)
                                   << Qt::LinkAction << true;
    QTest::newRow("copy proposed") << Qt::DropActions(Qt::CopyAction | Qt::MoveAction)
                                   << Qt::KeyboardModifiers() << Qt::CopyAction << true;
    // Copying isn't among the offered actions, so the drag must be declined and nothing opened.
    QTest::newRow("only a move offered") << Qt::DropActions(Qt::MoveAction)
                                         << Qt::KeyboardModifiers() << Qt::MoveAction << false;
}

void tst_DocumentCommands::dropIsTakenAsCopy()
{
    QFETCH(Qt::DropActions, offered);
    QFETCH(Qt::KeyboardModifiers, keys);
    QFETCH(Qt::DropAction, proposed);
    QFETCH(bool, taken);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(writeImage(QStringLiteral("d.png"), whiteImage(100, 300)))});
    // A check that fails in here returns from the lambda only; the failure is recorded, but the
    // test goes on. The drop action is compared only when the drag is taken, as it means nothing
    // otherwise.
    const auto expect = [&](QDropEvent &event) {
        QCOMPARE(event.isAccepted(), taken);
        if (taken)
            QCOMPARE(event.dropAction(), Qt::CopyAction);
    };

    QDragEnterEvent enter(QPoint(10, 10), offered, &data, Qt::LeftButton, keys);
    // Checks the premise of the row: Qt works out the proposal from the offered actions and the
    // keys, and it must be the one the row is about.
    QCOMPARE(enter.proposedAction(), proposed);
    // Clears the accepted flag, so that finding it set later can only be the handler's doing. The
    // move and drop events are treated alike.
    enter.ignore();
    window->dragEnterEvent(&enter);
    expect(enter);
    QDragMoveEvent move(QPoint(20, 20), offered, &data, Qt::LeftButton, keys);
    move.ignore();
    window->dragMoveEvent(&move);
    expect(move);
    QDropEvent drop(QPointF(20, 20), offered, &data, Qt::LeftButton, keys);
    drop.ignore();
    window->dropEvent(&drop);
    expect(drop);
    // The document stays empty exactly when the drop is declined, so the answer given and what is
    // done agree.
    QCOMPARE(window->document()->pixmap().isNull(), !taken);
}

void tst_DocumentCommands::windowNamesTheDocument()
{
    // The window has to be on screen here: isVisible() is false for a label inside a hidden
    // window, and the views are grabbed at their laid-out size.
    window->resize(900, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->windowTitle(), QStringLiteral("澜栩长图阅读器"));
    QVERIFY(!window->documentStatusLabel->isVisible());
    // The empty page view says what to do; its background alone would be one grey.
    const QImage empty = window->mainView->viewport()->grab().toImage();
    // Counts the pixels that differ from the plain background grey. Asking for more than 100 shows
    // that a text is drawn without depending on its font or place.
    int hintPixels = 0;
    for (int y = 0; y < empty.height(); ++y) {
        for (int x = 0; x < empty.width(); ++x)
            hintPixels += empty.pixelColor(x, y) != QColor(150, 150, 150) ? 1 : 0;
    }
    QVERIFY(hintPixels > 100);

    window->loadImage(writeImage(QStringLiteral("chat.png"), whiteImage(100, 950)));
    QCOMPARE(window->windowTitle(), QStringLiteral("chat.png — 澜栩长图阅读器"));
    QVERIFY(window->documentStatusLabel->isVisible());
    QCOMPARE(window->documentStatusLabel->text(), QStringLiteral("7 页 · 边距 10% · 缩放 75%"));
    window->onZoominClicked();
    window->onExtandClicked();
    // Each command moves its value by 5: zoom from 75 to 80, margin from 10 to 5. Two steps of
    // shrinking then take the margin from 5 by way of 10 to 15.
    QCOMPARE(window->documentStatusLabel->text(), QStringLiteral("7 页 · 边距 5% · 缩放 80%"));
    window->onZoomoutClicked();
    window->onShrinkClicked();
    window->onShrinkClicked();
    QCOMPARE(window->documentStatusLabel->text(), QStringLiteral("7 页 · 边距 15% · 缩放 75%"));
    const QImage shown = window->mainView->viewport()->grab().toImage();
    QVERIFY(shown != empty);
}

void tst_DocumentCommands::newDocumentOpensAtTop()
{
    window->resize(900, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QList<QGraphicsView *> views = {window->mainView, window->leftView};
    window->loadImage(writeImage(QStringLiteral("first.png"), whiteImage(300, 9000)));
    for (QGraphicsView *view : views) {
        QScrollBar *bar = view->verticalScrollBar();
        // Both views must really be able to scroll and stand halfway down; otherwise the later
        // check for the top would pass without anything having moved.
        QVERIFY(bar->maximum() > bar->minimum());
        bar->setValue(bar->maximum() / 2);
        QVERIFY(bar->value() > bar->minimum());
    }

    window->loadImage(writeImage(QStringLiteral("second.png"), whiteImage(300, 6000)));
    for (QGraphicsView *view : views) {
        // The second image is shorter but still far higher than the window, so the bars keep a
        // range and being at the minimum is the result of a reset and not of having nowhere to go.
        QScrollBar *bar = view->verticalScrollBar();
        QVERIFY(bar->maximum() > bar->minimum());
        QCOMPARE(bar->value(), bar->minimum());
        // The first page's top edge is in sight.
        QVERIFY(view->mapToScene(view->viewport()->rect()).boundingRect().top() <= 0.5);
    }
}

void tst_DocumentCommands::recentFilesNewestFirst()
{
    // With an empty list the menu itself is disabled.
    QVERIFY(!window->recentMenu->isEnabled());
    QStringList paths;
    // Two files more than the list holds, so that the oldest ones have to fall out.
    for (int i = 0; i < 12; ++i)
        paths << writeImage(QStringLiteral("r%1.png").arg(i), whiteImage(100, 300));
    for (const QString &path : std::as_const(paths))
        window->loadImage(path);
    // Opening one again moves it to the front instead of listing it twice.
    window->loadImage(paths.at(5));
    // A refused file is not a document.
    window->loadImage(environment->dir() + QStringLiteral("/gone.png"));

    // After twelve loads r11 to r2 remain and r0 and r1 are gone. Opening r5 again moves it from
    // the middle to the front, which leaves ten entries with r2 last.
    const QStringList expected = {"&1 r5.png", "&2 r11.png", "&3 r10.png", "&4 r9.png",
                                  "&5 r8.png", "&6 r7.png",  "&7 r6.png",  "&8 r4.png",
                                  "&9 r3.png", "&10 r2.png"};
    QVERIFY(window->recentMenu->isEnabled());
    QCOMPARE(recentEntries(), expected);
    QCOMPARE(window->recentMenu->actions().constFirst()->statusTip(),
             QDir::toNativeSeparators(paths.at(5)));
    // The config keeps full paths, while the menu shows a number and the file name and puts the
    // path, with native separators, in the status tip.
    const QStringList stored = readConfigList(configFilePath(), QStringLiteral("recent"));
    QCOMPARE(stored.size(), 10);
    QCOMPARE(stored.constFirst(), paths.at(5));
    QCOMPARE(stored.constLast(), paths.at(2));

    // The list survives into the next window; an entry opens its file.
    window = std::make_unique<MainWindow>();
    // The new window is built before the assignment destroys the old one, so the list must have
    // been stored as files were opened and not only on closing.
    QCOMPARE(recentEntries(), expected);
    // Index 3 counts from 0 and is the fourth entry, r9.
    window->recentMenu->actions().at(3)->trigger();
    // Waits with the event loop running, because the entry need not have opened its file by the
    // time trigger() returns.
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("r9.png — 澜栩长图阅读器"));
    QCOMPARE(recentEntries().constFirst(), QStringLiteral("&1 r9.png"));
}

void tst_DocumentCommands::missingRecentFileIsRemoved()
{
    const QString kept = writeImage(QStringLiteral("kept.png"), whiteImage(100, 300));
    // The & in the name tests the menu text: a single one would be taken as a shortcut mark, so it
    // appears doubled in the menu but plain in the toast.
    const QString gone = writeImage(QStringLiteral("a & b.png"), whiteImage(100, 300));
    window->loadImage(gone);
    window->loadImage(kept);
    QCOMPARE(recentEntries(), QStringList({"&1 kept.png", "&2 a && b.png"}));
    // Deleted behind the program's back: the entry stays in the menu until someone chooses it.
    QVERIFY(QFile::remove(gone));

    window->recentMenu->actions().at(1)->trigger();
    QTRY_COMPARE(toastText(), QStringLiteral("a & b.png：无法打开（文件不存在）"));
    // The failed opening removes the entry from the menu and the config alike, and the document
    // shown before stays.
    QCOMPARE(recentEntries(), QStringList({"&1 kept.png"}));
    QCOMPARE(readConfigList(configFilePath(), QStringLiteral("recent")), QStringList({kept}));
    QCOMPARE(window->windowTitle(), QStringLiteral("kept.png — 澜栩长图阅读器"));
}

// Supplies main() with the application object and runs the slots. The moc file included after it
// is needed because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_DocumentCommands)
#include "tst_documentcommands.moc"

/*
 * Builds main windows and checks what they offer before a document is open, and what they take
 * from and write to the settings. init() empties the settings before each test, so a window starts
 * from its defaults unless the test has called store() first. Stored values are expected to act
 * during construction, so they have to be written before the window is declared. savedGeometry()
 * and toolbarHiddenState() make such values with Qt's own save functions, which keeps their byte
 * format out of the tests.
 */
#include "app/buildconfig.h"
#include "document/document.h"
#include "mainwindow/mainwindow.h"
#include "support/testenvironment.h"
#include "views/customsplitter.h"
#include "views/leftview.h"
#include "views/mainview.h"

#include <QAction>
#include <QActionGroup>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QTranslator>
#include <QtTest>

#include <memory>

class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void commandsAtStart();
    void menusAndToolbar();
    void scenesAndSplitter();
    void englishTranslation();
    void statusBarShowsVersionLater();
    void exitShortcutCloses();
    void firstStartUsesDefaultGeometry();
    void geometryOnScreen_data();
    void geometryOnScreen();
    void unusableGeometryIsReplaced_data();
    void unusableGeometryIsReplaced();
    void stateWithoutGeometryIsIgnored();
    void splitterRestoredWithoutGeometry();
    void geometrySurvivesRestart();
    void stateSavedOnMoveAndResize();

private:
    static QStringList texts(const QList<QAction *> &actions);
    static void store(const QString &key, const QByteArray &value);
    static QByteArray savedGeometry(const QRect &rect);
    static QByteArray toolbarHiddenState();

    std::unique_ptr<TestEnvironment> environment;
};

void tst_MainWindow::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
}

void tst_MainWindow::init()
{
    TestEnvironment::clearSettings();
}

// Turns a menu's entries into one list, with "|" for a separator, so that a single comparison
// covers text, order and grouping.
QStringList tst_MainWindow::texts(const QList<QAction *> &actions)
{
    QStringList result;
    for (const QAction *action : actions)
        result << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return result;
}

void tst_MainWindow::commandsAtStart()
{
    MainWindow window;
    QStringList enabled;
    for (const QMenu *menu : {window.fileMenu, window.editMenu, window.helpMenu}) {
        const QList<QAction *> actions = menu->actions();
        for (const QAction *action : actions) {
            if (action->isEnabled() && !action->isSeparator())
                enabled << action->text();
        }
    }
    // Sorted, like the expected list, because the order is checked in menusAndToolbar(). Entries
    // absent from that list, such as undo, redo and the recent files, have to start disabled. 纸张
    // counts because a submenu has an action of its own in its parent menu.
    enabled.sort();
    QStringList expected {QStringLiteral("打开文件(&O)"),  QStringLiteral("退出(&X)"),
                          QStringLiteral("纸张(&A)"),      QStringLiteral("关于(&A)"),
                          QStringLiteral("智能分页(&S)"),  QStringLiteral("去除重复部分(&M)"),
                          QStringLiteral("可搜索文字(&S)")};
    expected.sort();
    QCOMPARE(enabled, expected);
    QCOMPARE(texts(window.documentActions),
             QStringList({"导出为PDF(&E)", "打印(&P)", "减少边距(&D)", "增加边距(&I)", "放大(&Z)",
                          "缩小(&O)", "双排(&L)", "页码(&N)", "自动切边(&T)"}));
    for (const QAction *action : window.documentActions)
        QVERIFY(!action->isEnabled());
    QCOMPARE(window.exitAction->shortcuts(),
             QList<QKeySequence>({QKeySequence(QStringLiteral("Ctrl+X")),
                                  QKeySequence(QStringLiteral("Ctrl+Q"))}));
    QCOMPARE(window.saveAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    QCOMPARE(window.windowTitle(), QStringLiteral("澜栩长图阅读器"));
    QVERIFY2(window.joinOverlapAction->isChecked(), "repeated parts are removed by default");
}

void tst_MainWindow::menusAndToolbar()
{
    MainWindow window;
    QCOMPARE(texts(window.menuBar()->actions()), QStringList({"文件(&F)", "编辑(&E)", "帮助(&H)"}));
    QCOMPARE(texts(window.fileMenu->actions()),
             QStringList({"打开文件(&O)", "最近打开(&R)", "导出为PDF(&E)", "打印(&P)", "|",
                          "退出(&X)", "|", "纸张(&A)", "|", "可搜索文字(&S)"}));
    // One entry per paper, one of them checked at a time: the document's, A4 at first.
    QCOMPARE(texts(window.paperMenu->actions()),
             QStringList({"A&4（210 × 297 毫米）", "&Letter（8.5 × 11 英寸）",
                          "Le&gal（8.5 × 14 英寸）", "A&3（297 × 420 毫米）",
                          "A&5（148 × 210 毫米）"}));
    for (const QAction *action : window.paperActions) {
        QVERIFY(action->isCheckable());
        QVERIFY(action->actionGroup() && action->actionGroup()->isExclusive());
        QCOMPARE(action->isChecked(), action == window.paperActions.first());
    }
    QCOMPARE(texts(window.editMenu->actions()),
             QStringList({"撤销(&U)", "重做(&R)", "|", "双排(&L)", "页码(&N)", "|", "减少边距(&D)",
                          "增加边距(&I)", "|", "放大(&Z)", "缩小(&O)", "|", "自动切边(&T)", "|",
                          "智能分页(&S)", "去除重复部分(&M)"}));
    QVERIFY(window.smartBreaksAction->isCheckable());
    QVERIFY(!window.smartBreaksAction->isChecked());
    for (const QAction *toggle : {window.twoColsAction, window.pageNumAction}) {
        QVERIFY(toggle->isCheckable());
        QVERIFY(!toggle->isChecked());
    }
    QCOMPARE(texts(window.helpMenu->actions()), QStringList({"关于(&A)"}));
    // The tool bar's tips name the commands without their menu letters.
    QStringList tips;
    for (const QAction *action : window.mainToolbar->actions())
        tips << (action->isSeparator() ? QStringLiteral("|") : action->toolTip());
    QCOMPARE(tips,
             QStringList({"打开文件", "导出为PDF", "打印", "|", "双排", "页码", "|", "自动切边",
                          "|", "减少边距", "增加边距", "|", "放大", "缩小"}));
    // saveState() and restoreState() identify tool bars by this name, so changing it would make
    // stored layouts pass the tool bar over.
    QCOMPARE(window.mainToolbar->objectName(), QStringLiteral("mainToolbar"));
    QCOMPARE(window.mainToolbar->iconSize(), QSize(32, 32));
}

void tst_MainWindow::scenesAndSplitter()
{
    MainWindow window;
    QCOMPARE(window.document()->sheetScene(), window.document()->singleScene());
    QCOMPARE(window.leftView->scene(), window.document()->singleScene());
    QCOMPARE(window.mainView->scene(), window.document()->pageScene());
    // With no pages to measure, a scene takes the size of its view's viewport. quadScene() follows
    // the left view as well, although that view is showing singleScene() at this point.
    QCOMPARE(window.document()->pageScene()->sceneRect(),
             QRectF(QPointF(0, 0), window.mainView->viewport()->size()));
    QCOMPARE(window.document()->singleScene()->sceneRect(),
             QRectF(QPointF(0, 0), window.leftView->viewport()->size()));
    QCOMPARE(window.document()->quadScene()->sceneRect(),
             window.document()->singleScene()->sceneRect());
    QVERIFY(window.document()->pageScene()->items().isEmpty());
    QCOMPARE(window.document()->pageScene()->backgroundBrush().color(), QColor(150, 150, 150));

    QCOMPARE(window.centralWidget(), window.splitter);
    QCOMPARE(window.splitter->widget(0), window.leftView);
    QCOMPARE(window.splitter->widget(1), window.mainView);
    const QList<int> sizes = window.splitter->sizes();
    QCOMPARE(sizes.size(), 2);
    // An odd width cannot be halved evenly: 527 pixels split into 263 and 264, so a difference of
    // one is allowed.
    QVERIFY(qAbs(sizes.at(0) - sizes.at(1)) <= 1);
}

void tst_MainWindow::englishTranslation()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral("norvane_en.qm"), QStringLiteral(":/i18n")));
    // Installed before the window is built, so that texts looked up during construction come out
    // in English.
    QCoreApplication::installTranslator(&translator);
    {
        // The inner block destroys the window before the translator is removed, so the change of
        // language does not reach it. If a comparison fails and returns early, QTranslator's
        // destructor uninstalls it, and later tests still get the Chinese texts.
        MainWindow window;
        QCOMPARE(texts(window.menuBar()->actions()), QStringList({"&File", "&Edit", "&Help"}));
        QCOMPARE(window.openAction->text(), QStringLiteral("&Open"));
        QCOMPARE(window.openAction->toolTip(), QStringLiteral("Open"));
        QCOMPARE(window.exitAction->text(), QStringLiteral("E&xit"));
        QCOMPARE(window.undoAction->text(), QStringLiteral("&Undo"));
        QCOMPARE(window.openAction->statusTip(), QStringLiteral("Open an image file"));
        QCOMPARE(window.twoColsAction->text(), QStringLiteral("Switch &layout"));
        QCOMPARE(window.smartBreaksAction->text(), QStringLiteral("&Smart page breaks"));
        QCOMPARE(window.paperMenu->title(), QStringLiteral("P&aper"));
        QCOMPARE(window.paperActions.at(1)->text(), QStringLiteral("&Letter (8.5 × 11 in)"));
        QCOMPARE(window.smartBreaksAction->statusTip(),
                 QStringLiteral("Place breaks in gaps on dark backgrounds, coloured bubbles and "
                                "light artwork too"));
        QCOMPARE(window.saveAction->text(), QStringLiteral("&Export as PDF"));
        QCOMPARE(window.autoTrimAction->text(), QStringLiteral("Au&to trim"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Pagivo"));
        QCOMPARE(texts(window.helpMenu->actions()), QStringList({"&About"}));
        QCOMPARE(window.joinOverlapAction->text(), QStringLiteral("Re&move repeated parts"));
    }
    QCoreApplication::removeTranslator(&translator);
}

void tst_MainWindow::statusBarShowsVersionLater()
{
    MainWindow window;
    QElapsedTimer sinceConstruction;
    // Started after the constructor has returned, so it reads slightly less than the window's own
    // delay. Of 1000 ms, 5 % early leaves 950; the bound of 900 below has room for this gap as
    // well.
    sinceConstruction.start();
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("就绪"));
    // isHidden() and not isVisible(): this window is not shown, so isVisible() would be false for
    // its children whatever their own state.
    QVERIFY(window.updateStatusLabel->isHidden());
    QVERIFY(window.updateButton->isHidden());
    QCOMPARE(window.updateButton->size(), QSize(20, 20));
    QTRY_VERIFY_WITH_TIMEOUT(!window.updateStatusLabel->isHidden(), 3000);
    // A second after the window was built, not at once (a coarse timer may fire 5 % early).
    QVERIFY2(sinceConstruction.elapsed() >= 900,
             qPrintable(QString::number(sinceConstruction.elapsed())));
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("就绪"));
    QCOMPARE(window.updateStatusLabel->text(), QStringLiteral("v%1").arg(appVersion));
    QCOMPARE(window.updateStatusLabel->styleSheet(),
             QStringLiteral("QLabel { color: #666; font-size: 11px; }"));
    QVERIFY(window.updateButton->isHidden());
}

void tst_MainWindow::exitShortcutCloses()
{
    MainWindow window;
    window.show();
    window.activateWindow();
    // A shortcut is matched against the active window, so the key could go unanswered if it were
    // sent before activation.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_X, Qt::ControlModifier);
    QTRY_VERIFY(!window.isVisible());
}

void tst_MainWindow::store(const QString &key, const QByteArray &value)
{
    // The two names have to be those the window itself uses, or it would not find the value. The
    // temporary QSettings is destroyed at the end of the statement, which writes the value out
    // before a window reads it.
    QSettings(QStringLiteral("Pagivo"), QStringLiteral("Settings")).setValue(key, value);
}

QByteArray tst_MainWindow::savedGeometry(const QRect &rect)
{
    // The widget is not shown; it serves to pack a rectangle in the format that restoreGeometry()
    // reads.
    QWidget probe;
    probe.setGeometry(rect);
    return probe.saveGeometry();
}

QByteArray tst_MainWindow::toolbarHiddenState()
{
    MainWindow window;
    window.mainToolbar->hide();
    // restoreState() refuses a state saved under another version number, so this 0 has to match
    // the one the window restores with.
    return window.saveState(0);
}

// The figures below hold for one screen size alone, so that size is checked first: on another
// screen the test stops there and not at a puzzling window size. With nothing stored, the splitter
// is also expected to start even.
void tst_MainWindow::firstStartUsesDefaultGeometry()
{
    // The offscreen platform's screen: 800 x 800, all of it available.
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800));
    MainWindow window;
    // Two thirds of 800 is 533.3, centred with (800 - 533) / 2 = 133.5 on each side.
    const QRect expected(133, 133, 533, 533);
    QCOMPARE(MainWindow::defaultWindowGeometry(), expected);
    QCOMPARE(window.geometry(), expected);
    const QList<int> sizes = window.splitter->sizes();
    QVERIFY2(qAbs(sizes.at(0) - sizes.at(1)) <= 1, qPrintable(QString::number(sizes.at(0))));
}

void tst_MainWindow::geometryOnScreen_data()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("expected");
    // 400 x 300 is the smallest size accepted; the rows with 399 and 299 miss it by one pixel.
    QTest::newRow("inside") << QRect(screen.topLeft(), QSize(400, 300)) << true;
    // Part of the window is enough: on a screen 800 wide, right() is 799, so this one starts at x
    // = 699 and shows 101 of its 600 columns.
    QTest::newRow("overlapping an edge") << QRect(screen.right() - 100, 10, 600, 400) << true;
    QTest::newRow("too narrow") << QRect(screen.topLeft(), QSize(399, 300)) << false;
    QTest::newRow("too low") << QRect(screen.topLeft(), QSize(400, 299)) << false;
    // On the same screen x is 799 + 5000 = 5799, far outside, like a position saved on a monitor
    // that has since been unplugged.
    QTest::newRow("screen removed") << QRect(screen.right() + 5000, 0, 600, 400) << false;
}

void tst_MainWindow::geometryOnScreen()
{
    QFETCH(QRect, rect);
    QFETCH(bool, expected);
    QCOMPARE(MainWindow::isGeometryOnScreen(rect), expected);
}

void tst_MainWindow::unusableGeometryIsReplaced_data()
{
    QTest::addColumn<QRect>("saved");
    // Both rectangles lie within an 800 x 800 screen, so the size alone disqualifies them.
    QTest::newRow("too narrow") << QRect(10, 10, 399, 500);
    QTest::newRow("too low") << QRect(10, 10, 500, 299);
}

void tst_MainWindow::unusableGeometryIsReplaced()
{
    QFETCH(QRect, saved);
    QVERIFY(!MainWindow::isGeometryOnScreen(saved));
    store(QStringLiteral("windowGeometry"), savedGeometry(saved));
    store(QStringLiteral("windowState"), toolbarHiddenState());
    MainWindow window;
    QCOMPARE(window.geometry(), MainWindow::defaultWindowGeometry());
    // The saved tool-bar state still applies.
    QVERIFY(window.mainToolbar->isHidden());
}

// Differs from unusableGeometryIsReplaced() in one key: there a stored windowGeometry, though
// refused, lets windowState apply; here the key is absent and the state is passed over.
void tst_MainWindow::stateWithoutGeometryIsIgnored()
{
    store(QStringLiteral("windowState"), toolbarHiddenState());
    MainWindow window;
    QVERIFY(!window.mainToolbar->isHidden());
    QCOMPARE(window.geometry(), MainWindow::defaultWindowGeometry());
}

void tst_MainWindow::splitterRestoredWithoutGeometry()
{
    QByteArray state;
    {
        CustomSplitter splitter;
        // The splitter owns the widgets added to it and deletes them at the end of the block, so
        // its state has to be taken inside.
        splitter.addWidget(new QWidget);
        splitter.addWidget(new QWidget);
        splitter.resize(506, 100);
        splitter.setSizes({100, 400});
        state = splitter.saveState();
    }
    store(QStringLiteral("splitterState"), state);
    MainWindow window;
    QCOMPARE(window.geometry(), MainWindow::defaultWindowGeometry());
    const QList<int> sizes = window.splitter->sizes();
    // The default window is not as wide as the 506 pixels saved, so equal sizes cannot be
    // expected; what has to survive is that the left side is the narrower.
    QVERIFY2(sizes.at(0) < sizes.at(1), "the saved narrow left side was not restored");
}

void tst_MainWindow::geometrySurvivesRestart()
{
    const QRect placed(40, 30, 640, 480);
    QList<int> narrowLeft;
    {
        MainWindow window;
        window.setGeometry(placed);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.splitter->setSizes({150, 484});
        // Read back and not assumed, because QSplitter fits the requested sizes to the room it
        // has. The later comparison is then between two sizes that a splitter really had.
        narrowLeft = window.splitter->sizes();
        window.close();
    }
    MainWindow again;
    QCOMPARE(again.geometry(), placed);
    // The splitter position is saved on close only.
    QCOMPARE(again.splitter->sizes(), narrowLeft);
}

void tst_MainWindow::stateSavedOnMoveAndResize()
{
    MainWindow window;
    window.setGeometry(40, 30, 640, 480);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Opens a new QSettings on each call; QTRY_COMPARE repeats the call until the stored bytes
    // match or the time runs out.
    const auto saved = [] {
        return QSettings(QStringLiteral("Pagivo"), QStringLiteral("Settings"))
                .value(QStringLiteral("windowGeometry"))
                .toByteArray();
    };

    // Saved while the window stays open: a crash later keeps the last position and size.
    TestEnvironment::clearSettings();
    // The settings are empty at this point, so a match afterwards shows that moving the window
    // wrote them, without a close.
    window.move(90, 70);
    QTRY_COMPARE(window.pos(), QPoint(90, 70));
    QTRY_COMPARE(saved(), window.saveGeometry());
    // Emptied again, so the bytes stored by the move cannot stand in for those of the resize.
    TestEnvironment::clearSettings();
    window.resize(700, 500);
    QTRY_COMPARE(window.size(), QSize(700, 500));
    QTRY_COMPARE(saved(), window.saveGeometry());
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"

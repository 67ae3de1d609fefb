/*
 * Sends key presses and wheel turns to a real MainWindow and compares named values read back from
 * its scene, undo stack, actions and config file. keySequences_data() holds the cases as text;
 * keySequences() hands each token to press() and then takes one snapshot from state(), so the end
 * of a sequence is compared, not its steps. The image is written once per run, while init() and
 * cleanup() build and destroy the window around each row, so breaks and undo steps do not carry
 * over. Two further tests use the same window for the focus frames and the status bar.
 */
#include "app/config.h"
#include "document/document.h"
#include "document/pageitem.h"
#include "document/pagescene.h"
#include "document/previewitem.h"
#include "mainwindow/mainwindow.h"
#include "support/testenvironment.h"
#include "views/focusframe.h"
#include "views/leftview.h"
#include "views/mainview.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStatusBar>
#include <QUndoStack>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

// The window driven from the keyboard alone: menus, zoom, choosing and moving breaks, undo and
// redo. Every row starts from a shown window with a white 100 x 950 image open (seven pages of
// 142 rows, snapping off) and the page view holding the keyboard, presses its keys and compares
// the parts of the window's state it names.
class tst_Keyboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void keySequences_data();
    void keySequences();
    void focusFrameFollowsTheKeyboard();
    void draggedBreakInStatusBar();

private:
    void press(const QString &token);
    // The keys of this map are the names the expected column may use; a new name needs an entry in
    // the list returned at the end.
    QMap<QString, QString> state() const;
    // Looked up on each call because init() replaces the window for each row; a kept pointer would
    // dangle after cleanup().
    MainView *mainView() const { return window->findChild<MainView *>(); }
    LeftView *leftView() const { return window->findChild<LeftView *>(); }
    /** The command named \a name, as its tool tip says. */
    QAction *command(const char *name) const;
    // Six significant digits without trailing zeros: 142 stays "142" and 0.4 × 284 prints as
    // "113.6", free of rounding noise.
    static QString number(double value) { return QString::number(value, 'g', 6); }

    std::unique_ptr<TestEnvironment> environment;
    std::unique_ptr<MainWindow> window;
};

void tst_Keyboard::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
    QImage image(100, 950, QImage::Format_RGB32);
    image.fill(Qt::white);
    QVERIFY(image.save(environment->dir() + QStringLiteral("/white.png")));
}

void tst_Keyboard::init()
{
    // The config file outlives a window: the row that ends with margin=5/5 leaves 5 in it. Both
    // stores are therefore emptied before the next window is built.
    QFile::remove(configFilePath());
    TestEnvironment::clearSettings();
    window = std::make_unique<MainWindow>();
    // Set before the image is loaded, so that the first breaks fall at plain multiples of the page
    // height, 142 and 284, which the expected values count from.
    window->setAutoPage(false);
    window->loadImage(environment->dir() + QStringLiteral("/white.png"));
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    mainView()->setFocus();
    QTRY_VERIFY(mainView()->hasFocus());
}

void tst_Keyboard::cleanup()
{
    // Rows such as Alt+F end with the menu still open. press() and state() ask for the active
    // popup first, so one left over would take the next row's keys.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    window.reset();
}

// Goes by the tool tip because it carries no menu letter: 双排, where the menu shows 双排(&L). The
// first match wins, and qFatal() ends the program when there is none, so callers use the result
// unchecked.
QAction *tst_Keyboard::command(const char *name) const
{
    for (QAction *action : window->findChildren<QAction *>()) {
        if (action->toolTip() == QString::fromUtf8(name))
            return action;
    }
    qFatal("no command %s", name);
}

// A token is a key sequence ("Ctrl+Shift+Z"), sent where the keyboard is (an open menu or the
// focused view), or a turn of the wheel over the page view with Ctrl held: "Wheel+", "Wheel-".
void tst_Keyboard::press(const QString &token)
{
    if (token.startsWith(QLatin1String("Wheel"))) {
        QWidget *viewport = mainView()->viewport();
        const QPointF at = viewport->rect().center();
        // An angle delta of 120 is one notch of an ordinary wheel, in eighths of a degree, and its
        // sign is the direction. sendEvent() returns after the event has been handled, so state()
        // can be read at once.
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(),
                          QPoint(0, token.endsWith(QLatin1Char('+')) ? 120 : -120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        return;
    }
    // Chosen anew for each token: in "Alt+E L" the first goes to the focused view and opens the
    // menu, so the second has to go to the popup. The window stands in when nothing has the focus.
    QWidget *target = QApplication::activePopupWidget();
    if (!target)
        target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
    QTest::keySequence(target, QKeySequence::fromString(token));
}

QMap<QString, QString> tst_Keyboard::state() const
{
    Document *document = window->document();
    const auto *scene = qobject_cast<PageScene *>(document->pageScene());
    QList<PageItem *> pages;
    for (QGraphicsItem *item : scene->items()) {
        if (auto *page = qgraphicsitem_cast<PageItem *>(item))
            pages << page;
    }
    // items() comes in stacking order, so the pages are sorted before at(0) and at(1) are taken as
    // the first two. Both are read on each call, whatever a row compares, so the document needs at
    // least two pages.
    std::sort(pages.begin(), pages.end(),
              [](const PageItem *a, const PageItem *b) { return a->pageIndex() < b->pageIndex(); });
    const PageItem *selected = scene->selectedBreak();
    const auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QString stored;
    readConfigValue(configFilePath(), QStringLiteral("marginsc"), stored);
    const QUndoStack *steps = document->undoStack();
    return {
            {QStringLiteral("menu"), menu ? menu->title() : QStringLiteral("-")},
            {QStringLiteral("zoom"), QString::number(mainView()->zoomFactor(), 'f', 2)},
            {QStringLiteral("selected"),
             selected ? QString::number(selected->pageIndex()) : QStringLiteral("-")},
            {QStringLiteral("break0"), number(pages.at(0)->band().bottom())},
            {QStringLiteral("break1"), number(pages.at(1)->band().bottom())},
            {QStringLiteral("fourUp"),
             QStringLiteral("%1/%2").arg(document->isFourUp()).arg(command("双排")->isChecked())},
            {QStringLiteral("numbers"),
             QStringLiteral("%1/%2")
                     .arg(document->pageNumbersShown())
                     .arg(command("页码")->isChecked())},
            {QStringLiteral("margin"),
             QStringLiteral("%1/%2").arg(document->shownSheets().first()->margin()).arg(stored)},
            {QStringLiteral("steps"),
             QStringLiteral("%1/%2").arg(steps->index()).arg(steps->count())},
            {QStringLiteral("open"), QString::number(window->isVisible())},
    };
}

void tst_Keyboard::keySequences_data()
{
    // Both columns are split at spaces and each pair at its first '=', so no token, name or value
    // may contain a space.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");

    // fourUp and numbers: the sheets' state / the command's check; margin: the sheets' /
    // the stored one; steps: the undo stack's index / its count.
    QTest::newRow("Alt+F opens the File menu") << "Alt+F"
                                               << "menu=文件(&F)";
    QTest::newRow("Alt+E opens the Edit menu") << "Alt+E"
                                               << "menu=编辑(&E)";
    QTest::newRow("Alt+H opens the Help menu") << "Alt+H"
                                               << "menu=帮助(&H)";
    QTest::newRow("L in the Edit menu: four-up") << "Alt+E L"
                                                 << "menu=- fourUp=1/1 numbers=0/0 steps=1/1";
    QTest::newRow("N in the Edit menu: page numbers") << "Alt+E N"
                                                      << "numbers=1/1 fourUp=0/0";
    QTest::newRow("D in the Edit menu: smaller margin") << "Alt+E D"
                                                        << "margin=5/5";
    QTest::newRow("Ctrl+Q quits") << "Ctrl+Q"
                                  << "open=0";

    QTest::newRow("Ctrl++ zooms in") << "Ctrl++"
                                     << "zoom=0.80";
    // The zoom starts at 0.75 and moves by 0.05: four steps would reach 0.95, so the limit of 0.90
    // holds it. Zooming adds nothing to the undo stack.
    QTest::newRow("Ctrl+= zooms in up to 0.9") << "Ctrl+= Ctrl+= Ctrl+= Ctrl+="
                                               << "zoom=0.90 steps=0/0";
    QTest::newRow("Ctrl+- zooms out") << "Ctrl+-"
                                      << "zoom=0.70";
    QTest::newRow("Ctrl+- down to 0.45") << "Ctrl+- Ctrl+- Ctrl+- Ctrl+- Ctrl+- Ctrl+- Ctrl+-"
                                         << "zoom=0.45";
    QTest::newRow("Ctrl+wheel zooms in") << "Wheel+ Wheel+"
                                         << "zoom=0.85";
    QTest::newRow("Ctrl+wheel zooms out") << "Wheel-"
                                          << "zoom=0.70";

    QTest::newRow("Down chooses the break in view") << "Down"
                                                    << "selected=0 break0=142 steps=0/0";
    QTest::newRow("Down again moves it a row") << "Down Down"
                                               << "selected=0 break0=143";
    QTest::newRow("Shift+Down moves it ten rows") << "Down Shift+Down"
                                                  << "break0=152";
    QTest::newRow("Up moves it up") << "Down Up Up"
                                    << "break0=140 break1=284";
    // Break 0 divides the first 284 rows. Four moves of ten would put it at 102, but 0.4 × 284 =
    // 113.6 stops it; in the next row 182 is held at 0.6 × 284 = 170.4.
    QTest::newRow("up to 40 % of the two pages") << "Down Shift+Up Shift+Up Shift+Up Shift+Up"
                                                 << "break0=113.6";
    QTest::newRow("down to 60 % of the two pages")
            << "Down Shift+Down Shift+Down Shift+Down Shift+Down"
            << "break0=170.4";
    QTest::newRow("Page Down chooses the next break") << "Down PgDown Down"
                                                      << "selected=1 break0=142 break1=285";
    QTest::newRow("Page Up chooses the break above") << "Down PgDown PgUp"
                                                     << "selected=0";
    QTest::newRow("Escape lets the break go") << "Down Escape"
                                              << "selected=-";

    // The moves add up to 142 + 1 + 1 + 10 = 154, yet one undo returns to 142: successive moves of
    // one break merge into a single step, which stays on the stack for redo, hence 0/1.
    QTest::newRow("Ctrl+Z takes back a run of moves") << "Down Down Down Shift+Down Ctrl+Z"
                                                      << "break0=142 steps=0/1";
    QTest::newRow("Ctrl+Shift+Z moves it again") << "Down Down Down Ctrl+Z Ctrl+Shift+Z"
                                                 << "break0=144 steps=1/1";
    QTest::newRow("Ctrl+Y moves it again") << "Down Down Ctrl+Z Ctrl+Y"
                                           << "break0=143";
    QTest::newRow("moves of two breaks are two steps") << "Down Down Down PgDown Down Ctrl+Z"
                                                       << "break0=144 break1=284 steps=1/2";
    // When the merged moves cancel out, the step itself is dropped: the count is 0, not just the
    // index.
    QTest::newRow("down and back up leaves no step") << "Down Down Up"
                                                     << "steps=0/0";
    QTest::newRow("Ctrl+Z takes back the layout") << "Alt+E L Ctrl+Z"
                                                  << "fourUp=0/0";
    QTest::newRow("Ctrl+Z takes back the margin, stored too") << "Alt+E D Ctrl+Z"
                                                              << "margin=10/10";
    QTest::newRow("Ctrl+Y switches the page numbers on again") << "Alt+E N Ctrl+Z Ctrl+Y"
                                                               << "numbers=1/1";
    QTest::newRow("undo in the Edit menu") << "Down Down Alt+E U"
                                           << "break0=142 menu=-";
    QTest::newRow("nothing to undo") << "Ctrl+Z Ctrl+Y"
                                     << "break0=142 steps=0/0";
}

void tst_Keyboard::keySequences()
{
    QFETCH(QString, keys);
    QFETCH(QString, expected);

    for (const QString &token : keys.split(QLatin1Char(' ')))
        press(token);

    const QMap<QString, QString> actual = state();
    for (const QString &pair : expected.split(QLatin1Char(' '))) {
        const QString name = pair.section(QLatin1Char('='), 0, 0);
        QVERIFY2(actual.contains(name), qPrintable(name));
        // The name is put back in front so that a failure prints which value differed. The first
        // mismatch ends the row, leaving its later pairs unchecked.
        QCOMPARE(name + QLatin1Char('=') + actual.value(name), pair);
    }
}

void tst_Keyboard::focusFrameFollowsTheKeyboard()
{
    const auto frameOf = [](QWidget *view) { return view->findChild<FocusFrame *>(); };
    QVERIFY(frameOf(mainView())->isVisible());
    QVERIFY(!frameOf(leftView())->isVisible());
    QCOMPARE(frameOf(mainView())->geometry(), mainView()->rect());
    // The frame lies over the view: its scale does not change with the focus.
    const QTransform scale = mainView()->transform();

    leftView()->setFocus();
    QTRY_VERIFY(frameOf(leftView())->isVisible());
    // The frames change over together: once the left view's is shown, the other has to be gone
    // without a further wait.
    QVERIFY(!frameOf(mainView())->isVisible());
    QCOMPARE(mainView()->transform(), scale);

    // Tab takes the keyboard on to the page view, where Down chooses a break.
    QTest::keyClick(leftView(), Qt::Key_Tab);
    QTRY_VERIFY(mainView()->hasFocus());
    QVERIFY(frameOf(mainView())->isVisible());
    QTest::keyClick(mainView(), Qt::Key_Down);
    QCOMPARE(state().value(QStringLiteral("selected")), QStringLiteral("0"));
}

void tst_Keyboard::draggedBreakInStatusBar()
{
    // Emitted by hand, so no mouse is needed. The fractions go to the nearest row: 1050.4 gives
    // 1050 and 949.6 gives 950, where cutting them off would give 949.
    emit window->document()->breakDragged(1050.4, 1050.4, 949.6);
    QCOMPARE(window->statusBar()->currentMessage(),
             QStringLiteral("分页线在第 1050 行 · 上页 1050 行 · 下页 950 行"));
    emit window->document()->breakDropped();
    QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("就绪"));
}

QTEST_MAIN(tst_Keyboard)
#include "tst_keyboard.moc"

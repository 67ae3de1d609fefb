/*
 * Builds the main window of a long image reader and connects its commands to a Document, which
 * does the image work and reports back through signals. Images come in from the open dialog, the
 * recent menu or a drop, go through loadImage or loadImages to Document::setImage, and the signals
 * then bring scenes, check marks and the status bar up to date. Sheets go out through exportPdf,
 * which runs a job beside a nested event loop, or through onPrintClicked. Choices are kept in the
 * configuration file, window geometry in a separate QSettings store. The constructor's order
 * matters, since its later steps use the objects that earlier ones made.
 */
#include "mainwindow/mainwindow.h"

#include "app/buildconfig.h"
#include "app/config.h"
#include "document/document.h"
#include "document/imageloader.h"
#include "document/imageseries.h"
#include "document/naturalorder.h"
#include "document/pageitem.h"
#include "document/previewitem.h"
#include "mainwindow/recentfiles.h"
#include "mainwindow/refusaltext.h"
#include "mainwindow/toolbaricons.h"
#include "output/exportjob.h"
#include "output/ocrengine.h"
#include "output/pdfexporter.h"
#include "output/printtofile.h"
#include "output/sheetprinter.h"
#include "update/downloadaddress.h"
#include "update/downloadupdatedialog.h"
#include "update/installerdownload.h"
#include "update/updateindicator.h"
#include "views/customsplitter.h"
#include "views/leftview.h"
#include "views/mainview.h"
#include "widgets/aboutdialog.h"
#include "widgets/jobprogress.h"
#include "widgets/popup.h"
#include "widgets/screenscale.h"
#include "widgets/waitcursor.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QUrl>

namespace {

const QColor sceneBackground(150, 150, 150);

// Window state has a store of its own, under names that differ from the application-wide
// organisation name.
const QString windowSettingsOrganization = QStringLiteral("Pagivo");
const QString windowSettingsApplication = QStringLiteral("Settings");

// Gives \a action the keyboard letter \a letter in its menu. A text that names its own letter
// (an English entry, "&Open") keeps it; one that holds the letter gets it marked there; any
// other (a Chinese one) shows it in brackets after the text, as Chinese programs do:
// "打开文件(&O)". Tool tips show the text without the letter.
void giveMnemonic(QAction *action, QChar letter)
{
    // Examples: "A5" with the letter 5 becomes "A&5", "Legal" with G becomes "Le&gal" because the
    // search ignores case, and a text without the letter P gets "(&P)" at its end. A text that
    // already holds an & passes through unchanged.
    QString text = action->text();
    // Taken before the letter is marked, so that the tool tip has neither the & nor the added
    // brackets.
    const QString plain = QString(text).remove(QLatin1Char('&'));
    if (!text.contains(QLatin1Char('&'))) {
        const qsizetype at = text.indexOf(letter, 0, Qt::CaseInsensitive);
        if (at >= 0)
            text.insert(at, QLatin1Char('&'));
        else
            text += QStringLiteral("(&%1)").arg(letter);
    }
    action->setText(text);
    action->setToolTip(plain);
}

} // namespace

MainWindow::MainWindow()
{
    // The order counts: the menus take the actions made first, the recent menu is inserted into
    // the file menu in front of saveAction, and the join command goes to the end of the edit menu.
    // Swapping these calls would use pointers that are not set yet.
    setupActions();
    setupMenus();
    setupRecentMenu();
    setupJoinCommand();

    mainView = new MainView;
    leftView = new LeftView;
    // The casts give the braced list one element type; the two view classes differ, so the list
    // could not be deduced without them.
    for (QGraphicsView *view :
         {static_cast<QGraphicsView *>(mainView), static_cast<QGraphicsView *>(leftView)}) {
        view->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                             | QPainter::SmoothPixmapTransform);
        view->setAcceptDrops(true);
    }
    setAcceptDrops(true);
    mainView->setEmptyHint(tr("打开或拖入一张长图"));

    // Made before the scenes are handed to the views and before the toolbar and the status bar
    // exist. The slots connected below use both, so nothing that could emit these signals with
    // effect, such as opening an image, belongs before the end of the constructor.
    shownDocument = new Document(this);
    // The margin comes from user.ini at every pagination, so a hand edit applies to the next.
    shownDocument->setMarginSource(storedMarginPercent);
    for (QGraphicsScene *scene :
         {shownDocument->pageScene(), shownDocument->singleScene(), shownDocument->quadScene()})
        scene->setBackgroundBrush(sceneBackground);
    mainView->setScene(shownDocument->pageScene());
    leftView->setScene(shownDocument->sheetScene());
    // From here on the window follows the document: slots of commands ask the document for a
    // change, and the signals update views, check marks and status bar. An undo step therefore
    // refreshes the window through the same slots as a click.
    connect(shownDocument, &Document::paginated, this, &MainWindow::showPaginatedDocument);
    connect(shownDocument, &Document::layoutChanged, this, &MainWindow::showSheetScene);
    connect(shownDocument, &Document::pageNumbersChanged, this, &MainWindow::showDocumentOptions);
    connect(shownDocument, &Document::marginRestored, this, &MainWindow::storeMargin);
    connect(mainView, &MainView::zoomed, this, &MainWindow::showDocumentStatus);
    connect(shownDocument, &Document::breakDragged, this, &MainWindow::showDraggedBreak);
    connect(shownDocument, &Document::breakDropped, this,
            [this] { statusBar()->showMessage(tr("就绪")); });
    // The undo stack alone switches these two commands on and off, which is why they are not in
    // documentActions: showPaginatedDocument would otherwise enable them with no step to take.
    QUndoStack *steps = shownDocument->undoStack();
    connect(steps, &QUndoStack::canUndoChanged, undoAction, &QAction::setEnabled);
    connect(steps, &QUndoStack::canRedoChanged, redoAction, &QAction::setEnabled);

    setWindowTitle(tr("澜栩长图阅读器"));

    splitter = new CustomSplitter;
    splitter->addWidget(leftView);
    splitter->addWidget(mainView);
    // QSplitter treats sizes that exceed its width as weights, so two equal large numbers mean
    // half each. loadWindowLayout below replaces this with the stored split or with halves of the
    // real width.
    splitter->setSizes({50000, 50000});
    setCentralWidget(splitter);

    // The toolbar has to exist before loadWindowLayout, because QMainWindow::restoreState can only
    // place toolbars that are already there. The splitter is needed by then too, for its own
    // stored state.
    setupToolbar();
    setupStatusBar();
    setupDocumentStatus();
    loadWindowLayout();

    // Gives the still empty scenes the size of the view that shows them. The single and the
    // four-up scene take turns in the left view, so both get its size.
    const QSize pageSize = mainView->viewport()->size();
    shownDocument->pageScene()->setSceneRect(0, 0, pageSize.width(), pageSize.height());
    const QSize sheetSize = leftView->viewport()->size();
    shownDocument->singleScene()->setSceneRect(0, 0, sheetSize.width(), sheetSize.height());
    shownDocument->quadScene()->setSceneRect(0, 0, sheetSize.width(), sheetSize.height());

    setUnifiedTitleAndToolBarOnMac(true);
    // showToast writes to this popup without a check, so no toast may be asked for before this
    // point.
    popup = new PopUp(this);

    const int iconSize = ToolbarIcons::toolbarIconSize(ScreenScale::primary());
    mainToolbar->setIconSize(QSize(iconSize, iconSize));
    mainToolbar->setStyleSheet(
            QStringLiteral("QToolButton { padding: 0px; min-width: 44px; min-height: 44px; } "));

    // The starting value; setAutoPage can change it once the window is built.
    shownDocument->setAutoPage(true);
    // One network manager serves the installer download and has to exist before it. The three
    // signals end in slots that pass them on to the update dialog while it is open.
    downloadManager = new QNetworkAccessManager(this);
    installerDownload = new InstallerDownload(downloadManager, this);
    connect(installerDownload, &InstallerDownload::progress, this, &MainWindow::onDownloadProgress);
    connect(installerDownload, &InstallerDownload::finished, this, &MainWindow::onDownloadFinished);
    connect(installerDownload, &InstallerDownload::failed, this, &MainWindow::onDownloadError);

    // Passing the window as context ties the timer to it: if the window is destroyed within the
    // second, the lambda is not called.
    QTimer::singleShot(1000, this, [this] { showVersion(); });
}

MainWindow::~MainWindow() = default;

// Kept for the about dialog, which receives it when it opens. Texts already shown in the window do
// not change.
void MainWindow::setLanguage(const QString &code)
{
    language = code;
}

void MainWindow::setAutoPage(bool on)
{
    shownDocument->setAutoPage(on);
}

void MainWindow::setSmartBreaks(bool on)
{
    // setChecked emits toggled but not triggered, so onSmartBreaksClicked does not run and a call
    // from elsewhere does not write the setting. Connecting that slot to toggled would make the
    // two methods call each other.
    smartBreaksAction->setChecked(on);
    const WaitCursor waitCursor;
    shownDocument->setSmartBreaks(on);
}

void MainWindow::setupActions()
{
    // One row per command: member, icon, text, shortcut, status tip, slot, needs a document,
    // its letter in the menu.
    struct Command
    {
        // A reference to the member pointer, so that the assignment in the loop below fills in the
        // window's own member.
        QAction *&action;
        QIcon icon;
        QString text;
        QString shortcut;
        QString tip;
        void (MainWindow::*slot)();
        // True leaves the command disabled until showPaginatedDocument enables it through
        // documentActions.
        bool needsDocument;
        char mnemonic;
    };
    const Command commands[] = {
            {extandAction, ToolbarIcons::decreaseMarginsIcon(), tr("减少边距"), QString(),
             tr("放大图片减少打印边距"), &MainWindow::onExtandClicked, true, 'D'},
            {shrinkAction, ToolbarIcons::increaseMarginsIcon(), tr("增加边距"), QString(),
             tr("缩小图片增加打印边距"), &MainWindow::onShrinkClicked, true, 'I'},
            {zoominAction, ToolbarIcons::zoomInIcon(), tr("放大"), QString(),
             tr("放大画布显示更多细节"), &MainWindow::onZoominClicked, true, 'Z'},
            {zoomoutAction, ToolbarIcons::zoomOutIcon(), tr("缩小"), QString(),
             tr("缩小画布显示更多图片"), &MainWindow::onZoomoutClicked, true, 'O'},
            {openAction, ToolbarIcons::openIcon(), tr("打开文件"), tr("Ctrl+O"),
             tr("打开需要处理的长图片文件"), &MainWindow::onOpenClicked, false, 'O'},
            {saveAction, ToolbarIcons::exportPdfIcon(), tr("导出为PDF"), tr("Ctrl+S"),
             tr("导出到PDF文件"), &MainWindow::onSaveClicked, true, 'E'},
            {printAction, ToolbarIcons::printIcon(), tr("打印"), tr("Ctrl+P"), tr("输出到打印机"),
             &MainWindow::onPrintClicked, true, 'P'},
            {exitAction, QIcon(), tr("退出"), tr("Ctrl+X"), tr("关闭窗口退出应用程序"),
             &MainWindow::onExitClicked, false, 'X'},
            {twoColsAction, ToolbarIcons::twoColumnsIcon(), tr("双排"), QString(),
             tr("页面单/双排输出切换"), &MainWindow::onTwoColsClicked, true, 'L'},
            {pageNumAction, ToolbarIcons::pageNumberIcon(), tr("页码"), QString(),
             tr("页码显示输出切换"), &MainWindow::onPageNumClicked, true, 'N'},
            {autoTrimAction, ToolbarIcons::autoTrimIcon(), tr("自动切边"), QString(),
             tr("去除原图四周空白并重新处理"), &MainWindow::onAutoTrimClicked, true, 'T'},
    };
    // The text must be in place before giveMnemonic, which edits it and derives the tool tip from
    // it. Enabling follows the table: of these commands, open and exit start enabled, the others
    // disabled.
    for (const Command &command : commands) {
        command.action = new QAction(command.icon, command.text, this);
        if (!command.shortcut.isEmpty())
            command.action->setShortcut(QKeySequence(command.shortcut));
        command.action->setStatusTip(command.tip);
        command.action->setEnabled(!command.needsDocument);
        connect(command.action, &QAction::triggered, this, command.slot);
        giveMnemonic(command.action, QLatin1Char(command.mnemonic));
    }
    // setShortcuts replaces the whole list, so the shortcut from the table is read back and put
    // first, where it stays the one the menu shows; Ctrl+Q is added beside it.
    exitAction->setShortcuts({exitAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q)});
    // Ctrl+= is Ctrl++ without Shift on most keyboards.
    zoominAction->setShortcuts(
            {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    zoomoutAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    // Checked while the four-up layout or the page numbers are shown.
    twoColsAction->setCheckable(true);
    pageNumAction->setCheckable(true);

    // Enabled while there is a step to take back or to take again.
    undoAction = new QAction(tr("撤销"), this);
    undoAction->setShortcut(QKeySequence::Undo);
    // Disabled by hand, because the stack reports changes only and an empty stack at the start is
    // not a change.
    undoAction->setEnabled(false);
    giveMnemonic(undoAction, QLatin1Char('U'));
    // Both commands go through undoStep, which holds back while the document is frozen, rather
    // than straight to the slots of the undo stack.
    connect(undoAction, &QAction::triggered, this, [this] { undoStep(true); });
    redoAction = new QAction(tr("重做"), this);
    redoAction->setShortcuts(
            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    redoAction->setEnabled(false);
    giveMnemonic(redoAction, QLatin1Char('R'));
    connect(redoAction, &QAction::triggered, this, [this] { undoStep(false); });

    // A setting rather than a document command: it can be chosen before an image is open.
    smartBreaksAction = new QAction(tr("智能分页"), this);
    smartBreaksAction->setStatusTip(tr("在深色背景、彩色气泡和浅色画面中也把分页放在空隙处"));
    smartBreaksAction->setCheckable(true);
    // triggered comes from the user's choice and not from setChecked, so the setting is written
    // when the user clicks and not when code sets the check mark.
    connect(smartBreaksAction, &QAction::triggered, this, &MainWindow::onSmartBreaksClicked);
    giveMnemonic(smartBreaksAction, QLatin1Char('S'));
    // The same nine commands that the table marks as needing a document. A new one has to be
    // entered in both places: marked in the table but left out here, it would stay disabled for
    // good.
    documentActions = {saveAction,    printAction,   extandAction,  shrinkAction,  zoominAction,
                       zoomoutAction, twoColsAction, pageNumAction, autoTrimAction};
}

void MainWindow::setupMenus()
{
    // The members fileMenu and editMenu are used again after this method: setupPaperMenu and
    // setupRecentMenu work on the first, setupJoinCommand on the second.
    fileMenu = menuBar()->addMenu(tr("文件(&F)"));
    fileMenu->addActions({openAction, saveAction, printAction});
    fileMenu->addSeparator();
    fileMenu->addAction(exitAction);
    // Paper and searchable text follow the exit command, each behind a separator of its own.
    setupPaperMenu();
    addTextLayerCommand(fileMenu);

    editMenu = menuBar()->addMenu(tr("编辑(&E)"));
    editMenu->addActions({undoAction, redoAction});
    editMenu->addSeparator();
    editMenu->addActions({twoColsAction, pageNumAction});
    editMenu->addSeparator();
    editMenu->addActions({extandAction, shrinkAction});
    editMenu->addSeparator();
    editMenu->addActions({zoominAction, zoomoutAction});
    editMenu->addSeparator();
    editMenu->addAction(autoTrimAction);
    editMenu->addSeparator();
    editMenu->addAction(smartBreaksAction);

    helpMenu = menuBar()->addMenu(tr("帮助(&H)"));
    QAction *aboutAction = helpMenu->addAction(ToolbarIcons::guideIcon(), tr("关于"));
    giveMnemonic(aboutAction, QLatin1Char('A'));
    connect(aboutAction, &QAction::triggered, this, &MainWindow::showAboutDialog);
}

void MainWindow::setupPaperMenu()
{
    // A setting rather than a document command: it can be chosen before an image is open.
    fileMenu->addSeparator();
    paperMenu = fileMenu->addMenu(tr("纸张"));
    giveMnemonic(paperMenu->menuAction(), QLatin1Char('A'));
    // A QActionGroup is exclusive by default: checking one paper unchecks the one before, so
    // setPaper has to check just the new one.
    auto *choices = new QActionGroup(this);
    // A4 and A3 differ in their digit, Letter and Legal in their second letter.
    const QString letters = QStringLiteral("4LG35");
    for (const Paper &paper : Paper::all()) {
        QAction *action = paperMenu->addAction(paperName(paper));
        giveMnemonic(action, letters.at(paperActions.size()));
        action->setCheckable(true);
        // Every document starts on A4, as the window's does.
        action->setChecked(paper == Paper());
        choices->addAction(action);
        paperActions.append(action);
        // The paper is captured by value, since the loop variable is a reference that ends with
        // its pass. The choice is written here and not in setPaper, so that setting a paper from
        // code leaves the configuration alone.
        connect(action, &QAction::triggered, this, [this, paper] {
            writeConfigValue(configFilePath(), QStringLiteral("papersize"), paper.name());
            setPaper(paper);
        });
    }
}

QString MainWindow::paperName(const Paper &paper)
{
    // A4 leaves the switch for the last return, which also answers for a value that no case names.
    switch (paper.id()) {
    case Paper::Id::A4:
        break;
    case Paper::Id::Letter:
        return tr("Letter（8.5 × 11 英寸）");
    case Paper::Id::Legal:
        return tr("Legal（8.5 × 14 英寸）");
    case Paper::Id::A3:
        return tr("A3（297 × 420 毫米）");
    case Paper::Id::A5:
        return tr("A5（148 × 210 毫米）");
    }
    return tr("A4（210 × 297 毫米）");
}

// The paper has to be one of Paper::all(), because paperActions runs parallel to that list and the
// index found in one is used in the other. The check mark set here emits no triggered signal, so
// the handler that writes the setting is not run.
void MainWindow::setPaper(const Paper &paper)
{
    paperActions.value(int(Paper::all().indexOf(paper)))->setChecked(true);
    const WaitCursor waitCursor;
    shownDocument->setPaper(paper);
}

void MainWindow::setupToolbar()
{
    mainToolbar = addToolBar(tr("main"));
    // saveState and restoreState recognise a toolbar by its object name. Changing the name would
    // make the window forget the position stored under the old one.
    mainToolbar->setObjectName(QStringLiteral("mainToolbar"));
    mainToolbar->addActions({openAction, saveAction, printAction});
    mainToolbar->addSeparator();
    mainToolbar->addActions({twoColsAction, pageNumAction});
    mainToolbar->addSeparator();
    mainToolbar->addAction(autoTrimAction);
    mainToolbar->addSeparator();
    mainToolbar->addActions({extandAction, shrinkAction});
    mainToolbar->addSeparator();
    mainToolbar->addActions({zoominAction, zoomoutAction});
    extandAction->setIcon(ToolbarIcons::decreaseMarginsIcon());
    shrinkAction->setIcon(ToolbarIcons::increaseMarginsIcon());
}

void MainWindow::setupStatusBar()
{
    statusBar()->showMessage(tr("就绪"), 0);

    auto *container = new QWidget(this);
    auto *layout = new QHBoxLayout(container);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(6);

    updateStatusLabel = new QLabel(tr("检查更新中..."), this);
    updateStatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    updateStatusLabel->setStyleSheet(QStringLiteral(
            "QLabel {     color: #8E8E93;     font-size: 12px;     font-weight: 500;     "
            "padding: 2px 6px;     background-color: rgba(142, 142, 147, 0.1);     "
            "border-radius: 4px; }"));
    // Label and button stay hidden until there is something to show: showVersion shows the label
    // after a second, unless UpdateIndicator has presented an offer by then.
    updateStatusLabel->hide();

    updateButton = new QPushButton(this);
    updateButton->setFixedSize(20, 20);
    updateButton->hide();
    updateButton->setIcon(ToolbarIcons::updateIcon());
    updateButton->setIconSize(QSize(16, 16));
    updateButton->setStyleSheet(
            QStringLiteral("QPushButton {     border: none;     background: transparent;     "
                           "border-radius: 2px;     padding: 2px; } QPushButton:hover {     "
                           "background-color: rgba(0, 122, 255, 0.1); } QPushButton:pressed {     "
                           "background-color: rgba(0, 122, 255, 0.2); }"));
    updateButton->setToolTip(tr("点击下载最新版本"));
    connect(updateButton, &QPushButton::clicked, this, &MainWindow::showUpdateDialog);

    layout->addWidget(updateStatusLabel, 0);
    layout->addWidget(updateButton, 0);
    // A permanent widget sits at the right end of the status bar and is not covered by the passing
    // messages of showMessage.
    statusBar()->addPermanentWidget(container, 0);
    hasUpdate = false;
}

void MainWindow::showVersion()
{
    // A release announced within the first second keeps its indicator.
    if (hasUpdate)
        return;
    // Replaces both the text and the style that setupStatusBar gave the label, so the version
    // appears small and without the tinted background.
    updateStatusLabel->setText(tr("v%1").arg(QString::fromLatin1(appVersion)));
    updateStatusLabel->setStyleSheet(QStringLiteral("QLabel { color: #666; font-size: 11px; }"));
    updateStatusLabel->show();
}

void MainWindow::showToast(const QString &text)
{
    // One popup serves every toast, so a new text takes the place of the one still showing.
    popup->setPopupText(text);
    popup->show();
}

// ---------------------------------------------------------------------------------------
// Window state

void MainWindow::saveWindowState()
{
    // Runs at each move and resize as well as on closing, so the last position is stored even if
    // the program does not get to close the window in the usual way.
    QSettings settings(windowSettingsOrganization, windowSettingsApplication);
    settings.setValue(QStringLiteral("windowGeometry"), saveGeometry());
    // The 0 is a layout version. restoreState has to be given the same number, or Qt refuses the
    // stored state.
    settings.setValue(QStringLiteral("windowState"), saveState(0));
}

// Returns false when no geometry is stored, as at a first start; loadWindowLayout then uses the
// default rectangle.
bool MainWindow::restoreWindowState()
{
    const QSettings settings(windowSettingsOrganization, windowSettingsApplication);
    const QByteArray geometry = settings.value(QStringLiteral("windowGeometry")).toByteArray();
    const QByteArray state = settings.value(QStringLiteral("windowState")).toByteArray();
    if (geometry.isEmpty())
        return false;
    restoreGeometry(geometry);
    restoreState(state, 0);
    // The stored place may lie on a screen that has since been unplugged, so it is checked after
    // restoring, when the window reports its actual geometry.
    if (!isGeometryOnScreen(this->geometry()))
        setGeometry(defaultWindowGeometry());
    return true;
}

void MainWindow::saveSplitterState()
{
    // Written only when the window closes, unlike the geometry, which is also stored while the
    // window moves or changes size.
    QSettings settings(windowSettingsOrganization, windowSettingsApplication);
    settings.setValue(QStringLiteral("splitterState"), splitter->saveState());
}

void MainWindow::restoreSplitterState()
{
    const QSettings settings(windowSettingsOrganization, windowSettingsApplication);
    const QByteArray state = settings.value(QStringLiteral("splitterState")).toByteArray();
    if (!state.isEmpty()) {
        splitter->restoreState(state);
        return;
    }
    // Without a stored split the halves come from the window's width, so the window must have its
    // geometry by now.
    const int half = width() / 2;
    splitter->setSizes({half, half});
}

void MainWindow::loadWindowLayout()
{
    // The window comes first: restoreSplitterState falls back on half of the width that is set
    // here.
    if (!restoreWindowState())
        setGeometry(defaultWindowGeometry());
    restoreSplitterState();
}

bool MainWindow::isGeometryOnScreen(const QRect &rect)
{
    // A rectangle smaller than 400 by 300 counts as unusable wherever it lies, and makes
    // restoreWindowState take the default geometry.
    if (rect.width() < 400 || rect.height() < 300)
        return false;
    // QRect::right() is left + width - 1, so a window at 100 that is 800 wide ends at 899 and has
    // its centre at 499. The centre decides which screen is asked.
    const QPoint centre((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2);
    const QScreen *screen = QGuiApplication::screenAt(centre);
    // A centre outside every screen is no refusal yet: the primary screen is tested instead, and
    // an overlap there keeps the window where it is.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen to compare against, the rectangle is kept as it is.
    if (!screen)
        return true;
    // An overlap of any size is enough. On a single 1920 by 1080 screen, a window 800 wide at x =
    // 1900 has its centre at 2299, outside, yet overlaps columns 1900 to 1919 and keeps its place.
    return screen->availableGeometry().intersects(rect);
}

QRect MainWindow::defaultWindowGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QRect(0, 0, 800, 600);
    const QRect area = screen->availableGeometry();
    // Two thirds of the free area, centred in it. For an area of 1920 by 1040 at the origin that
    // is 1280 by 693 at (320, 173). Multiplying before dividing loses less to rounding: dividing
    // first would give a height of 692.
    const int w = (2 * area.width()) / 3;
    const int h = (2 * area.height()) / 3;
    return QRect(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w, h);
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    saveWindowState();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    // Needs both views, which the constructor makes before it gives the window its geometry. The
    // zoom follows the new width at every resize, so a zoom chosen by hand lasts until the next
    // one.
    refitViews();
    saveWindowState();
    QMainWindow::resizeEvent(event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    saveWindowState();
    saveSplitterState();
    QMainWindow::closeEvent(event);
}

void MainWindow::onExitClicked()
{
    // Goes through closeEvent, which stores the geometry and the split; ending the application
    // directly would skip that.
    close();
}

// ---------------------------------------------------------------------------------------
// Views and zoom

void MainWindow::refitViews()
{
    // Each view is fitted to its own viewport, since the splitter can give them different widths.
    mainView->fitToWidth(mainView->viewport()->width());
    leftView->fitToWidth(leftView->viewport()->width());
}

void MainWindow::onZoominClicked()
{
    mainView->zoomIn();
}

void MainWindow::onZoomoutClicked()
{
    mainView->zoomOut();
}

// ---------------------------------------------------------------------------------------
// Document: loading, pagination, sheet options, snapping and trimming

void MainWindow::onOpenClicked()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    QString folder;
    // The folder that openFile or openFiles stored last. With none stored, the dialog starts in
    // the program's own folder.
    readConfigValue(configFilePath(), QStringLiteral("imagedir"), folder);
    if (folder.isEmpty())
        folder = appDir;

    const QString filters = tr("图片 (*.png *.jpg *.jpeg *.webp *.tif *.tiff *.bmp *.gif)")
            + QStringLiteral(";;") + tr("所有文件 (*)");
    // Sorted because the order of the names is the order in which the images are joined, and the
    // first name supplies the title. Cancelling the dialog gives an empty list, and nothing
    // happens.
    const QStringList names = NaturalOrder::sorted(
            QFileDialog::getOpenFileNames(this, tr("打开图像"), folder, filters));
    if (names.size() == 1)
        openFile(names.first());
    else if (!names.isEmpty())
        openFiles(names);
}

void MainWindow::openFile(const QString &path)
{
    // Remembers the folder before loading, so it is kept even if the image is refused.
    // "/home/me/chat.png" has its last slash at 8 and stores "/home/me". A name without a slash,
    // or a file directly under "/", gives -1 or 0 and leaves the setting alone.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash > 0)
        writeConfigValue(configFilePath(), QStringLiteral("imagedir"), path.left(slash));
    loadImage(path);
}

void MainWindow::openFiles(const QStringList &paths)
{
    // The list must not be empty, as its first entry is read without a check; onOpenClicked gets
    // here with two names or more. The folder of the first name stands for them all.
    const int slash = paths.first().lastIndexOf(QLatin1Char('/'));
    if (slash > 0)
        writeConfigValue(configFilePath(), QStringLiteral("imagedir"), paths.first().left(slash));
    loadImages(paths);
}

void MainWindow::loadImage(const QString &path)
{
    // The loader fills in failure before setImage is called, so one condition covers both steps
    // and the toast can still name the reason. A refusal leaves the window title and joinedFiles
    // as they were.
    const WaitCursor waitCursor;
    ImageLoader::Failure failure = ImageLoader::Failure::None;
    if (shownDocument->setImage(ImageLoader::load(path, &failure), Document::titleOf(path))) {
        forgetJoin();
        showOpenedFile(path);
        return;
    }
    showToast(RefusalText::of(path, failure));
    // A recent file that is gone would stay in the menu for good.
    if (failure == ImageLoader::Failure::Missing) {
        RecentFiles::remove(path);
        showRecentFiles();
    }
}

// Called when a single image takes the place of a join. An empty list means there was no join, and
// whatever the status bar shows then stays.
void MainWindow::forgetJoin()
{
    if (joinedFiles.isEmpty())
        return;
    // The report of the join before no longer applies.
    joinedFiles.clear();
    statusBar()->showMessage(tr("就绪"), 0);
}

void MainWindow::loadImages(const QStringList &paths)
{
    // One path is no join and takes the plain way, which also clears joinedFiles. Drops arrive
    // here directly, without openFile or openFiles, so they do not change the folder that the open
    // dialog starts in.
    if (paths.size() == 1) {
        loadImage(paths.first());
        return;
    }
    const WaitCursor waitCursor;
    ImageSeries::Result joined = ImageSeries::join(paths, joinOverlapAction->isChecked());
    // Only the image is moved out of the result; the plan, the refused path and the failure are
    // still read below. On a refusal joinedFiles keeps the previous join.
    if (!shownDocument->setImage(std::move(joined.image), Document::titleOf(paths.first()))) {
        showToast(RefusalText::of(joined.refusedPath, joined.failure));
        return;
    }
    // Compared before joinedFiles is overwritten, or it would always be equal. When
    // onJoinOverlapClicked calls, paths refers to joinedFiles itself, so joinedFiles must not be
    // cleared here while paths is still in use; the assignment to itself changes nothing.
    const bool rejoined = joinedFiles == paths;
    joinedFiles = paths;
    showJoinReport(joined.plan);
    // The same images joined again by the switch keep their place in the views.
    if (!rejoined)
        showOpenedFile(paths.first());
}

void MainWindow::showJoinReport(const ImageJoiner::Plan &plan)
{
    // Three cases: joining whole by choice, looking for repeats and finding none, and removing
    // some. With 2 repeated parts and 480 rows removed, the last reads "已去除 2 处重复，共 480 行". No
    // time limit is given, so the report does not expire by itself.
    if (!joinOverlapAction->isChecked())
        statusBar()->showMessage(tr("%1 张图片整张拼接").arg(plan.parts.size()));
    else if (plan.repeatedParts() == 0)
        statusBar()->showMessage(tr("未发现重复部分，%1 张图片整张拼接").arg(plan.parts.size()));
    else
        statusBar()->showMessage(
                tr("已去除 %1 处重复，共 %2 行").arg(plan.repeatedParts()).arg(plan.removedRows()));
}

// For several joined images only the first path arrives here, so the title and the recent menu
// name that one alone.
void MainWindow::showOpenedFile(const QString &path)
{
    setWindowTitle(tr("%1 — 澜栩长图阅读器").arg(QFileInfo(path).fileName()));
    RecentFiles::add(path);
    showRecentFiles();
    // The views kept the scroll positions of the previous document, in its middle.
    for (QGraphicsView *view :
         {static_cast<QGraphicsView *>(mainView), static_cast<QGraphicsView *>(leftView)})
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
}

void MainWindow::setupRecentMenu()
{
    recentMenu = new QMenu(tr("最近打开"), this);
    // A submenu is represented in its parent by menuAction(), and that action carries the text and
    // the letter to mark.
    giveMnemonic(recentMenu->menuAction(), QLatin1Char('R'));
    fileMenu->insertMenu(saveAction, recentMenu);
    showRecentFiles();
}

void MainWindow::showRecentFiles()
{
    // Rebuilds the whole menu from the stored list after each change, so entries and numbers match
    // the store. Clearing also deletes the old entries, which belong to the menu.
    recentMenu->clear();
    const QStringList files = RecentFiles::stored();
    for (int i = 0; i < files.size(); ++i) {
        const QString path = files.at(i);
        // An & in a file name would otherwise mark a shortcut key.
        const QString name =
                QFileInfo(path).fileName().replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The number is filled in first and the name last, so a file name that itself contains
        // "%1" is not taken for a placeholder.
        QAction *entry = recentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(name));
        entry->setStatusTip(QDir::toNativeSeparators(path));
        // Queued: opening rebuilds this menu, which must not delete the entry while it is
        // still being triggered.
        connect(
                entry, &QAction::triggered, this, [this, path] { openFile(path); },
                Qt::QueuedConnection);
    }
    // An empty list leaves the submenu visible but greyed out.
    recentMenu->setEnabled(!files.isEmpty());
}

void MainWindow::setupDocumentStatus()
{
    documentStatusLabel = new QLabel(this);
    documentStatusLabel->hide();
    // Position 0 puts the label to the left of the version container, which setupStatusBar has
    // already added.
    statusBar()->insertPermanentWidget(0, documentStatusLabel);
}

void MainWindow::showDocumentStatus()
{
    // Counts the items whose type is PageItem::Type and passes over whatever else the scene holds.
    // With no pages the label is hidden, which also covers a zoom before an image is open.
    int pageCount = 0;
    const QList<QGraphicsItem *> items = shownDocument->pageScene()->items();
    for (const QGraphicsItem *item : items)
        pageCount += item->type() == PageItem::Type ? 1 : 0;
    const QList<PreviewItem *> sheets = shownDocument->shownSheets();
    // The first sheet speaks for all of them; with no sheet the value is 0 and is not seen while
    // the label is hidden.
    const int margin = sheets.isEmpty() ? 0 : sheets.first()->margin();
    // Qt puts the page count in place of %n, then arg fills both numbers at once. With 12 pages, a
    // margin of 5 and a zoom factor of 1.256 the label reads "12 页 · 边距 5% · 缩放 126%".
    documentStatusLabel->setText(
            tr("%n 页 · 边距 %1% · 缩放 %2%", nullptr, pageCount)
                    .arg(QString::number(margin),
                         QString::number(qRound(mainView->zoomFactor() * 100))));
    documentStatusLabel->setVisible(pageCount > 0);
}

namespace {

// Taken as a copy whatever the source proposes: a source told "moved" may delete the user's
// file. A source that offers no copy is refused.
void acceptAsCopy(QDropEvent *event)
{
    if (!(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Accepts whatever can be copied, without looking at what is being dragged; dropEvent picks
    // out the usable files.
    acceptAsCopy(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent *event)
{
    // Answered on every move as well, so that the copy action stays the one proposed up to the
    // drop.
    acceptAsCopy(event);
}

namespace {

// The path of a file on this machine, or an empty text. QUrl counts file://server/share/x as
// local and makes it the network path //server/share/x, which Windows would connect to.
QString localFileOf(QUrl url)
{
    if (!url.isLocalFile())
        return QString();
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        url.setHost(QString());
    return url.host().isEmpty() ? url.toLocalFile() : QString();
}

} // namespace

void MainWindow::dropEvent(QDropEvent *event)
{
    acceptAsCopy(event);
    // A source that offers no copy was refused just above, and its data is not read.
    if (!event->isAccepted())
        return;
    // Only local files open; a web address or a network share is ignored.
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (const QString path = localFileOf(url); !path.isEmpty())
            paths.append(path);
    }
    // With no usable path the drop ends here without a message. Sorting gives several files the
    // same joining order as the open dialog does.
    if (!paths.isEmpty())
        loadImages(NaturalOrder::sorted(paths));
}

void MainWindow::paginate()
{
    const WaitCursor waitCursor;
    // Handles the refused case only; for the other, showPaginatedDocument is connected to the
    // document's paginated signal and shows the scroll bars itself.
    if (!shownDocument->paginate()) {
        mainView->showScrollBars();
        leftView->showScrollBars();
    }
}

void MainWindow::showPaginatedDocument()
{
    // Comes before showDocumentStatus, which reads the zoom factor that the fitting sets.
    refitViews();
    // as_const keeps the loop from detaching, and so copying, the list if it is shared.
    for (QAction *action : std::as_const(documentActions))
        action->setEnabled(true);
    mainView->showScrollBars();
    leftView->showScrollBars();
    showDocumentStatus();
}

void MainWindow::onTwoColsClicked()
{
    // Toggles what the document reports, not the check mark, which the click has already changed.
    // showSheetScene then sets the mark from the document.
    shownDocument->setFourUp(!shownDocument->isFourUp());
}

void MainWindow::showSheetScene(QGraphicsScene *scene)
{
    // The layout change brings the scene to show, so the left view follows both a click and an
    // undo step that switches the layout.
    leftView->setScene(scene);
    leftView->update();
    showDocumentOptions();
}

void MainWindow::onPageNumClicked()
{
    // With no sheets there is nothing to number, and the document is not asked.
    if (!shownDocument->sheetScene()->items().isEmpty())
        shownDocument->setPageNumbers(!shownDocument->pageNumbersShown());
    // A click checks the command at once; it shows what the sheets show, also when nothing
    // changed.
    showDocumentOptions();
}

void MainWindow::showDocumentOptions()
{
    // Setting the marks from here emits no triggered signal, so the command slots do not run
    // again.
    twoColsAction->setChecked(shownDocument->isFourUp());
    pageNumAction->setChecked(shownDocument->pageNumbersShown());
}

void MainWindow::undoStep(bool back)
{
    // A step would change the sheets that an export is drawing.
    if (shownDocument->isFrozen())
        return;
    // The stack's own signals update the enabled state of both commands afterwards, so nothing is
    // set here.
    const WaitCursor waitCursor;
    if (back)
        shownDocument->undoStack()->undo();
    else
        shownDocument->undoStack()->redo();
}

void MainWindow::storeMargin(int percent)
{
    // Reached from both margin commands and from the document's marginRestored signal, so the
    // stored percentage follows an undo step as well as a click.
    writeConfigValue(configFilePath(), QStringLiteral("marginsc"), QString::number(percent));
    showDocumentStatus();
}

void MainWindow::showDraggedBreak(double row, double above, double below)
{
    // The rows can be fractional and are rounded one by one: 1200.4 shows as 1200 and 899.6 as
    // 900. The message stays until breakDropped puts the ready text back.
    statusBar()->showMessage(tr("分页线在第 %1 行 · 上页 %2 行 · 下页 %3 行")
                                     .arg(qRound(row))
                                     .arg(qRound(above))
                                     .arg(qRound(below)));
}

void MainWindow::onExtandClicked()
{
    storeMargin(shownDocument->decreaseMargins());
}

void MainWindow::onShrinkClicked()
{
    storeMargin(shownDocument->increaseMargins());
}

void MainWindow::onAutoCutClicked()
{
    shownDocument->snapBreaks();
}

void MainWindow::onSmartBreaksClicked(bool checked)
{
    // Stored first, then applied through setSmartBreaks, which does not write the setting itself.
    writeConfigValue(configFilePath(), QStringLiteral("smartbreaks"),
                     checked ? QStringLiteral("true") : QStringLiteral("false"));
    setSmartBreaks(checked);
}

void MainWindow::setupJoinCommand()
{
    // A setting, like the break rule: it can be chosen before any image is open.
    joinOverlapAction = new QAction(tr("去除重复部分"), this);
    joinOverlapAction->setStatusTip(
            tr("拼接多张截图时，相邻截图重复的内容和固定的标题栏、输入栏只保留一次"));
    joinOverlapAction->setCheckable(true);
    giveMnemonic(joinOverlapAction, QLatin1Char('M'));
    QString stored;
    readConfigValue(configFilePath(), QStringLiteral("joinoverlap"), stored);
    // Read once at the start. The check mark is the live value from then on, and loadImages asks
    // it at each join.
    joinOverlapAction->setChecked(joinOverlapSetting(stored));
    connect(joinOverlapAction, &QAction::triggered, this, &MainWindow::onJoinOverlapClicked);
    editMenu->addAction(joinOverlapAction);
}

void MainWindow::onJoinOverlapClicked(bool checked)
{
    writeConfigValue(configFilePath(), QStringLiteral("joinoverlap"),
                     checked ? QStringLiteral("true") : QStringLiteral("false"));
    // Joins the present images again under the new rule. A single image has no overlap to remove,
    // and with no join the list is empty; in both cases the choice waits for the next join.
    if (joinedFiles.size() > 1)
        loadImages(joinedFiles);
}

void MainWindow::onAutoTrimClicked()
{
    const WaitCursor waitCursor;
    // With no image open nothing happens. The toast appears only when there is an image and
    // trimming reports that it changed nothing.
    if (!shownDocument->pixmap().isNull() && !shownDocument->trimBorders())
        showToast(tr("未检测到可裁剪的空白边"));
}

// ---------------------------------------------------------------------------------------
// Output: PDF export and printing

void MainWindow::onSaveClicked()
{
    const QString settingsFile = configFilePath();
    QString folder;
    readConfigValue(settingsFile, QStringLiteral("savepath"), folder);
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    QFileDialog dialog(this, tr("导出到PDF"), folder, tr("PDF文件(*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without a file type gets ".pdf", before the dialog asks about replacing.
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // Proposes the document's title as the file name in the folder used last; without a title the
    // name is left for the user to type.
    if (!shownDocument->title().isEmpty())
        dialog.selectFile(QDir(folder).filePath(shownDocument->title() + QStringLiteral(".pdf")));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().constFirst();
    // A folder the PDF could not be written to is no place to come back to.
    if (!exportPdf(fileName))
        return;
    // Reached only after a successful export. An empty answer means that the folder is not to be
    // remembered, and the setting stays as it is.
    const QString chosenFolder = PdfExporter::folderToRemember(fileName);
    if (!chosenFolder.isEmpty())
        writeConfigValue(settingsFile, QStringLiteral("savepath"), chosenFolder);
}

namespace {

/** Why an export failed, as the failure toast's second line says it. */
QString exportFailureText(const ExportResult &result)
{
    // Asked through MainWindow::tr, so the texts belong to the window's translations although this
    // is a free function. Failures without a text of their own leave the switch for the general
    // write error at the end, which adds the detail.
    switch (result.failure()) {
    case ExportResult::Failure::NotRegularFile:
        return MainWindow::tr("目标不是普通文件（设备、管道或套接字）");
    case ExportResult::Failure::Folder:
        return MainWindow::tr("已有同名文件夹");
    case ExportResult::Failure::DanglingLink:
        return MainWindow::tr("目标是指向不存在文件的链接: %1").arg(result.detail());
    case ExportResult::Failure::MissingFolder:
        return MainWindow::tr("文件夹不存在");
    case ExportResult::Failure::CannotCreate:
        return MainWindow::tr("无法在该文件夹中创建文件: %1").arg(result.detail());
    case ExportResult::Failure::DiskFull:
        return MainWindow::tr("磁盘已满");
    case ExportResult::Failure::None:
    case ExportResult::Failure::Stopped:
    case ExportResult::Failure::NothingToWrite:
    case ExportResult::Failure::WriteFailed:
        break;
    }
    return MainWindow::tr("写入失败: %1").arg(result.detail());
}

} // namespace

ExportResult MainWindow::exportPdf(const QString &path)
{
    // No value means that the user declined to export without the missing language data, and it is
    // reported as a stopped job so that callers stay quiet. An empty text is different: the export
    // goes ahead without a text layer.
    const std::optional<QString> textLanguages = textLayerLanguages();
    if (!textLanguages)
        return ExportResult(ExportResult::Failure::Stopped);
    ExportJob job(shownDocument, path);
    job.setTextLanguages(*textLanguages);
    JobProgress progress(this, tr("正在导出PDF…"), tr("取消"));
    // Both go with this call: steps still queued for the dialog die with it.
    connect(&job, &ExportJob::progressed, &progress, &JobProgress::advance);
    connect(&progress, &JobProgress::cancelled, &job, &ExportJob::cancel);
    // The window goes on painting, resizing and answering the dialog while the job runs.
    QEventLoop running;
    // Connected before the job starts, so that the end of even a very short job reaches the loop.
    connect(&job, &ExportJob::finished, &running, &QEventLoop::quit);
    job.start();
    running.exec();
    // The loop ends early only when the program quits: the job stops where it is, and its
    // result says how far it came.
    if (job.isRunning()) {
        // Cancelling only asks the job to stop; waiting makes sure it has stopped before its
        // result is read and before the job and the dialog go out of scope.
        job.cancel();
        job.wait();
    }
    const ExportResult result = job.result();
    // Cancelling ends the export as cancelling its dialog would: nothing written, no message.
    if (result.failure() == ExportResult::Failure::Stopped)
        return result;
    // A result converts to true on success. Having nothing to write gets the one-line message,
    // while other failures add a second line with the reason.
    if (result)
        showToast(tr("导出成功：%1").arg(path));
    else if (result.failure() == ExportResult::Failure::NothingToWrite)
        showToast(tr("导出PDF失败: %1").arg(path));
    else
        showExportFailure(path, result);
    return result;
}

void MainWindow::showExportFailure(const QString &path, const ExportResult &result)
{
    // Used by the PDF export and by printing to a file, so both report a failed file in the same
    // two lines.
    showToast(tr("导出PDF失败: %1").arg(path) + QLatin1Char('\n') + exportFailureText(result));
}

// ---------------------------------------------------------------------------------------
// Searchable text

void MainWindow::addTextLayerCommand(QMenu *menu)
{
    // A setting, as smart breaks are: it can be chosen before an image is open.
    textLayerAction = new QAction(tr("可搜索文字"), this);
    textLayerAction->setStatusTip(tr("在PDF中加入可搜索、可复制的文字层"));
    textLayerAction->setCheckable(true);
    giveMnemonic(textLayerAction, QLatin1Char('S'));
    QString stored;
    readConfigValue(configFilePath(), QStringLiteral("ocr"), stored);
    textLayerAction->setChecked(ocrSetting(stored));
    connect(textLayerAction, &QAction::triggered, this, &MainWindow::onTextLayerClicked);
    menu->addSeparator();
    menu->addAction(textLayerAction);
}

void MainWindow::onTextLayerClicked(bool checked)
{
    // Stores the choice and nothing more; textLayerLanguages reads the check mark when the next
    // export starts.
    writeConfigValue(configFilePath(), QStringLiteral("ocr"),
                     checked ? QStringLiteral("true") : QStringLiteral("false"));
}

// Three answers: an empty text exports without a text layer, a list of languages exports with one,
// and no value cancels the export.
std::optional<QString> MainWindow::textLayerLanguages()
{
    if (!textLayerAction->isChecked())
        return QString();
    QString stored;
    readConfigValue(configFilePath(), QStringLiteral("ocrlang"), stored);
    const QString languages = ocrLanguagesSetting(stored);
    // Looked up at each export rather than at the start, so language data installed while the
    // program runs is found.
    const QStringList missing = OcrEngine::missingLanguages(languages);
    if (missing.isEmpty())
        return languages;
    const QMessageBox::StandardButton answer = QMessageBox::question(
            this, tr("可搜索文字"),
            tr("文字识别缺少语言数据：%1。请安装软件包 %2。\n\n是否导出不含可搜索文字的PDF？")
                    .arg(missing.join(QStringLiteral(", ")),
                         OcrEngine::packagesFor(missing).join(QStringLiteral(" "))));
    // Yes goes on without searchable text. Any other answer, closing the box included, gives up
    // the export and says so in the status bar for five seconds.
    if (answer == QMessageBox::Yes)
        return QString();
    statusBar()->showMessage(tr("未导出：缺少文字识别的语言数据"), 5000);
    return std::nullopt;
}

void MainWindow::onPrintClicked()
{
    QPrinter printer(QPrinter::ScreenResolution);
    // The job is listed in the printer's queue under the name its PDF would have.
    printer.setDocName(shownDocument->title());
    // The dialog offers the paper the sheets are laid out for; on any other paper the user
    // picks there, each sheet is fitted to the page.
    printer.setPageSize(shownDocument->paper().pageSize());
    // Set before the dialog is made, so that the user sees these values as the starting choice and
    // can still change them.
    printer.setPageOrientation(QPageLayout::Portrait);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(tr("打印"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Printed to a file, the job replaces a file already there only once it is complete.
    PrintToFile file(printer);
    // Made and checked after the dialog, where the user decides whether the job goes to a file and
    // to which one, and before the painter begins writing.
    if (!file.check()) {
        showExportFailure(printer.outputFileName(), file.check());
        return;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        showToast(tr("无法开始打印"));
        return;
    }
    JobProgress job(this, tr("正在打印…"), tr("取消"));
    // The progress callback hands the result of advance back to the printing code and is called
    // while sheets are drawn, so job has to outlive this call.
    printSheets(painter, printer,
                [&job](int drawn, int total) { return job.advance(drawn, total); });
    // A cancelled job is abandoned instead of ended in the normal way, and commit is not reached.
    // Like a cancelled export, it shows no message.
    if (job.wasCancelled()) {
        SheetPrinter::abandon(painter, printer);
        return;
    }
    // The output is complete only once the painter has ended, so this must come before commit.
    painter.end();
    if (const ExportResult written = file.commit(); !written)
        showExportFailure(file.target(), written);
}

void MainWindow::printSheets(QPainter &painter, QPrinter &printer,
                             const SheetPrinter::Progress &progress, const BandDrawer &bands)
{
    // Prints the scene of the layout in use, single or four-up, so paper and preview show the same
    // arrangement.
    SheetPrinter(shownDocument->sheetScene()).print(painter, printer, progress, bands);
}

// ---------------------------------------------------------------------------------------
// About

void MainWindow::showAboutDialog()
{
    AboutDialog dialog(this);
    // Handed over at each opening, so a language set after the window was built is used here.
    dialog.setLanguage(language);
    // The window's position includes its frame; the sizes are client sizes.
    dialog.move(x() + (width() - dialog.width()) / 2, y() + (height() - dialog.height()) / 2);
    dialog.exec();
}

// ---------------------------------------------------------------------------------------
// Updates

void MainWindow::onVersionInfoReceived(const QString &latestVersion, bool hasUpdate,
                                       const QString &updateUrl, const QString &updateLog,
                                       const QString &checksumMD5, const QString &updateSize)
{
    // The parameters hasUpdate, latestVersion and others hide members of the same name, so the
    // members are written through this->. Leaving it out would assign a parameter to itself or
    // change a local copy.
    if (!hasUpdate) {
        UpdateIndicator::showUpToDate(updateStatusLabel, updateButton);
        statusBar()->showMessage(tr("当前已是最新版本"), 3000);
        this->hasUpdate = false;
        return;
    }
    UpdateIndicator::showOffer(updateStatusLabel, updateButton, latestVersion);
    statusBar()->showMessage(tr("发现新版本 v%1 可用，点击右侧按钮下载").arg(latestVersion), 5000);

    this->latestVersion = latestVersion;
    // An offer without an address of its own gets one built from the configured host and the
    // version number.
    this->updateUrl = !updateUrl.isEmpty()
            ? updateUrl
            : DownloadAddress::fallbackUrl(DownloadAddress::configuredReleaseHost(), latestVersion);
    this->updateLog = updateLog;
    this->checksumMD5 = checksumMD5;
    this->updateSize = updateSize;
    // Makes showVersion leave the indicator alone and lets showUpdateDialog open the download
    // dialog.
    this->hasUpdate = true;
}

void MainWindow::showUpdateDialog()
{
    if (!hasUpdate) {
        QMessageBox::information(this, tr("检查更新"), tr("当前已是最新版本"), QMessageBox::Ok);
        return;
    }
    // The member is set only while the dialog is in use. The download slots test it for null,
    // since a transfer can outlast the dialog.
    downloadDialog = new DownloadUpdateDialog(
            {latestVersion, updateLog, updateSize, checksumMD5, checksumSHA256}, this);
    connect(downloadDialog, &DownloadUpdateDialog::requestStartDownload, this,
            &MainWindow::startDownload);
    connect(downloadDialog, &DownloadUpdateDialog::requestPauseDownload, this,
            &MainWindow::pauseDownload);
    // Centred over the window: with x = 100, a width of 1200 and a dialog 400 wide, it lands at x
    // = 500.
    downloadDialog->move(x() + (width() - downloadDialog->width()) / 2,
                         y() + (height() - downloadDialog->height()) / 2);
    // The whole download runs inside this modal loop; a transfer still running when the
    // dialog closes goes on and saves the file silently.
    downloadDialog->exec();
    // Deletion waits for the event loop, so the dialog is not destroyed while a call of its own
    // may still be under way. The member is cleared at once, and later progress finds no dialog.
    downloadDialog->deleteLater();
    downloadDialog = nullptr;
}

void MainWindow::startDownload()
{
    // Tolerant parsing accepts an address with small irregularities, such as a space, and encodes
    // it. What comes out must still pass as a web address, or the dialog shows the error and no
    // transfer starts.
    const QUrl url(updateUrl, QUrl::TolerantMode);
    if (!DownloadAddress::isWebAddress(url)) {
        if (downloadDialog)
            downloadDialog->onDownloadError(tr("下载地址无效"));
        return;
    }
    // The file name depends on the address and the version. Both checksums and the size go along
    // with the request, so they have to be set before the download is started.
    installerDownload->start(url,
                             DownloadAddress::downloadFolder() + QLatin1Char('/')
                                     + DownloadAddress::savedFileName(url, latestVersion),
                             checksumMD5, checksumSHA256, installerSize);
}

void MainWindow::setInstallerSize(qint64 bytes)
{
    // Arrives separately from onVersionInfoReceived and is read when the download starts.
    installerSize = bytes;
}

void MainWindow::setInstallerSha256(const QString &sha256)
{
    // Read twice: when the update dialog is made and again when the download starts. It therefore
    // has to be set before the dialog opens.
    checksumSHA256 = sha256;
}

void MainWindow::pauseDownload()
{
    installerDownload->togglePause();
}

void MainWindow::onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    if (!downloadDialog)
        return;
    // A total of 0 or less, as when the size is unknown, gives 0 instead of dividing by it.
    // Multiplying first keeps the integer division useful: 5242880 of 20971520 bytes give 25. The
    // result is rounded down, so 999 of 1000 still shows 99.
    const qint64 percent = bytesTotal > 0 ? bytesReceived * 100 / bytesTotal : 0;
    downloadDialog->onDownloadProgress(static_cast<int>(percent), bytesReceived, bytesTotal);
}

void MainWindow::onDownloadFinished(const QString &filePath, const InstallerDigests &digests)
{
    // With the dialog closed there is nobody to tell, and the finished file stays where it was
    // saved.
    if (downloadDialog)
        downloadDialog->onDownloadFinished(filePath, digests);
}

void MainWindow::onDownloadError(const QString &error)
{
    // An error after the dialog has closed is dropped in the same way, without a message in the
    // window.
    if (downloadDialog)
        downloadDialog->onDownloadError(error);
}

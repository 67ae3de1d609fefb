#include "mainwindow/mainwindow.h"

#include "app/buildconfig.h"
#include "app/config.h"
#include "document/document.h"
#include "document/imageloader.h"
#include "mainwindow/toolbaricons.h"
#include "output/ocrengine.h"
#include "output/pdfbandprinter.h"
#include "output/pdfexporter.h"
#include "output/sheetprinter.h"
#include "output/textlayerwriter.h"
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
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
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
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

namespace {

const QColor sceneBackground(150, 150, 150);

// Window state has a store of its own, under names that differ from the application-wide
// organisation name.
const QString windowSettingsOrganization = QStringLiteral("Pagivo");
const QString windowSettingsApplication = QStringLiteral("Settings");

} // namespace

MainWindow::MainWindow()
{
    setupActions();
    setupMenus();

    mainView = new MainView;
    leftView = new LeftView;
    for (QGraphicsView *view :
         {static_cast<QGraphicsView *>(mainView), static_cast<QGraphicsView *>(leftView)}) {
        view->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                             | QPainter::SmoothPixmapTransform);
        view->setAcceptDrops(true);
    }
    setAcceptDrops(true);

    shownDocument = new Document(this);
    // The margin comes from user.ini at every pagination, so a hand edit applies to the next.
    shownDocument->setMarginSource(storedMarginPercent);
    for (QGraphicsScene *scene :
         {shownDocument->pageScene(), shownDocument->singleScene(), shownDocument->quadScene()})
        scene->setBackgroundBrush(sceneBackground);
    mainView->setScene(shownDocument->pageScene());
    leftView->setScene(shownDocument->sheetScene());
    connect(shownDocument, &Document::paginated, this, &MainWindow::showPaginatedDocument);
    connect(shownDocument, &Document::layoutChanged, this, &MainWindow::showSheetScene);

    setWindowTitle(tr("澜栩长图阅读器"));

    splitter = new CustomSplitter;
    splitter->addWidget(leftView);
    splitter->addWidget(mainView);
    splitter->setSizes({50000, 50000});
    setCentralWidget(splitter);

    setupToolbar();
    setupStatusBar();
    loadWindowLayout();

    const QSize pageSize = mainView->viewport()->size();
    shownDocument->pageScene()->setSceneRect(0, 0, pageSize.width(), pageSize.height());
    const QSize sheetSize = leftView->viewport()->size();
    shownDocument->singleScene()->setSceneRect(0, 0, sheetSize.width(), sheetSize.height());
    shownDocument->quadScene()->setSceneRect(0, 0, sheetSize.width(), sheetSize.height());

    setUnifiedTitleAndToolBarOnMac(true);
    popup = new PopUp(this);

    const int iconSize = ToolbarIcons::toolbarIconSize(ScreenScale::primary());
    mainToolbar->setIconSize(QSize(iconSize, iconSize));
    mainToolbar->setStyleSheet(
            QStringLiteral("QToolButton { padding: 0px; min-width: 44px; min-height: 44px; } "));

    shownDocument->setAutoPage(true);
    downloadManager = new QNetworkAccessManager(this);
    installerDownload = new InstallerDownload(downloadManager, this);
    connect(installerDownload, &InstallerDownload::progress, this, &MainWindow::onDownloadProgress);
    connect(installerDownload, &InstallerDownload::finished, this, &MainWindow::onDownloadFinished);
    connect(installerDownload, &InstallerDownload::failed, this, &MainWindow::onDownloadError);

    QTimer::singleShot(1000, this, [this] { showVersion(); });
}

MainWindow::~MainWindow() = default;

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
    smartBreaksAction->setChecked(on);
    const WaitCursor waitCursor;
    shownDocument->setSmartBreaks(on);
}

void MainWindow::setupActions()
{
    // One row per command: member, icon, text, shortcut, status tip, slot, needs a document.
    struct Command
    {
        QAction *&action;
        QIcon icon;
        QString text;
        QString shortcut;
        QString tip;
        void (MainWindow::*slot)();
        bool needsDocument;
    };
    const Command commands[] = {
            {extandAction, ToolbarIcons::decreaseMarginsIcon(), tr("减少边距"), QString(),
             tr("放大图片减少打印边距"), &MainWindow::onExtandClicked, true},
            {shrinkAction, ToolbarIcons::increaseMarginsIcon(), tr("增加边距"), QString(),
             tr("缩小图片增加打印边距"), &MainWindow::onShrinkClicked, true},
            {zoominAction, ToolbarIcons::zoomInIcon(), tr("放大"), QString(),
             tr("放大画布显示更多细节"), &MainWindow::onZoominClicked, true},
            {zoomoutAction, ToolbarIcons::zoomOutIcon(), tr("缩小"), QString(),
             tr("缩小画布显示更多图片"), &MainWindow::onZoomoutClicked, true},
            {openAction, ToolbarIcons::openIcon(), tr("打开文件"), tr("Ctrl+O"),
             tr("打开需要处理的长图片文件"), &MainWindow::onOpenClicked, false},
            {saveAction, ToolbarIcons::exportPdfIcon(), tr("导出为PDF"), tr("Ctrl+S"),
             tr("导出到PDF文件"), &MainWindow::onSaveClicked, true},
            {printAction, ToolbarIcons::printIcon(), tr("打印"), tr("Ctrl+P"), tr("输出到打印机"),
             &MainWindow::onPrintClicked, true},
            {exitAction, QIcon(), tr("退出"), tr("Ctrl+X"), tr("关闭窗口退出应用程序"),
             &MainWindow::onExitClicked, false},
            {twoColsAction, ToolbarIcons::twoColumnsIcon(), tr("双排"), QString(),
             tr("页面单/双排输出切换"), &MainWindow::onTwoColsClicked, true},
            {pageNumAction, ToolbarIcons::pageNumberIcon(), tr("页码"), QString(),
             tr("页码显示输出切换"), &MainWindow::onPageNumClicked, true},
            {autoTrimAction, ToolbarIcons::autoTrimIcon(), tr("自动切边"), QString(),
             tr("去除原图四周空白并重新处理"), &MainWindow::onAutoTrimClicked, true},
    };
    for (const Command &command : commands) {
        command.action = new QAction(command.icon, command.text, this);
        if (!command.shortcut.isEmpty())
            command.action->setShortcut(QKeySequence(command.shortcut));
        command.action->setStatusTip(command.tip);
        command.action->setEnabled(!command.needsDocument);
        connect(command.action, &QAction::triggered, this, command.slot);
    }
    // A setting rather than a document command: it can be chosen before an image is open.
    smartBreaksAction = new QAction(tr("智能分页"), this);
    smartBreaksAction->setStatusTip(tr("在深色背景、彩色气泡和浅色画面中也把分页放在空隙处"));
    smartBreaksAction->setCheckable(true);
    connect(smartBreaksAction, &QAction::triggered, this, &MainWindow::onSmartBreaksClicked);
    documentActions = {saveAction,    printAction,   extandAction,  shrinkAction,  zoominAction,
                       zoomoutAction, twoColsAction, pageNumAction, autoTrimAction};
}

void MainWindow::setupMenus()
{
    fileMenu = menuBar()->addMenu(tr("文件"));
    fileMenu->addActions({openAction, saveAction, printAction});
    fileMenu->addSeparator();
    fileMenu->addAction(exitAction);
    addTextLayerCommand(fileMenu);

    editMenu = menuBar()->addMenu(tr("编辑"));
    editMenu->addActions({twoColsAction, pageNumAction});
    editMenu->addSeparator();
    editMenu->addActions({extandAction, shrinkAction});
    editMenu->addSeparator();
    editMenu->addActions({zoominAction, zoomoutAction});
    editMenu->addSeparator();
    editMenu->addAction(autoTrimAction);
    editMenu->addSeparator();
    editMenu->addAction(smartBreaksAction);

    helpMenu = menuBar()->addMenu(tr("帮助"));
    QAction *aboutAction = helpMenu->addAction(ToolbarIcons::guideIcon(), tr("关于"));
    connect(aboutAction, &QAction::triggered, this, &MainWindow::showAboutDialog);
}

void MainWindow::setupToolbar()
{
    mainToolbar = addToolBar(tr("main"));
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
    statusBar()->addPermanentWidget(container, 0);
    hasUpdate = false;
}

void MainWindow::showVersion()
{
    // A release announced within the first second keeps its indicator.
    if (hasUpdate)
        return;
    updateStatusLabel->setText(tr("v%1").arg(QString::fromLatin1(appVersion)));
    updateStatusLabel->setStyleSheet(QStringLiteral("QLabel { color: #666; font-size: 11px; }"));
    updateStatusLabel->show();
}

void MainWindow::showToast(const QString &text)
{
    popup->setPopupText(text);
    popup->show();
}

// ---------------------------------------------------------------------------------------
// Window state

void MainWindow::saveWindowState()
{
    QSettings settings(windowSettingsOrganization, windowSettingsApplication);
    settings.setValue(QStringLiteral("windowGeometry"), saveGeometry());
    settings.setValue(QStringLiteral("windowState"), saveState(0));
}

bool MainWindow::restoreWindowState()
{
    const QSettings settings(windowSettingsOrganization, windowSettingsApplication);
    const QByteArray geometry = settings.value(QStringLiteral("windowGeometry")).toByteArray();
    const QByteArray state = settings.value(QStringLiteral("windowState")).toByteArray();
    if (geometry.isEmpty())
        return false;
    restoreGeometry(geometry);
    restoreState(state, 0);
    if (!isGeometryOnScreen(this->geometry()))
        setGeometry(defaultWindowGeometry());
    return true;
}

void MainWindow::saveSplitterState()
{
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
    const int half = width() / 2;
    splitter->setSizes({half, half});
}

void MainWindow::loadWindowLayout()
{
    if (!restoreWindowState())
        setGeometry(defaultWindowGeometry());
    restoreSplitterState();
}

bool MainWindow::isGeometryOnScreen(const QRect &rect)
{
    if (rect.width() < 400 || rect.height() < 300)
        return false;
    const QPoint centre((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2);
    const QScreen *screen = QGuiApplication::screenAt(centre);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return true;
    return screen->availableGeometry().intersects(rect);
}

QRect MainWindow::defaultWindowGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QRect(0, 0, 800, 600);
    const QRect area = screen->availableGeometry();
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
    close();
}

// ---------------------------------------------------------------------------------------
// Views and zoom

void MainWindow::refitViews()
{
    mainView->fitToWidth(mainView->viewport()->width());
    leftView->fitToWidth(leftView->viewport()->width());
}

void MainWindow::onZoominClicked()
{
    if (0.9 > mainView->zoomFactor()) {
        mainView->setZoomFactor(mainView->zoomFactor() + 0.05);
        mainView->fitToWidth(mainView->viewport()->width());
    }
}

void MainWindow::onZoomoutClicked()
{
    if (mainView->zoomFactor() > 0.45) {
        mainView->setZoomFactor(mainView->zoomFactor() - 0.05);
        mainView->fitToWidth(mainView->viewport()->width());
    }
}

// ---------------------------------------------------------------------------------------
// Document: loading, pagination, sheet options, snapping and trimming

void MainWindow::onOpenClicked()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    QString folder;
    readConfigValue(configFilePath(), QStringLiteral("imagedir"), folder);
    if (folder.isEmpty())
        folder = appDir;

    const QString name = QFileDialog::getOpenFileName(this, tr("打开图像或PDF文件"), folder,
                                                      tr("文件(*.pdf *.jpg *.png *.jpeg)"));
    if (!name.isEmpty())
        openFile(name);
}

void MainWindow::openFile(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash > 0)
        writeConfigValue(configFilePath(), QStringLiteral("imagedir"), path.left(slash));
    loadImage(path);
}

void MainWindow::loadImage(const QString &path)
{
    const WaitCursor waitCursor;
    if (!shownDocument->setImage(ImageLoader::load(path), Document::titleOf(path)))
        showToast(tr("不支持的图片格式或文件已损坏"));
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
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
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    // Only a local file opens; a web address or a network share is ignored.
    const QString path = localFileOf(urls.first());
    if (!path.isEmpty())
        loadImage(path);
}

void MainWindow::paginate()
{
    const WaitCursor waitCursor;
    if (!shownDocument->paginate()) {
        mainView->showScrollBars();
        leftView->showScrollBars();
    }
}

void MainWindow::showPaginatedDocument()
{
    refitViews();
    for (QAction *action : std::as_const(documentActions))
        action->setEnabled(true);
    mainView->showScrollBars();
    leftView->showScrollBars();
}

void MainWindow::onTwoColsClicked()
{
    shownDocument->setFourUp(!shownDocument->isFourUp());
}

void MainWindow::showSheetScene(QGraphicsScene *scene)
{
    leftView->setScene(scene);
    leftView->update();
}

void MainWindow::onPageNumClicked()
{
    if (shownDocument->sheetScene()->items().isEmpty())
        return;
    shownDocument->setPageNumbers(!shownDocument->pageNumbersShown());
}

void MainWindow::onExtandClicked()
{
    writeConfigValue(configFilePath(), QStringLiteral("marginsc"),
                     QString::number(shownDocument->decreaseMargins()));
}

void MainWindow::onShrinkClicked()
{
    writeConfigValue(configFilePath(), QStringLiteral("marginsc"),
                     QString::number(shownDocument->increaseMargins()));
}

void MainWindow::onAutoCutClicked()
{
    shownDocument->snapBreaks();
}

void MainWindow::onSmartBreaksClicked(bool checked)
{
    writeConfigValue(configFilePath(), QStringLiteral("smartbreaks"),
                     checked ? QStringLiteral("true") : QStringLiteral("false"));
    setSmartBreaks(checked);
}

void MainWindow::onAutoTrimClicked()
{
    const WaitCursor waitCursor;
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
    const QString fileName =
            QFileDialog::getSaveFileName(this, tr("导出到PDF"), folder, tr("PDF文件(*.pdf)"));
    if (fileName.isEmpty())
        return;
    const QString chosenFolder = PdfExporter::folderToRemember(fileName);
    if (!chosenFolder.isEmpty())
        writeConfigValue(settingsFile, QStringLiteral("savepath"), chosenFolder);
    exportPdf(fileName);
}

namespace {

/** Why an export failed, as the failure toast's second line says it. */
QString exportFailureText(const ExportResult &result)
{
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
    // Without a document the printer would still write one blank page.
    if (shownDocument->sheetScene()->items().isEmpty()) {
        showToast(tr("导出PDF失败: %1").arg(path));
        return ExportResult(ExportResult::Failure::NothingToWrite);
    }
    const std::optional<QString> textLanguages = textLayerLanguages();
    if (!textLanguages)
        return ExportResult(ExportResult::Failure::Stopped);
    JobProgress job(this, tr("正在导出PDF…"), tr("取消"));
    PdfExporter exporter(
            [this, &job](QPainter &painter, PdfBandPrinter &printer) {
                printSheets(
                        painter, printer,
                        [&job](int drawn, int total) { return job.advance(drawn, total); },
                        EncodedBandDrawer(&printer));
                return !job.wasCancelled();
            },
            shownDocument->title());
    if (!textLanguages->isEmpty())
        exporter.setTextLayers(std::make_shared<TextLayerWriter>(
                TextRecognizer(*textLanguages),
                [&job](int done, int total) { return job.advance(done, total); }));
    const ExportResult result = exporter.write(path);
    // Cancelling ends the export as cancelling its dialog would: nothing written, no message.
    if (result.failure() == ExportResult::Failure::Stopped)
        return result;
    showToast(result ? tr("处理结果已输出至文件") + path
                     : tr("导出PDF失败: %1").arg(path) + QLatin1Char('\n')
                              + exportFailureText(result));
    return result;
}

// ---------------------------------------------------------------------------------------
// Searchable text

void MainWindow::addTextLayerCommand(QMenu *menu)
{
    // A setting, as smart breaks are: it can be chosen before an image is open.
    textLayerAction = new QAction(tr("可搜索文字"), this);
    textLayerAction->setStatusTip(tr("在PDF中加入可搜索、可复制的文字层"));
    textLayerAction->setCheckable(true);
    QString stored;
    readConfigValue(configFilePath(), QStringLiteral("ocr"), stored);
    textLayerAction->setChecked(ocrSetting(stored));
    connect(textLayerAction, &QAction::triggered, this, &MainWindow::onTextLayerClicked);
    menu->addSeparator();
    menu->addAction(textLayerAction);
}

void MainWindow::onTextLayerClicked(bool checked)
{
    writeConfigValue(configFilePath(), QStringLiteral("ocr"),
                     checked ? QStringLiteral("true") : QStringLiteral("false"));
}

std::optional<QString> MainWindow::textLayerLanguages()
{
    if (!textLayerAction->isChecked())
        return QString();
    QString stored;
    readConfigValue(configFilePath(), QStringLiteral("ocrlang"), stored);
    const QString languages = ocrLanguagesSetting(stored);
    const QStringList missing = OcrEngine::missingLanguages(languages);
    if (missing.isEmpty())
        return languages;
    const QMessageBox::StandardButton answer = QMessageBox::question(
            this, tr("可搜索文字"),
            tr("文字识别缺少语言数据：%1。请安装软件包 %2。\n\n是否导出不含可搜索文字的PDF？")
                    .arg(missing.join(QStringLiteral(", ")),
                         OcrEngine::packagesFor(missing).join(QStringLiteral(" "))));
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
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(tr("打印"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        showToast(tr("无法开始打印"));
        return;
    }
    JobProgress job(this, tr("正在打印…"), tr("取消"));
    printSheets(painter, printer,
                [&job](int drawn, int total) { return job.advance(drawn, total); });
    if (job.wasCancelled())
        SheetPrinter::abandon(painter, printer);
    else
        painter.end();
}

void MainWindow::printSheets(QPainter &painter, QPrinter &printer,
                             const SheetPrinter::Progress &progress, const BandDrawer &bands)
{
    SheetPrinter(shownDocument->sheetScene()).print(painter, printer, progress, bands);
}

// ---------------------------------------------------------------------------------------
// About

void MainWindow::showAboutDialog()
{
    AboutDialog dialog(this);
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
    if (!hasUpdate) {
        UpdateIndicator::showUpToDate(updateStatusLabel, updateButton);
        statusBar()->showMessage(tr("当前已是最新版本"), 3000);
        this->hasUpdate = false;
        return;
    }
    UpdateIndicator::showOffer(updateStatusLabel, updateButton, latestVersion);
    statusBar()->showMessage(tr("发现新版本 v%1 可用，点击右侧按钮下载").arg(latestVersion), 5000);

    this->latestVersion = latestVersion;
    this->updateUrl = !updateUrl.isEmpty()
            ? updateUrl
            : DownloadAddress::fallbackUrl(DownloadAddress::configuredReleaseHost(), latestVersion);
    this->updateLog = updateLog;
    this->checksumMD5 = checksumMD5;
    this->updateSize = updateSize;
    this->hasUpdate = true;
}

void MainWindow::showUpdateDialog()
{
    if (!hasUpdate) {
        QMessageBox::information(this, tr("检查更新"), tr("当前已是最新版本"), QMessageBox::Ok);
        return;
    }
    downloadDialog =
            new DownloadUpdateDialog({latestVersion, updateLog, updateSize, checksumMD5}, this);
    connect(downloadDialog, &DownloadUpdateDialog::requestStartDownload, this,
            &MainWindow::startDownload);
    connect(downloadDialog, &DownloadUpdateDialog::requestPauseDownload, this,
            &MainWindow::pauseDownload);
    downloadDialog->move(x() + (width() - downloadDialog->width()) / 2,
                         y() + (height() - downloadDialog->height()) / 2);
    // The whole download runs inside this modal loop; a transfer still running when the
    // dialog closes goes on and saves the file silently.
    downloadDialog->exec();
    downloadDialog->deleteLater();
    downloadDialog = nullptr;
}

void MainWindow::startDownload()
{
    const QUrl url(updateUrl, QUrl::TolerantMode);
    if (!DownloadAddress::isWebAddress(url)) {
        if (downloadDialog)
            downloadDialog->onDownloadError(tr("下载地址无效"));
        return;
    }
    installerDownload->start(url,
                             QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)
                                     + QLatin1Char('/')
                                     + DownloadAddress::savedFileName(url, latestVersion),
                             checksumMD5, installerSize);
}

void MainWindow::setInstallerSize(qint64 bytes)
{
    installerSize = bytes;
}

void MainWindow::pauseDownload()
{
    installerDownload->togglePause();
}

void MainWindow::onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    if (!downloadDialog)
        return;
    const qint64 percent = bytesTotal > 0 ? bytesReceived * 100 / bytesTotal : 0;
    downloadDialog->onDownloadProgress(static_cast<int>(percent), bytesReceived, bytesTotal);
}

void MainWindow::onDownloadFinished(const QString &filePath, const QString &md5)
{
    if (downloadDialog)
        downloadDialog->onDownloadFinished(filePath, md5);
}

void MainWindow::onDownloadError(const QString &error)
{
    if (downloadDialog)
        downloadDialog->onDownloadError(error);
}

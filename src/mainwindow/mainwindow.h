#pragma once

#include "document/paper.h"
#include "document/imagejoiner.h"
#include "output/exportresult.h"
#include "output/sheetprinter.h"

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <optional>

class CustomSplitter;
class Document;
class DownloadUpdateDialog;
class InstallerDigests;
class InstallerDownload;
class LeftView;
class MainView;
class PopUp;
class QAction;
class QGraphicsScene;
class QLabel;
class QMenu;
class QNetworkAccessManager;
class QPainter;
class QPrinter;
class QPushButton;
class QToolBar;

/**
 * The program's only top-level window and the owner of the document: the loaded image, the
 * scene of page segments, the two scenes of output sheets, the two views in a splitter and
 * every user command.
 */
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow();
    ~MainWindow() override;

    void setLanguage(const QString &code);
    void setAutoPage(bool on);
    /**
     * Chooses the smart break rule (\a on) or the light-row rule for break snapping and checks
     * the command to match. A shown document is paginated again with the chosen rule while
     * snapping is on; user.ini is not written.
     */
    void setSmartBreaks(bool on);
    /**
     * Lays the document out for \a paper and checks its entry in the Paper menu. A shown
     * document is paginated again; user.ini is not written.
     */
    void setPaper(const Paper &paper);

    /** The document shown: its image, pages, sheets and their options. */
    Document *document() const { return shownDocument; }

    /** Opens \a path as the open command does: remembers its folder in imagedir, then loads. */
    void openFile(const QString &path);
    /** Opens \a paths as one document as the open command does, remembering the first's folder. */
    void openFiles(const QStringList &paths);
    /** Reads the image at \a path and paginates it, or shows the refusal toast. */
    void loadImage(const QString &path);
    /**
     * Opens the images at \a paths, in this order, as one document, or shows a toast naming
     * the first file refused and keeps the document shown. One path loads as loadImage does.
     */
    void loadImages(const QStringList &paths);
    void paginate();
    void refitViews();

    /**
     * Writes the sheets of the shown layout to the PDF file \a path and shows the toast that
     * says how it went. An existing file at \a path survives a failed export, whose result
     * says why. Without a document (nothing paginated yet) nothing is written.
     */
    ExportResult exportPdf(const QString &path);

    /**
     * Draws every sheet of the shown layout in \a printer's page range, one per page, telling
     * \a progress after each sheet; it may stop the job. The bands go through \a bands.
     */
    void printSheets(QPainter &painter, QPrinter &printer,
                     const SheetPrinter::Progress &progress = SheetPrinter::Progress(),
                     const BandDrawer &bands = EncodedBandDrawer());

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

public slots:
    void onOpenClicked();
    void onPrintClicked();
    void onExtandClicked();
    void onSaveClicked();
    void onShrinkClicked();
    void onZoominClicked();
    void onZoomoutClicked();
    void onExitClicked();
    void onAutoCutClicked();
    void onAutoTrimClicked();
    void onTwoColsClicked();
    void onPageNumClicked();
    void onSmartBreaksClicked(bool checked);
    void onJoinOverlapClicked(bool checked);
    void onTextLayerClicked(bool checked);

    void onVersionInfoReceived(const QString &latestVersion, bool hasUpdate,
                               const QString &updateUrl = QString(),
                               const QString &updateLog = QString(),
                               const QString &checksumMD5 = QString(),
                               const QString &updateSize = QString());
    void showUpdateDialog();
    void startDownload();
    /** The installer's size in bytes as the release gives it, 0 when it gives none: a
        download is never let grow past it. */
    void setInstallerSize(qint64 bytes);
    /** The installer's SHA-256 (hexadecimal) as the release gives it, empty when it gives
        none: checked before the MD5. */
    void setInstallerSha256(const QString &sha256);

private slots:
    void onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void onDownloadFinished(const QString &filePath, const InstallerDigests &digests);
    void onDownloadError(const QString &error);
    void pauseDownload();

private:
    void setupActions();
    void setupMenus();
    void setupPaperMenu();
    /** The Paper menu's entry for \a paper: its name and size. */
    static QString paperName(const Paper &paper);
    void setupToolbar();
    void setupStatusBar();
    void setupJoinCommand();
    /** Drops the report of the images joined before, once a single image is shown. */
    void forgetJoin();
    void showJoinReport(const ImageJoiner::Plan &plan);
    void addTextLayerCommand(QMenu *menu);
    /**
     * The languages of the text layer the next export adds: empty for none, nothing when
     * the user chose not to export without the layer its languages lack.
     */
    std::optional<QString> textLayerLanguages();
    void showVersion();
    void showAboutDialog();
    void showToast(const QString &text);
    /** Shows the pages and sheets of a new pagination and enables the document commands. */
    void showPaginatedDocument();
    void showSheetScene(QGraphicsScene *scene);
    /** Checks the layout and page-number commands as the sheets show them. */
    void showDocumentOptions();
    /** Takes the last step back (\a back) or the last step undone again. */
    void undoStep(bool back);
    /** Saves \a percent as the margin of the next pagination. */
    void storeMargin(int percent);
    void showDraggedBreak(double row, double above, double below);
    /** Names the file just opened in the title and the recent files, and shows its top. */
    void showOpenedFile(const QString &path);
    void setupDocumentStatus();
    /** The page count, margin and zoom in the status bar; nothing without a document. */
    void showDocumentStatus();
    void setupRecentMenu();
    /** Fills the recent-files menu from user.ini. */
    void showRecentFiles();
    void showExportFailure(const QString &path, const ExportResult &result);

    void saveWindowState();
    bool restoreWindowState();
    void saveSplitterState();
    void restoreSplitterState();
    void loadWindowLayout();
    static bool isGeometryOnScreen(const QRect &rect);
    static QRect defaultWindowGeometry();

    Document *shownDocument = nullptr;
    MainView *mainView = nullptr;
    LeftView *leftView = nullptr;
    CustomSplitter *splitter = nullptr;

    QAction *extandAction = nullptr;
    QAction *openAction = nullptr;
    QAction *printAction = nullptr;
    QAction *saveAction = nullptr;
    QAction *shrinkAction = nullptr;
    QAction *zoominAction = nullptr;
    QAction *zoomoutAction = nullptr;
    QAction *exitAction = nullptr;
    QAction *twoColsAction = nullptr;
    QAction *pageNumAction = nullptr;
    QAction *autoTrimAction = nullptr;
    QAction *smartBreaksAction = nullptr;
    QAction *undoAction = nullptr;
    QAction *redoAction = nullptr;
    /** The entries of the Paper menu, one per paper, in the order of Paper::all(). */
    QList<QAction *> paperActions;
    QAction *joinOverlapAction = nullptr;
    /** The images joined into the document shown; empty for a document of one image. */
    QStringList joinedFiles;
    QAction *textLayerAction = nullptr;
    /** The commands that need a document: disabled until the first pagination. */
    QList<QAction *> documentActions;

    QLabel *updateStatusLabel = nullptr;
    QPushButton *updateButton = nullptr;
    QString latestVersion;
    QString updateUrl;
    QString updateLog;
    QString checksumMD5;
    QString checksumSHA256;
    QString updateSize;
    qint64 installerSize = 0;
    bool hasUpdate = false;
    QNetworkAccessManager *downloadManager = nullptr;
    /** The installer transfer, running, paused or idle. */
    InstallerDownload *installerDownload = nullptr;
    DownloadUpdateDialog *downloadDialog = nullptr;

    QToolBar *mainToolbar = nullptr;
    QMenu *fileMenu = nullptr;
    QMenu *paperMenu = nullptr;
    QMenu *editMenu = nullptr;
    QMenu *helpMenu = nullptr;
    QMenu *recentMenu = nullptr;
    QLabel *documentStatusLabel = nullptr;
    PopUp *popup = nullptr;
    QString language;

    friend class tst_MainWindow;
    friend class tst_DocumentCommands;
    friend class tst_UpdateFlow;
};

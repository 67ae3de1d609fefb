#pragma once

#include "output/exportresult.h"
#include "output/sheetprinter.h"

#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QString>

#include <memory>
#include <optional>

class CustomSplitter;
class DownloadUpdateDialog;
class InstallerDownload;
class LeftView;
class MainView;
class PopUp;
class PreviewItem;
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
     * Sheets of every later pagination get \a percent margins instead of the stored
     * marginsc, which is neither read nor written; an empty value reads marginsc again.
     */
    void setMarginOverride(std::optional<int> percent);
    /** While on, no toast is shown: for runs that nobody watches. */
    void setQuiet(bool on);
    /** Shows the four-up layout when \a on, the single layout otherwise. */
    void setFourUp(bool on);
    /** Page numbers on the sheets of both layouts, or on none. */
    void setPageNumbers(bool on);

    /** Opens \a path as the open command does: remembers its folder in imagedir, then loads. */
    void openFile(const QString &path);
    /** Reads the image at \a path and paginates it, or shows the refusal toast. */
    void loadImage(const QString &path);
    /**
     * Makes \a image the document and paginates it. Returns false, keeping the document
     * shown, when the image is 10 pixels or less in either direction.
     */
    bool setImage(QPixmap image);
    /**
     * Cuts the blank borders off the image and paginates it again. Returns false, changing
     * nothing, when there is no image or no border to cut.
     */
    bool trimBorders();
    /** The number of sheets in the shown layout: the pages an export or a print gives. */
    int sheetCount() const;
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
     * \a progress after each sheet; it may stop the job.
     */
    void printSheets(QPainter &painter, QPrinter &printer,
                     const SheetPrinter::Progress &progress = SheetPrinter::Progress());

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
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

public slots:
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

private slots:
    void onDownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void onDownloadFinished(const QString &filePath, const QString &md5);
    void onDownloadError(const QString &error);
    void pauseDownload();

private:
    void setupActions();
    void setupMenus();
    void setupToolbar();
    void setupStatusBar();
    void showVersion();
    void showAboutDialog();
    void showToast(const QString &text);
    /** The sheets of the shown layout, in the order the sheet commands visit them. */
    QList<PreviewItem *> shownSheets() const;

    void saveWindowState();
    bool restoreWindowState();
    void saveSplitterState();
    void restoreSplitterState();
    void loadWindowLayout();
    static bool isGeometryOnScreen(const QRect &rect);
    static QRect defaultWindowGeometry();

    // The scenes have no parent; the window keeps them for its whole life.
    std::unique_ptr<QGraphicsScene> singleScene;
    std::unique_ptr<QGraphicsScene> quadScene;
    std::unique_ptr<QGraphicsScene> pageScene;
    QGraphicsScene *sheetScene = nullptr;
    MainView *mainView = nullptr;
    LeftView *leftView = nullptr;
    QPixmap pixmap;
    CustomSplitter *splitter = nullptr;
    bool autoPage = true;
    bool smartBreaks = false;
    std::optional<int> marginOverride;
    bool quiet = false;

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
    /** The commands that need a document: disabled until the first pagination. */
    QList<QAction *> documentActions;

    QLabel *updateStatusLabel = nullptr;
    QPushButton *updateButton = nullptr;
    QString latestVersion;
    QString updateUrl;
    QString updateLog;
    QString checksumMD5;
    QString updateSize;
    qint64 installerSize = 0;
    bool hasUpdate = false;
    QNetworkAccessManager *downloadManager = nullptr;
    /** The installer transfer, running, paused or idle. */
    InstallerDownload *installerDownload = nullptr;
    DownloadUpdateDialog *downloadDialog = nullptr;

    QToolBar *mainToolbar = nullptr;
    QMenu *fileMenu = nullptr;
    QMenu *editMenu = nullptr;
    QMenu *helpMenu = nullptr;
    PopUp *popup = nullptr;
    QString language;

    friend class tst_MainWindow;
    friend class tst_MainView;
    friend class tst_LeftView;
    friend class tst_PdfExporter;
    friend class tst_DocumentCommands;
    friend class tst_UpdateFlow;
    friend class DocumentBenchmark;
};

/*
 * Runs a real main window, updater and download dialog against a local HTTP server, then checks
 * what the user sees and what ends up on disk. Version information reaches the window either
 * through a manifest check or straight through offer(); a click in the download dialog then starts
 * the transfer, and waitForResult() spins the event loop until the dialog reports an outcome. The
 * server and the desktop recorder are shared by the whole run, while the home folder, settings and
 * configuration file are renewed before each test row. As the dialog is modal, test code acts from
 * inside its loop and copies results out before it closes.
 */
#include "app/buildconfig.h"
#include "app/config.h"
#include "mainwindow/mainwindow.h"
#include "support/manifestplatform.h"
#include "support/noticewindows.h"
#include "support/testenvironment.h"
#include "support/testhttpserver.h"
#include "support/urlrecorder.h"
#include "update/downloadupdatedialog.h"
#include "update/installerdownload.h"
#include "update/simpleupdater.h"
#include "update/updatedialog.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QProcess>
#include <QProgressBar>
#include <QScopeGuard>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <functional>
#include <memory>

// The pause test has a data column of this type, and QTest keeps column values through the
// meta-type system, which has to know the enum.
Q_DECLARE_METATYPE(TestHttpServer::RangeAnswer)

namespace {

/** The memory this process holds in RAM, from the kernel's own account. */
qint64 residentBytes()
{
    // The kernel writes this text when it is read. The line wanted looks like "VmRSS:   10240 kB":
    // the six characters of the label are cut off, the rest is trimmed and split at the space, and
    // 10240 times 1024 gives 10485760 bytes.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    // Zero stands for "not known": the file could not be opened or has no such line.
    return 0;
}

} // namespace

// The main window's side of updating: the indicator in the status bar and the installer
// download into the download folder, with the download dialog following the transfer.
class tst_UpdateFlow : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls these three by name. initTestCase() runs once, whereas init() and cleanup() run
    // around each data row and not just around each test function, so two rows of one test share
    // no download folder.
    void initTestCase();
    void init();
    void cleanup();

    // A slot ending in _data fills the table for the slot of the same name without the ending. It
    // runs before the first row, so server answers registered in it are in place for all of its
    // rows.
    void startupCheckReachesTheIndicator_data();
    void startupCheckReachesTheIndicator();
    void exitWithTheNoticeOpen();
    void hostileManifestText_data();
    void hostileManifestText();
    void updateOnOffer();
    void fallbackAddressUsesTheConfiguredHost();
    void noUpdateKeepsTheStoredValues();
    void everyArgumentCount_data();
    void everyArgumentCount();

    void downloadSavesAndVerifies_data();
    void downloadSavesAndVerifies();
    void manifestChecksums_data();
    void manifestChecksums();
    void redirectIsFollowed();
    void failedTransferKeepsTheExistingFile_data();
    void failedTransferKeepsTheExistingFile();
    void unverifiedDownloadKeepsTheEarlierFile_data();
    void unverifiedDownloadKeepsTheEarlierFile();
    void installerFolder_data();
    void installerFolder();
    void fullDiskDuringDownload();
    void invalidAddress_data();
    void invalidAddress();
    void secondDownloadAbandonsTheFirst();
    void closedDialogLetsTheTransferFinish();
    void unknownSizeShowsNoPercentage();
    void largeInstallerKeepsMemoryFlat();
    void silentServerTimesOut();
    void pauseAndResume_data();
    void pauseAndResume();

private:
    /**
     * Opens the download dialog as the update button does and runs \a act inside its modal
     * loop; the dialog is closed afterwards whatever \a act did.
     */
    void runDownloadDialog(MainWindow &window,
                           const std::function<void(DownloadUpdateDialog &)> &act);
    /** Offers version 2.8.0 at \a path of the test server with the given checksum. */
    void offer(MainWindow &window, const QString &path, const QString &checksum);
    // True once the download has ended, well or badly; false only if neither happened in time.
    static bool waitForResult(const DownloadUpdateDialog &dialog);
    /** Runs a start-up check of the manifest at \a path wired to \a window as start-up
        wires them. */
    void runStartupCheck(SimpleUpdater &updater, MainWindow &window, const QString &path);
    // Follows home, so the path changes with every init() and must not be kept from one row to the
    // next.
    QString downloadFolder() const { return home + QStringLiteral("/Downloads"); }
    QString md5(const QByteArray &data) const;
    QString sha256(const QByteArray &data) const;
    /** Where the installer on offer is saved, and where an earlier one may be. */
    QString earlierInstaller() const
    {
        // The same file name as the address most tests offer, so a download of it meets the
        // earlier file and has to replace it, step aside or leave it alone.
        return downloadFolder() + QStringLiteral("/Pagivo_2.8.0.exe");
    }
    /** Puts an installer of the user's own at earlierInstaller(), with \a extra permissions. */
    bool writeEarlierInstaller(QFile::Permissions extra = {}) const;

    // Declared first and so destroyed last: the recorder and the server below go away while the
    // environment still stands.
    std::unique_ptr<TestEnvironment> environment;
    std::unique_ptr<UrlRecorder> shell;
    TestHttpServer server;
    QString home;
    // Only ever counted up, so no home folder name comes back within a run and a row cannot find
    // files of the one before.
    int homeCount = 0;
    // Sixteen characters repeated 4096 times are 65536 bytes, exactly 64 KB. The sizes, piece
    // counts and limits expected in the tests are worked out from this length, so changing it
    // means going through them again.
    const QByteArray installer = QByteArray("MZ Pagivo 2.8.0 ").repeated(4096);
    // Differs from the installer in both length and content, so reading the file back tells which
    // of the two is on disk.
    const QByteArray earlierContent = "the installer the user already had";
};

// Builds what all tests share. A failed QVERIFY here makes QTest skip the tests, which could do
// nothing without a listening server.
void tst_UpdateFlow::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
    shell = std::make_unique<UrlRecorder>();
    QVERIFY(server.listen());
    // Long enough for several progress reports: Qt sends at most one every 150 ms.
    server.serveSlowly("/dl/Pagivo_2.8.0.exe", installer, 4096, 40);
}

// Gives each row a clean start: an empty download folder, no stored settings, no configuration
// file and no recorded addresses. A test that needs a setting or a configured host has to write it
// itself, after this has run.
void tst_UpdateFlow::init()
{
    // A home of its own for every test, so that each download folder starts empty.
    home = environment->dir() + QStringLiteral("/home%1").arg(++homeCount);
    QVERIFY(QDir().mkpath(downloadFolder()));
    // Has to come before the standard locations are asked for, as the download folder is looked up
    // under HOME.
    qputenv("HOME", QFile::encodeName(home));
    // A guard as much as a check: if the system named some other download folder, the row stops
    // here instead of writing installers into a folder outside the test.
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation), downloadFolder());
    TestEnvironment::clearSettings();
    QFile::remove(configFilePath());
    // The recorder lives for the whole run, and tests compare its complete list, so addresses left
    // by an earlier row would make a later one fail.
    shell->urls.clear();
}

// Runs after a failed row too. Notices opened by a start-up check are mostly left open by the
// tests, and the next row counts the open ones, so they have to go here.
void tst_UpdateFlow::cleanup()
{
    NoticeWindows::closeAll();
    QFile::remove(configFilePath());
}

QString tst_UpdateFlow::md5(const QByteArray &data) const
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

// True only if the file was opened, written in full and given its permissions; the first step that
// fails stops the rest. The extra permissions are added to those the new file already has, so it
// stays readable by its owner.
bool tst_UpdateFlow::writeEarlierInstaller(QFile::Permissions extra) const
{
    QFile file(earlierInstaller());
    return file.open(QIODevice::WriteOnly) && file.write(earlierContent) == earlierContent.size()
            && file.setPermissions(file.permissions() | extra);
}

QString tst_UpdateFlow::sha256(const QByteArray &data) const
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// showUpdateDialog() does not return while its dialog is open, so the work is queued first and
// runs once the modal loop is turning. A QVERIFY that fails inside act leaves only act: reject()
// still closes the dialog and the calling test goes on. Callers therefore copy results into
// variables of their own and check them afterwards.
void tst_UpdateFlow::runDownloadDialog(MainWindow &window,
                                       const std::function<void(DownloadUpdateDialog &)> &act)
{
    QTimer::singleShot(0, &window, [&window, &act] {
        DownloadUpdateDialog *dialog = window.downloadDialog;
        // With no dialog open act is never run. Callers start their result variables with values
        // that the later checks refuse, so this case does not pass for a success.
        if (!dialog)
            return;
        act(*dialog);
        dialog->reject();
    });
    window.showUpdateDialog();
    // The window must have let go of the dialog by now, so nothing may be read from it after this
    // point.
    QVERIFY(!window.downloadDialog);
}

// Hands the window an offer directly, without a manifest. The checksum goes into the MD5 place;
// SHA-256 and the size in bytes have setters of their own. The "64 KB" is only text for display
// and sets no limit on the download.
void tst_UpdateFlow::offer(MainWindow &window, const QString &path, const QString &checksum)
{
    window.onVersionInfoReceived(QStringLiteral("2.8.0"), true, server.url(path).toString(),
                                 QStringLiteral("• Faster paging"), checksum,
                                 QStringLiteral("64 KB"));
}

// Two signs are needed. downloadFinished covers a transfer that ran to its end, even one whose
// checksum then failed, since that status starts with "下载完成". A transfer that broke off is known
// only by the "下载失败" at the start of the label. Thirty seconds without either gives false.
bool tst_UpdateFlow::waitForResult(const DownloadUpdateDialog &dialog)
{
    return QTest::qWaitFor(
            [&dialog] {
                return dialog.downloadFinished
                        || dialog.statusLabel->text().startsWith(QStringLiteral("下载失败"));
            },
            30000);
}

// The signals are connected and the spy is set up before the check starts, so no answer can be
// missed. The window and updater belong to the caller and stay usable afterwards. A QVERIFY that
// fails here returns from this helper only, and the caller's own checks then have to show the
// failure.
void tst_UpdateFlow::runStartupCheck(SimpleUpdater &updater, MainWindow &window,
                                     const QString &path)
{
    connect(&updater, &SimpleUpdater::versionInfoReceived, &window,
            &MainWindow::onVersionInfoReceived);
    connect(&updater, &SimpleUpdater::installerSizeReceived, &window,
            &MainWindow::setInstallerSize);
    connect(&updater, &SimpleUpdater::installerSha256Received, &window,
            &MainWindow::setInstallerSha256);
    QSignalSpy versionInfo(&updater, &SimpleUpdater::versionInfoReceived);
    updater.setUpdateUrl(server.url(path).toString());
    updater.checkForUpdatesSilently();
    QVERIFY(versionInfo.wait(10000));
    // Let a notice that the check opened reach the screen.
    QCoreApplication::processEvents();
}

// The running version is 2.7.1. Skipping a version silences only the notice: the second row still
// expects the arrow label, and with it an offer in the status bar.
void tst_UpdateFlow::startupCheckReachesTheIndicator_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("skipped");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("noticeShown");

    QTest::newRow("newer") << "2.8.0"
                           << ""
                           << "v2.7.1→v2.8.0" << true;
    QTest::newRow("newer but skipped") << "2.8.0"
                                       << "2.8.0"
                                       << "v2.7.1→v2.8.0" << false;
    QTest::newRow("the running version") << "2.7.1"
                                         << ""
                                         << "v2.7.1" << false;
}

// Follows one manifest from the server to the status bar, first as soon as the check is done and
// again after the window has had time for its delayed start-up work.
void tst_UpdateFlow::startupCheckReachesTheIndicator()
{
    QFETCH(QString, version);
    QFETCH(QString, skipped);
    QFETCH(QString, label);
    QFETCH(bool, noticeShown);
    if (!skipped.isEmpty())
        QSettings().setValue(QStringLiteral("updater/skippedVersion"), skipped);
    // The skipped version has to be stored before the updater is made and checks; init() had
    // emptied the settings.
    const QString installerUrl = server.url("/dl/Pagivo_2.8.0.exe").toString();
    // The first platform entry is a decoy: taking it would give an address ending in ".other", a
    // size of 1 and checksums of "0". The four values go through one arg() call, which fills all
    // places in a single pass, so a percent sign inside the address cannot be taken for a
    // placeholder.
    server.serveJson("/updates/update-config-zh.json",
                     ManifestPlatform::of(
                             QStringLiteral(R"({"releases": [{"version": "%1", "title": "Pagivo %1",
                         "description": "<p>Faster paging</p><p>Smaller PDFs</p>",
                         "platforms": [{"name": "other-platform", "downloadUrl": "%2.other",
                                        "fileSize": 1, "md5": "0", "sha256": "0"},
                                       {"name": "this-platform", "downloadUrl": "%2",
                                        "fileSize": 65536, "md5": "%3", "sha256": "%4"}]}]})")
                                     .arg(version, installerUrl, md5(installer), sha256(installer))
                                     .toUtf8()));

    QElapsedTimer sinceStart;
    sinceStart.start();
    MainWindow window;
    SimpleUpdater updater;
    runStartupCheck(updater, window, "/updates/update-config-zh.json");

    QCOMPARE(NoticeWindows::open().size(), noticeShown ? 1 : 0);
    // The arrow in the expected label doubles as the expected offer: "v2.7.1→v2.8.0" means an
    // update, plain "v2.7.1" means none.
    QCOMPARE(window.hasUpdate, label.contains(QStringLiteral("→")));
    if (window.hasUpdate) {
        QCOMPARE(window.latestVersion, version);
        QCOMPARE(window.updateUrl, installerUrl);
        QCOMPARE(window.checksumMD5, md5(installer));
        QCOMPARE(window.checksumSHA256, sha256(installer));
        // The manifest's 65536 is kept in bytes and also turned into text: 65536 / 1024 gives
        // "64.0 KB". The two paragraphs of the description become two lines without their tags.
        QCOMPARE(window.installerSize, qint64(65536));
        QCOMPARE(window.updateSize, QStringLiteral("64.0 KB"));
        QCOMPARE(window.updateLog, QStringLiteral("Faster paging\nSmaller PDFs"));
        QVERIFY(!window.updateButton->isHidden());
    }
    // The version the status bar shows a second after start must not hide an offer.
    QTest::qWait(std::max<qint64>(0, 1300 - sinceStart.elapsed()));
    // Waits only for what is left of 1300 ms: a check that took 400 ms leaves 900, and one that
    // took longer leaves nothing, the lower bound keeping the wait from going negative. The label
    // and button are then compared again.
    QCOMPARE(window.updateStatusLabel->text(), label);
    QCOMPARE(window.updateButton->isHidden(), !window.hasUpdate);
}

// Exit must end the program even though the notice is a second window that is still open. The
// manifest's platform has no download address, which does not stop the notice from being shown.
void tst_UpdateFlow::exitWithTheNoticeOpen()
{
    server.serveJson("/updates/exit.json",
                     ManifestPlatform::of(R"({"releases": [{"version": "2.8.0",
                                              "platforms": [{"name": "this-platform"}]}]})"));
    MainWindow window;
    window.show();
    SimpleUpdater updater;
    runStartupCheck(updater, window, "/updates/exit.json");
    QCOMPARE(NoticeWindows::open().size(), 1);

    // Should the notice keep the program running, close it after a while so the test ends.
    bool stuck = false;
    // Declared after the flag its handler writes to, so the timer is gone before the flag is.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [&stuck] {
        stuck = true;
        NoticeWindows::closeAll();
    });
    watchdog.start(5000);
    // Queued so that it runs inside exec(). Triggered before it, the request to quit would find no
    // running event loop and be lost, and exec() would wait for the watchdog.
    QTimer::singleShot(0, &window, [&window] { window.exitAction->trigger(); });
    QCoreApplication::exec();
    QVERIFY(!stuck);
    QVERIFY(window.isHidden());
}

// Each row puts text into the manifest that would be costly or wrong to treat as rich text: images
// from endless devices, a local picture, very long strings and deep nesting. The version in each
// still starts with 2.8.0, so the release counts as newer than 2.7.1 and has to be offered.
void tst_UpdateFlow::hostileManifestText_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");

    // Every pixel of this local picture is pure red: none may reach the screen.
    const QString red = environment->dir() + QStringLiteral("/red.png");
    // Large and of one exact colour, so that even a part of it, drawn anywhere in a window, leaves
    // pixels the test can recognise.
    QImage picture(300, 300, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(red));
    const QString redTag =
            QStringLiteral("<img src=\"%1\">").arg(QUrl::fromLocalFile(red).toString());

    QTest::newRow("endless file in the notes") << "2.8.0"
                                               << "Pagivo 2.8.0"
                                               << "<img src=\"file:///dev/zero\">";
    QTest::newRow("endless file in the version") << "2.8.0<img src=\"file:///dev/zero\">"
                                                 << "Pagivo 2.8.0"
                                                 << "Faster";
    QTest::newRow("random bytes in the title") << "2.8.0"
                                               << "<img src=\"file:///dev/urandom\">"
                                               << "Faster";
    QTest::newRow("local picture in every field")
            << "2.8.0" + redTag << redTag << redTag + "<p>" + redTag + "</p>";
    // Once the entities are decoded these lines look like image tags. They have to be decoded for
    // reading and yet not be interpreted as markup.
    QTest::newRow("escaped tag in the notes")
            << "2.8.0"
            << "Pagivo 2.8.0"
            << "<p>&lt;img src=\"file:///dev/zero\"&gt;</p><p>&lt;img src=\"" + red + "\"&gt;</p>";
    // 900 times 1024 is 921600 characters, far above the 200 that the test allows the stored
    // version.
    QTest::newRow("900 KB title") << "2.8.0" << QString(900 * 1024, QLatin1Char('x')) << "Faster";
    QTest::newRow("900 KB version") << "2.8.0." + QString(900 * 1024, QLatin1Char('9')) << "Pagivo"
                                    << "Faster";
    QTest::newRow("20000 nested tables")
            << "2.8.0"
            << "Pagivo 2.8.0" << QStringLiteral("<table><tr><td>").repeated(20000);
}

// Sends one such release through the manifest, the notice, the status bar and the download dialog,
// and looks at what each of them really paints.
void tst_UpdateFlow::hostileManifestText()
{
    QFETCH(QString, version);
    QFETCH(QString, title);
    QFETCH(QString, description);
    // Built from JSON objects and not from a text template, so quotes and angle brackets in the
    // fields are escaped properly and arrive at the updater unchanged.
    QJsonObject platform {{"name", ManifestPlatform::name()},
                          {"downloadUrl", server.url("/dl/Pagivo_2.8.0.exe").toString()},
                          {"md5", md5(installer)}};
    QJsonObject release {{"version", version},
                         {"title", title},
                         {"description", description},
                         {"releaseDate", "2026-12-01"},
                         {"platforms", QJsonArray {platform}}};
    server.serveJson("/updates/hostile.json",
                     QJsonDocument(QJsonObject {{"releases", QJsonArray {release}}}).toJson());
    MainWindow window;
    window.show();
    SimpleUpdater updater;
    runStartupCheck(updater, window, "/updates/hostile.json");

    // The release is still offered, its text cut to size before any window has it.
    const QList<UpdateDialog *> notices = NoticeWindows::open();
    QCOMPARE(notices.size(), 1);
    // The notice has to be on screen before it is grabbed, so that the picture shows it laid out.
    QVERIFY(QTest::qWaitForWindowExposed(notices.first()));
    QVERIFY(window.hasUpdate);
    QVERIFY(window.latestVersion.size() <= 200);
    // Renders the widget and looks at each pixel, stopping at the first that is pure red.
    // Converting to RGB32 makes the pixels opaque, so they compare equal to qRgb(255, 0, 0) if the
    // colour matches. A near red, such as a theme colour, does not count.
    const auto showsNoRed = [](QWidget *widget) {
        const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == qRgb(255, 0, 0))
                    return false;
            }
        }
        return true;
    };
    QVERIFY(showsNoRed(notices.first()));
    QVERIFY(showsNoRed(window.statusBar()));

    QString changeLog;
    // Starts as false, so the check below also fails if the dialog never opened or the lambda left
    // early at its QVERIFY.
    bool dialogShowsNoRed = false;
    runDownloadDialog(window, [&](DownloadUpdateDialog &dialog) {
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        changeLog = dialog.notesLabel->text();
        dialogShowsNoRed = showsNoRed(&dialog);
    });
    QVERIFY(dialogShowsNoRed);
    // An escaped tag is a line of text, shown as it reads.
    if (description.contains(QStringLiteral("&lt;")))
        QVERIFY2(changeLog.startsWith(QStringLiteral("<img src=\"file:///dev/zero\">")),
                 qPrintable(changeLog));
}

// The offer is stored as it was given: "abc" is no real MD5 value, yet it is kept unchanged, as
// checksums matter only once a download has finished.
void tst_UpdateFlow::updateOnOffer()
{
    MainWindow window;
    offer(window, "/dl/Pagivo_2.8.0.exe", "abc");

    QVERIFY(window.hasUpdate);
    QCOMPARE(window.updateStatusLabel->text(), QStringLiteral("v2.7.1→v2.8.0"));
    QVERIFY(window.updateStatusLabel->styleSheet().contains(QStringLiteral("#FF9F0A")));
    QCOMPARE(window.updateStatusLabel->toolTip(),
             QStringLiteral("当前版本: 2.7.1\n服务器版本: 2.8.0\n点击右侧图标下载更新"));
    QVERIFY(!window.updateStatusLabel->isHidden());
    QVERIFY(!window.updateButton->isHidden());
    QCOMPARE(window.statusBar()->currentMessage(),
             QStringLiteral("发现新版本 v2.8.0 可用，点击右侧按钮下载"));
    QCOMPARE(window.updateUrl, server.url("/dl/Pagivo_2.8.0.exe").toString());
    QCOMPARE(window.checksumMD5, QStringLiteral("abc"));
    QCOMPARE(window.updateSize, QStringLiteral("64 KB"));
}

// Without an address the window builds one from the release host and the version. The first half
// checks only the text; the second points the host at the test server and downloads from the
// address that was built.
void tst_UpdateFlow::fallbackAddressUsesTheConfiguredHost()
{
    MainWindow window;
    window.onVersionInfoReceived(QStringLiteral("2.8.0"), true);
    // The host the program was built with, whatever -DPAGIVO_RELEASE_HOST said.
    QCOMPARE(window.updateUrl,
             releaseHostSetting(QString())
                     + QStringLiteral("/updates/pagivo/Pagivo_v2.8.0_macOS.dmg"));

    // The host set in user.ini, its trailing "/" dropped; the installer comes from there.
    QVERIFY(writeConfigValue(configFilePath(), QStringLiteral("updatehost"),
                             server.url(QStringLiteral("/")).toString()));
    // Version 2.8.1 sets this address apart from the first one. The window existed before the
    // configuration was written, so the test passes only if the host is read when version
    // information arrives and not once at construction.
    server.serveSlowly("/updates/pagivo/Pagivo_v2.8.1_macOS.dmg", installer, 16384, 10);
    window.onVersionInfoReceived(QStringLiteral("2.8.1"), true, QString(), QString(),
                                 md5(installer));
    QCOMPARE(window.updateUrl,
             server.url(QStringLiteral("/updates/pagivo/Pagivo_v2.8.1_macOS.dmg")).toString());

    QString savedPath;
    runDownloadDialog(window, [&](DownloadUpdateDialog &dialog) {
        dialog.updateNowButton->click();
        QVERIFY(waitForResult(dialog));
        QVERIFY(dialog.checksumVerified);
        savedPath = dialog.downloadedFilePath;
    });
    QCOMPARE(savedPath, downloadFolder() + QStringLiteral("/Pagivo_v2.8.1_macOS.dmg"));
}

// A later "no update" answer changes what is shown but not what was stored: label, colour, tooltip
// and button go back to the plain state, while version, address and checksum of the earlier offer
// remain. hasUpdate alone decides whether an update is on offer.
void tst_UpdateFlow::noUpdateKeepsTheStoredValues()
{
    MainWindow window;
    offer(window, "/dl/Pagivo_2.8.0.exe", "abc");
    window.onVersionInfoReceived(QStringLiteral("2.7.1"), false);

    QVERIFY(!window.hasUpdate);
    QCOMPARE(window.updateStatusLabel->text(), QStringLiteral("v2.7.1"));
    QVERIFY(window.updateStatusLabel->styleSheet().contains(QStringLiteral("#8E8E93")));
    QCOMPARE(window.updateStatusLabel->toolTip(), QStringLiteral("当前版本: 2.7.1（已是最新）"));
    QVERIFY(window.updateButton->isHidden());
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("当前已是最新版本"));
    QCOMPARE(window.latestVersion, QStringLiteral("2.8.0"));
    QCOMPARE(window.updateUrl, server.url("/dl/Pagivo_2.8.0.exe").toString());
    QCOMPARE(window.checksumMD5, QStringLiteral("abc"));

    QString shownText;
    // The message box blocks showUpdateDialog() until it is answered, and the window gives no
    // access to it, so a queued call looks for it among the top-level windows. It notes title and
    // text, joined by a bar, then accepts the box to let the test continue.
    QTimer::singleShot(0, &window, [&shownText] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible()) {
                shownText = box->windowTitle() + QLatin1Char('|') + box->text();
                box->accept();
            }
        }
    });
    window.showUpdateDialog();
    QCOMPARE(shownText, QStringLiteral("检查更新|当前已是最新版本"));
    QVERIFY(!window.downloadDialog);
}

// The slot's last four arguments have defaults, which makes five ways to call it, with two to six
// arguments.
void tst_UpdateFlow::everyArgumentCount_data()
{
    QTest::addColumn<int>("count");
    for (int count = 2; count <= 6; ++count)
        QTest::addRow("%d arguments", count) << count;
}

void tst_UpdateFlow::everyArgumentCount()
{
    QFETCH(int, count);
    MainWindow window;
    const QString version = QStringLiteral("2.9.0");
    const QString address = QStringLiteral("https://example.invalid/Pagivo.exe");
    const QString log = QStringLiteral("log");
    const QString checksum = QStringLiteral("sum");
    const QString size = QStringLiteral("1 MB");
    // Through the meta-object, as the component that delivers version information calls it.
    bool invoked = false;
    // Calling by name needs a registered signature with just these argument types; the meta-object
    // has one for each number of arguments that the defaults allow. If one were lost,
    // invokeMethod() would return false, where a direct C++ call would still compile.
    switch (count) {
    case 2:
        invoked = QMetaObject::invokeMethod(&window, "onVersionInfoReceived",
                                            Q_ARG(QString, version), Q_ARG(bool, true));
        break;
    case 3:
        invoked =
                QMetaObject::invokeMethod(&window, "onVersionInfoReceived", Q_ARG(QString, version),
                                          Q_ARG(bool, true), Q_ARG(QString, address));
        break;
    case 4:
        invoked = QMetaObject::invokeMethod(&window, "onVersionInfoReceived",
                                            Q_ARG(QString, version), Q_ARG(bool, true),
                                            Q_ARG(QString, address), Q_ARG(QString, log));
        break;
    case 5:
        invoked = QMetaObject::invokeMethod(
                &window, "onVersionInfoReceived", Q_ARG(QString, version), Q_ARG(bool, true),
                Q_ARG(QString, address), Q_ARG(QString, log), Q_ARG(QString, checksum));
        break;
    default:
        invoked = QMetaObject::invokeMethod(&window, "onVersionInfoReceived",
                                            Q_ARG(QString, version), Q_ARG(bool, true),
                                            Q_ARG(QString, address), Q_ARG(QString, log),
                                            Q_ARG(QString, checksum), Q_ARG(QString, size));
        break;
    }
    QVERIFY(invoked);
    QVERIFY(window.hasUpdate);
    QCOMPARE(window.updateStatusLabel->text(), QStringLiteral("v2.7.1→v2.9.0"));
    // Checks each argument against the count. With 4, the given address and log are used while
    // checksum and size stay empty. With 2 there is no address, so the built one ending in
    // "_macOS.dmg" appears; the given address ends in ".exe".
    QCOMPARE(window.updateUrl.endsWith(QStringLiteral("_macOS.dmg")), count < 3);
    QCOMPARE(window.updateLog, count >= 4 ? log : QString());
    QCOMPARE(window.checksumMD5, count >= 5 ? checksum : QString());
    QCOMPARE(window.updateSize, count >= 6 ? size : QString());
}

// Letter case does not matter in a checksum, but surrounding space is not trimmed: the "trailing
// space" row must fail although its digits are right. A missing checksum is neither a pass nor a
// failure and has a status of its own.
void tst_UpdateFlow::downloadSavesAndVerifies_data()
{
    QTest::addColumn<QString>("checksum");
    QTest::addColumn<bool>("verified");
    QTest::addColumn<QString>("status");

    const QString sum = md5(installer);
    QTest::newRow("match") << sum << true << "下载完成，校验通过！";
    QTest::newRow("uppercase match") << sum.toUpper() << true << "下载完成，校验通过！";
    QTest::newRow("trailing space") << sum + " " << false << "下载完成，但校验失败！";
    QTest::newRow("no checksum") << "" << false << "下载完成，但未提供校验信息，无法验证！";
}

void tst_UpdateFlow::downloadSavesAndVerifies()
{
    QFETCH(QString, checksum);
    QFETCH(bool, verified);
    QFETCH(QString, status);
    MainWindow window;
    offer(window, "/dl/Pagivo_2.8.0.exe", checksum);
    const qsizetype requestsBefore = server.requests().size();

    QPoint expectedPos;
    QPoint dialogPos;
    QList<int> progress;
    QString shownStatus;
    // Starts as the opposite of what is expected, like accepted below, so a dialog that never
    // opened cannot pass.
    bool checksumVerified = !verified;
    QString savedPath;
    bool accepted = !verified;
    runDownloadDialog(window, [&](DownloadUpdateDialog &dialog) {
        expectedPos = QPoint(window.x() + (window.width() - dialog.width()) / 2,
                             window.y() + (window.height() - dialog.height()) / 2);
        dialogPos = dialog.pos();
        // Connected before the click so that no step is missed. valueChanged comes only when the
        // value differs from the last, so the entries counted later are real steps.
        connect(dialog.progressBar, &QProgressBar::valueChanged, this,
                [&progress](int value) { progress.append(value); });
        dialog.updateNowButton->click();
        QVERIFY(waitForResult(dialog));
        shownStatus = dialog.statusLabel->text();
        checksumVerified = dialog.checksumVerified;
        savedPath = dialog.downloadedFilePath;
        // Installs when verified; only closes otherwise.
        dialog.closeButton->click();
        // Read here, because runDownloadDialog() calls reject() after this lambda, and that gives
        // a dialog the Rejected result.
        accepted = dialog.result() == QDialog::Accepted;
    });

    // Centred on the window, give or take the frame the platform adds once it is shown.
    QVERIFY2((dialogPos - expectedPos).manhattanLength() <= 4,
             qPrintable(QStringLiteral("%1,%2").arg(dialogPos.x()).arg(dialogPos.y())));
    QCOMPARE(shownStatus, status);
    QCOMPARE(checksumVerified, verified);
    // A file that fails its check is not kept.
    const bool kept = verified || checksum.isEmpty();
    // Only a checksum that was given and did not match costs the user the file. Hidden files are
    // listed too, so a partial file left behind under a hidden name would show.
    QCOMPARE(savedPath, kept ? downloadFolder() + QStringLiteral("/Pagivo_2.8.0.exe") : QString());
    QCOMPARE(QDir(downloadFolder()).entryList(QDir::Files | QDir::Hidden),
             kept ? QStringList {"Pagivo_2.8.0.exe"} : QStringList());
    if (kept) {
        QFile saved(savedPath);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll() == installer);
    }
    // Reported piece by piece, ending complete.
    QVERIFY2(progress.size() >= 3, qPrintable(QString::number(progress.size())));
    QCOMPARE(progress.last(), 100);
    QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));

    // One click means one request, with no separate query for the size beforehand.
    QCOMPARE(server.requests().size(), requestsBefore + 1);
    QCOMPARE(server.requests().last().headers.value("user-agent"),
             QByteArray("Pagivo/2.7.1 (macOS)"));
    QVERIFY(!window.installerDownload->isActive());
    QCOMPARE(accepted, verified);
    QCOMPARE(shell->urls, verified ? QList<QUrl> {QUrl::fromLocalFile(savedPath)} : QList<QUrl>());
}

// A manifest may carry either checksum or both, and every one it gives must match. The wrong
// values have the full 64 and 32 digits, so they fail by their value and not by their length.
void tst_UpdateFlow::manifestChecksums_data()
{
    QTest::addColumn<QString>("sha256");
    QTest::addColumn<QString>("md5");
    QTest::addColumn<bool>("verified");

    const QString otherSha256(64, QLatin1Char('e'));
    const QString otherMd5(32, QLatin1Char('e'));
    QTest::newRow("both match") << sha256(installer) << md5(installer) << true;
    QTest::newRow("SHA-256 alone") << sha256(installer).toUpper() << "" << true;
    QTest::newRow("SHA-256 fails though MD5 matches") << otherSha256 << md5(installer) << false;
    QTest::newRow("MD5 fails after SHA-256 matches") << sha256(installer) << otherMd5 << false;
}

// The fetched strings hide the helper functions of the same names in here. The test goes through a
// manifest because offer() cannot carry a SHA-256 value.
void tst_UpdateFlow::manifestChecksums()
{
    QFETCH(QString, sha256);
    QFETCH(QString, md5);
    QFETCH(bool, verified);
    // The earlier file could be run; what replaces it never can.
    const QString earlier = earlierInstaller();
    QVERIFY(writeEarlierInstaller(QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
    QJsonObject entry {{"name", ManifestPlatform::name()},
                       {"downloadUrl", server.url("/dl/Pagivo_2.8.0.exe").toString()},
                       {"fileSize", installer.size()}};
    // An absent checksum is left out of the entry altogether, and not sent as an empty string.
    if (!sha256.isEmpty())
        entry.insert("sha256", sha256);
    if (!md5.isEmpty())
        entry.insert("md5", md5);
    const QJsonObject release {{"version", "2.8.0"}, {"platforms", QJsonArray {entry}}};
    server.serveJson("/updates/checksums.json",
                     QJsonDocument(QJsonObject {{"releases", QJsonArray {release}}}).toJson());
    MainWindow window;
    SimpleUpdater updater;
    runStartupCheck(updater, window, "/updates/checksums.json");

    QString shownStatus;
    // A failed check expects an empty path, so the variable starts with text that is neither empty
    // nor a path.
    QString savedPath = QStringLiteral("none");
    runDownloadDialog(window, [&](DownloadUpdateDialog &dialog) {
        dialog.updateNowButton->click();
        QVERIFY(waitForResult(dialog));
        shownStatus = dialog.statusLabel->text();
        savedPath = dialog.downloadedFilePath;
        // Installs when verified; only closes otherwise.
        dialog.closeButton->click();
    });

    QCOMPARE(shownStatus,
             verified ? QStringLiteral("下载完成，校验通过！")
                      : QStringLiteral("下载完成，但校验失败！"));
    QCOMPARE(savedPath, verified ? earlier : QString());
    // Opened with the desktop's handler, and only once every checksum given has passed.
    QCOMPARE(shell->urls, verified ? QList<QUrl> {QUrl::fromLocalFile(earlier)} : QList<QUrl>());
    QCOMPARE(QDir(downloadFolder()).entryList(QDir::Files | QDir::Hidden),
             QStringList {"Pagivo_2.8.0.exe"});
    QFile file(earlier);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == (verified ? installer : earlierContent));
    const QFile::Permissions executable =
            QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
    // A verified download has taken the earlier file's place without its executable permission;
    // after a failed one the earlier file is still there with the permission it was given above.
    QCOMPARE(bool(file.permissions() & executable), !verified);
}

void tst_UpdateFlow::redirectIsFollowed()
{
    // The two addresses end in different names, so the saved file shows which one named it:
    // Pagivo.exe for the address on offer, Pagivo_2.8.0.exe had it been the redirect's target.
    server.serveRedirect("/latest/Pagivo.exe", server.url("/dl/Pagivo_2.8.0.exe"));
    MainWindow window;
    offer(window, "/latest/Pagivo.exe?channel=stable", md5(installer));

    QString savedPath;
    bool checksumVerified = false;
    runDownloadDialog(window, [&](DownloadUpdateDialog &dialog) {
        dialog.updateNowButton->click();
        QVERIFY(waitForResult(dialog));
        savedPath = dialog.downloadedFilePath;
        checksumVerified = dialog.checksumVerified;
    });
    // Saved under the name of the address that was asked for, without its query.
    QCOMPARE(savedPath, downloadFolder() + QStringLiteral("/Pagivo.exe"));
    QVERIFY(checksumVerified);
}

// Four ways to fail: two connections that drop, and two complete answers that are no installer.
// "closed" is looked for within the network error's own text, whereas the last two rows give the
// whole status.
void tst_UpdateFlow::failedTransferKeepsTheExistingFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("errorPart");

    // Cut after 16384 of 65536 bytes.
    server.serveDropped("/dl/dropped/Pagivo_2.8.0.exe", installer, installer.size() / 4);
    QTest::newRow("dropped connection") << "/dl/dropped/Pagivo_2.8.0.exe"
                                        << "closed";
    // Part of the file has been written when the connection drops.
    TestHttpServer::Response midway;
    midway.body = installer;
    midway.chunkSize = 4096;
    midway.chunkIntervalMs = 20;
    // Half is 32768 bytes, or eight pieces of 4096 at 20 ms each, so the connection drops after
    // some 150 ms of steady writing.
    midway.dropAfter = installer.size() / 2;
    server.setResponse("/dl/midway/Pagivo_2.8.0.exe", midway);
    QTest::newRow("dropped midway") << "/dl/midway/Pagivo_2.8.0.exe"
                                    << "closed";
    // The status and its reason, without the address that made it too long to show.
    QTest::newRow("not found") << "/dl/missing/Pagivo_2.8.0.exe"
                               << "下载失败：服务器返回 404 Not Found";
    // Qt reports no error for this answer; its page is still no installer.
    TestHttpServer::Response choices;
    choices.status = 300;
    choices.body = "<html>Pick a mirror</html>";
    server.setResponse("/dl/choices/Pagivo_2.8.0.exe", choices);
    QTest::newRow("answer that is no installer") << "/dl/choices/Pagivo_2.8.0.exe"
                                                 << "下载失败：服务器返回 300 Multiple Choices";
}

// However the transfer fails, the earlier installer keeps its content, nothing partial stays
// beside it and the button offers another try.
void tst_UpdateFlow::failedTransferKeepsTheExistingFile()
{
    QFETCH(QString, path);
    QFETCH(QString, errorPart);
    const QString existing = earlierInstaller();
    QVERIFY(writeEarlierInstaller());
    MainWindow window;
    offer(window, path, md5(installer));

    QString shownStatus;
    QString look;
    int progress = -1;
    runDownloadDialog(window, [&](DownloadUpdateDialog &dialog) {
        dialog.updateNowButton->click();
        QVERIFY(waitForResult(dialog));
        shownStatus = dialog.statusLabel->text();
        look = dialog.updateNowButton->text();
        progress = dialog.progressBar->value();
    });
    // The bytes of an error page are no part of the installer, not even in the progress.
    if (!path.contains(QStringLiteral("dropped")) && !path.contains(QStringLiteral("midway")))
        QCOMPARE(progress, 0);

    QVERIFY2(shownStatus.startsWith(QStringLiteral("下载失败：")), qPrintable(shownStatus));
    QVERIFY2(shownStatus.contains(errorPart, Qt::CaseInsensitive), qPrintable(shownStatus));
    QCOMPARE(look, QStringLiteral("重试"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), earlierContent);
    QCOMPARE(QDir(downloadFolder()).entryList(QDir::Files | QDir::Hidden),
             QStringList {"Pagivo_2.8.0.exe"});
}

// An installer already in the folder gives way only to a verified one. An unverifiable download
// gets a free name next to it, and a failed or oversized one leaves nothing.
void tst_UpdateFlow::unverifiedDownloadKeepsTheEarlierFile_data()
{
    QTest::addColumn<QString>("checksum");
    QTest::addColumn<qint64>("installerSize");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("files");
    /** Where the new installer is kept; empty when it is not. */
    QTest::addColumn<QString>("keptAs");

    const qint64 size = installer.size();
    const QStringList earlierOnly {"Pagivo_2.8.0.exe"};
    QTest::newRow("checksum fails") << "0123456789abcdef0123456789abcdef" << size
                                    << "下载完成，但校验失败！" << earlierOnly << "";
    // The file list is in the order QDir sorts names, where the space in "Pagivo_2.8.0 (1).exe"
    // comes before the dot in "Pagivo_2.8.0.exe".
    QTest::newRow("no checksum: saved beside it")
            << "" << size << "下载完成，但未提供校验信息，无法验证！"
            << QStringList {"Pagivo_2.8.0 (1).exe", "Pagivo_2.8.0.exe"} << "Pagivo_2.8.0 (1).exe";
    // The release says the installer is a quarter of what the server sends.
    QTest::newRow("more than the release's size")
            << md5(installer) << size / 4 << "下载失败：数据超过安装包大小 16.0 KB" << earlierOnly
            << "";
    // Verified: the one case that replaces the earlier file.
    QTest::newRow("within the margin of the release's size")
            << md5(installer) << size - 1000 << "下载完成，校验通过！" << earlierOnly
            << "Pagivo_2.8.0.exe";
}

void tst_UpdateFlow::unverifiedDownloadKeepsTheEarlierFile()
{
    QFETCH(QString, checksum);
    QFETCH(qint64, installerSize);
    QFETCH(QStringList, files);
    QFETCH(QString, keptAs);
    const QString earlier = earlierInstaller();
    QVERIFY(writeEarlierInstaller());
    MainWindow window;
    offer(window, "/dl/Pagivo_2.8.0.exe", checksum);
    // This number is the limit the download is held to; the size text that offer() passes is for
    // display only.
    window.setInstallerSize(installerSize);

    QString shownStatus;
    QString location;
    bool folderOffered = false;
    runDownloadDialog(window, [&](DownloadUpdateDialog &dialog) {
        dialog.updateNowButton->click();
        QVERIFY(waitForResult(dialog));
        shownStatus = dialog.statusLabel->text();
        location = dialog.downloadedFilePath;
        folderOffered = !dialog.openFolderButton->isHidden();
    });

    QTEST(shownStatus, "status");
    QCOMPARE(QDir(downloadFolder()).entryList(QDir::Files | QDir::Hidden), files);
    const QString kept =
            keptAs.isEmpty() ? QString() : downloadFolder() + QLatin1Char('/') + keptAs;
    // After a broken transfer the location and the folder button are not checked. After a finished
    // one they go together: a kept file has a path and a button to its folder, and a rejected file
    // has neither.
    if (!shownStatus.startsWith(QStringLiteral("下载失败"))) {
        QCOMPARE(location, kept);
        QCOMPARE(folderOffered, !kept.isEmpty());
    }
    // An unreadable or missing file gives an empty array, which equals neither of the two expected
    // contents, so it fails the comparison.
    const auto contentOf = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QVERIFY(contentOf(earlier) == (kept == earlier ? installer : earlierContent));
    if (!kept.isEmpty())
        QVERIFY(contentOf(kept) == installer);
}

// The download folder is tried first and made if it is missing; the temporary folder is the
// fallback, and if that fails too the download ends with an error.
void tst_UpdateFlow::installerFolder_data()
{
    QTest::addColumn<bool>("downloadsIsAFile");
    QTest::addColumn<bool>("tempIsAFile");
    /** Where the installer is saved: "downloads", "temp", or "" when it cannot be. */
    QTest::addColumn<QString>("savedIn");

    QTest::newRow("download folder not made yet") << false << false << "downloads";
    // As root a read-only folder is still writable: a regular file in the folder's place can
    // never be written into.
    QTest::newRow("a file in the download folder's place") << true << false << "temp";
    QTest::newRow("no folder that can be written") << true << true << "";
}

void tst_UpdateFlow::installerFolder()
{
    QFETCH(bool, downloadsIsAFile);
    QFETCH(bool, tempIsAFile);
    QFETCH(QString, savedIn);
    // init() has made the folder, so it has to go before a row can leave it missing or put a file
    // in its place.
    QVERIFY(QDir(downloadFolder()).removeRecursively());
    const QString temp = home + QStringLiteral("/tmp");
    // Opening for writing creates an empty file, which is closed again when the temporary object
    // goes away at the end of the statement.
    const auto makeFile = [](const QString &path) {
        return QFile(path).open(QIODevice::WriteOnly);
    };
    if (downloadsIsAFile)
        QVERIFY(makeFile(downloadFolder()));
    QVERIFY(tempIsAFile ? makeFile(temp) : QDir().mkpath(temp));
    const QByteArray previousTemp = qgetenv("TMPDIR");
    // Qt takes its temporary folder from this variable on Unix. The guard puts the old value back
    // when the test function ends, even if a check fails halfway; otherwise later tests would use
    // a folder of this row.
    qputenv("TMPDIR", QFile::encodeName(temp));
    const auto restoreTemp = qScopeGuard([&] { qputenv("TMPDIR", previousTemp); });
    MainWindow window;
    offer(window, "/dl/Pagivo_2.8.0.exe", md5(installer));

    QString shownStatus;
    QString savedPath;
    runDownloadDialog(window, [&](DownloadUpdateDialog &dialog) {
        dialog.updateNowButton->click();
        QVERIFY(waitForResult(dialog));
        shownStatus = dialog.statusLabel->text();
        savedPath = dialog.downloadedFilePath;
    });

    if (savedIn.isEmpty()) {
        QVERIFY2(shownStatus.startsWith(QStringLiteral("下载失败：无法保存文件: ")),
                 qPrintable(shownStatus));
        // Something must follow the prefix: the user is told why the file could not be saved and
        // not only that it could not.
        QVERIFY(shownStatus.size() > QStringLiteral("下载失败：无法保存文件: ").size());
        QVERIFY(savedPath.isEmpty());
    } else {
        QCOMPARE(shownStatus, QStringLiteral("下载完成，校验通过！"));
        QCOMPARE(savedPath,
                 (savedIn == QLatin1String("temp") ? temp : downloadFolder())
                         + QStringLiteral("/Pagivo_2.8.0.exe"));
        QFile saved(savedPath);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll() == installer);
    }
    // Whatever was in the folder's place is left alone.
    QCOMPARE(QFileInfo(downloadFolder()).isFile(), downloadsIsAFile);
}

// Provokes a write error in the middle of a transfer: the file system holds 24 KB and the
// installer is 64 KB, so the download starts well and then runs out of room.
void tst_UpdateFlow::fullDiskDuringDownload()
{
    if (geteuid() != 0)
        QSKIP("mounting the small file system takes root");
    // A real file system with room for the earlier file and a third of the installer.
    const auto run = [](const QStringList &arguments) {
        return QProcess::execute(arguments.first(), arguments.mid(1));
    };
    // Mounted before the earlier file is written, so that this file lies on the small file system
    // and takes up part of its room. An exit code of 0 means the mount worked.
    QCOMPARE(run({"mount", "-t", "tmpfs", "-o", "size=24k", "tmpfs", downloadFolder()}), 0);
    // Made only after the mount succeeded, so a failed mount is not undone. Locals declared below
    // it are destroyed first, which closes the file read at the end before umount runs; an open
    // file would keep the file system busy.
    const auto unmount = qScopeGuard([&] { run({"umount", downloadFolder()}); });
    const QString earlier = earlierInstaller();
    QVERIFY(writeEarlierInstaller());
    MainWindow window;
    offer(window, "/dl/Pagivo_2.8.0.exe", md5(installer));

    QString shownStatus;
    runDownloadDialog(window, [&](DownloadUpdateDialog &dialog) {
        dialog.updateNowButton->click();
        QVERIFY(waitForResult(dialog));
        shownStatus = dialog.statusLabel->text();
    });
    QCOMPARE(shownStatus, QStringLiteral("下载失败：无法保存文件: No space left on device"));
    QCOMPARE(QDir(downloadFolder()).entryList(QDir::Files | QDir::Hidden),
             QStringList {"Pagivo_2.8.0.exe"});
    QFile file(earlier);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), earlierContent);
}

// Only web addresses are accepted. The Windows path is a trap for URL parsing, since "C:" reads
// like a scheme named "c".
void tst_UpdateFlow::invalidAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("empty") << "";
    QTest::newRow("local file") << "file:///etc/hostname";
    QTest::newRow("ftp") << "ftp://127.0.0.1/Pagivo.exe";
    QTest::newRow("windows path") << "C:/Users/Public/Pagivo.exe";
}

void tst_UpdateFlow::invalidAddress()
{
    QFETCH(QString, address);
    MainWindow window;
    offer(window, "/dl/Pagivo_2.8.0.exe", md5(installer));
    // Set directly, because the window replaces an empty address in an offer with one built from
    // the release host, and the "empty" row would then test something else.
    window.updateUrl = address;
    const qsizetype requestsBefore = server.requests().size();

    QString shownStatus;
    runDownloadDialog(window, [&](DownloadUpdateDialog &dialog) {
        dialog.updateNowButton->click();
        // Read straight after the click without waiting: the address has to be refused before any
        // network work, which the unchanged number of requests confirms.
        shownStatus = dialog.statusLabel->text();
    });
    QCOMPARE(shownStatus, QStringLiteral("下载失败：下载地址无效"));
    QVERIFY(!window.installerDownload->isActive());
    QCOMPARE(server.requests().size(), requestsBefore);
}

// Pieces of 1024 bytes every 50 ms make the first transfer last over three seconds, so it is
// surely still running when the second begins.
void tst_UpdateFlow::secondDownloadAbandonsTheFirst()
{
    server.serveSlowly("/dl/slow/first.exe", installer, 1024, 50);
    MainWindow window;
    offer(window, "/dl/slow/first.exe", md5(installer));

    QString statusAfterRestart;
    QString savedPath;
    runDownloadDialog(window, [&](DownloadUpdateDialog &dialog) {
        // Set up before the click so that the request cannot slip by. Once it has arrived and the
        // dialog shows a running download, there is a real transfer to abandon.
        QSignalSpy requests(&server, &TestHttpServer::requestReceived);
        dialog.updateNowButton->click();
        QVERIFY(requests.wait(5000));
        QTRY_VERIFY(dialog.isDownloading);
        window.updateUrl = server.url("/dl/Pagivo_2.8.0.exe").toString();
        // Called directly, as a click on the button during a transfer would pause it instead.
        window.startDownload();
        statusAfterRestart = dialog.statusLabel->text();
        QVERIFY(waitForResult(dialog));
        savedPath = dialog.downloadedFilePath;
    });

    // Dropping the first transfer must not be shown as a failure. It would also make
    // waitForResult() return before the second one is done.
    QVERIFY2(!statusAfterRestart.startsWith(QStringLiteral("下载失败")),
             qPrintable(statusAfterRestart));
    QCOMPARE(savedPath, downloadFolder() + QStringLiteral("/Pagivo_2.8.0.exe"));
    QVERIFY(!QFile::exists(downloadFolder() + QStringLiteral("/first.exe")));
}

// The transfer belongs to the window and not to the dialog. It is still active right after the
// dialog has closed, and the complete file appears with no dialog there to follow it.
void tst_UpdateFlow::closedDialogLetsTheTransferFinish()
{
    MainWindow window;
    offer(window, "/dl/Pagivo_2.8.0.exe", md5(installer));
    runDownloadDialog(window, [&](DownloadUpdateDialog &dialog) {
        dialog.updateNowButton->click();
        QVERIFY(window.installerDownload->isActive());
    });
    QVERIFY(window.installerDownload->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!window.installerDownload->isActive(), 10000);
    QFile saved(downloadFolder() + QStringLiteral("/Pagivo_2.8.0.exe"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll() == installer);
}

// When the server does not announce a length, progress reports carry a negative total. The
// percentage has to stay at "0%" and not be worked out from that number.
void tst_UpdateFlow::unknownSizeShowsNoPercentage()
{
    server.serveSlowly("/dl/sizeless/Pagivo_2.8.0.exe", installer, 4096, 40, false);
    MainWindow window;
    offer(window, "/dl/sizeless/Pagivo_2.8.0.exe", md5(installer));

    QStringList shown;
    bool verified = false;
    runDownloadDialog(window, [&](DownloadUpdateDialog &dialog) {
        // Finds the percentage by its place as the second item of the layout, so moving items
        // there means changing this index as well.
        auto *percentLabel = qobject_cast<QLabel *>(dialog.progressLayout->itemAt(1)->widget());
        // Connected after the window, so each report is read once the dialog has it.
        connect(window.installerDownload, &InstallerDownload::progress, this,
                [&shown, percentLabel](qint64, qint64 total) {
                    if (total < 0)
                        shown.append(percentLabel->text());
                });
        dialog.updateNowButton->click();
        QVERIFY(waitForResult(dialog));
        verified = dialog.checksumVerified;
    });
    QVERIFY2(shown.size() >= 2, qPrintable(QString::number(shown.size())));
    // Compares with a list of the same length made of "0%" alone, so a single different reading
    // fails and the message shows which.
    QCOMPARE(shown, QStringList(shown.size(), QStringLiteral("0%")));
    QVERIFY(verified);
}

// The installer has to go to disk as it arrives and not be collected in memory. Its 64 MB are sent
// in 64 pieces, and resident memory may grow by less than 16 MB, a quarter of the file.
void tst_UpdateFlow::largeInstallerKeepsMemoryFlat()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer keeps freed memory in quarantine, so the growth says nothing");
#endif
    QByteArray large(64 * 1024 * 1024, Qt::Uninitialized);
    // 251 does not divide the piece size, so the pieces start at different points of the pattern:
    // the second begins with 1048576 % 251 = 149. Swapped, repeated or missing pieces therefore
    // show up in the final comparison.
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char(i % 251);
    server.serveSlowly("/dl/large/Pagivo_2.8.0.exe", large, 1024 * 1024, 1);
    MainWindow window;
    offer(window, "/dl/large/Pagivo_2.8.0.exe", md5(large));

    // Counted from the first report on, when the dialog and the connection are set up.
    qint64 before = -1;
    qint64 peak = 0;
    bool verified = false;
    QString savedPath;
    runDownloadDialog(window, [&](DownloadUpdateDialog &dialog) {
        connect(window.installerDownload, &InstallerDownload::progress, this, [&before, &peak] {
            const qint64 resident = residentBytes();
            if (before < 0)
                before = resident;
            peak = std::max(peak, resident);
        });
        dialog.updateNowButton->click();
        QVERIFY(waitForResult(dialog));
        // One more reading after the end, since the last progress report may come before the
        // checksum is done.
        peak = std::max(peak, residentBytes());
        verified = dialog.checksumVerified;
        savedPath = dialog.downloadedFilePath;
    });
    const qint64 growth = peak - before;
    QVERIFY2(growth < 16 * 1024 * 1024, qPrintable(QStringLiteral("%1 MB").arg(growth >> 20)));
    QVERIFY(verified);
    QFile saved(savedPath);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll() == large);
}

// The server's silence of 60 seconds is longer than waitForResult() waits, so only the download's
// own timeout can end this test in time.
void tst_UpdateFlow::silentServerTimesOut()
{
    // Accepts the connection and then says nothing for a minute.
    TestHttpServer::Response silent;
    silent.body = installer;
    silent.delayMs = 60000;
    server.setResponse("/dl/silent/Pagivo_2.8.0.exe", silent);
    MainWindow window;
    window.installerDownload->setTransferTimeout(300);
    offer(window, "/dl/silent/Pagivo_2.8.0.exe", md5(installer));

    QString shownStatus;
    runDownloadDialog(window, [&](DownloadUpdateDialog &dialog) {
        dialog.updateNowButton->click();
        QVERIFY(waitForResult(dialog));
        shownStatus = dialog.statusLabel->text();
    });
    // The message speaks in whole seconds: the 300 ms set above appear as 1 and not as 0.
    QCOMPARE(shownStatus, QStringLiteral("下载失败：服务器 1 秒没有发送数据"));
    QVERIFY(!window.installerDownload->isActive());
    QVERIFY(QDir(downloadFolder()).isEmpty());
}

// The request count includes the first one, and resumedWithRange describes the last. In the "range
// from the wrong byte" row the second request does ask for a range; its answer is unusable, so a
// third asks for the whole file and carries no range.
void tst_UpdateFlow::pauseAndResume_data()
{
    using RangeAnswer = TestHttpServer::RangeAnswer;
    QTest::addColumn<bool>("ranges");
    QTest::addColumn<RangeAnswer>("rangeAnswer");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("resumedWithRange");

    QTest::newRow("server takes ranges") << true << RangeAnswer::Honoured << 2 << true;
    QTest::newRow("server without ranges") << false << RangeAnswer::Honoured << 2 << false;
    // The part does not continue the file: the file starts again with a request for all.
    QTest::newRow("range from the wrong byte") << true << RangeAnswer::FromWrongByte << 3 << false;
    // The whole file comes again: it replaces what was written instead of following it.
    QTest::newRow("range ignored") << true << RangeAnswer::Ignored << 2 << true;
}

// One button starts, pauses and resumes. Whatever the server makes of the resumed request, the
// file must end up complete and verified.
void tst_UpdateFlow::pauseAndResume()
{
    QFETCH(bool, ranges);
    QFETCH(TestHttpServer::RangeAnswer, rangeAnswer);
    QFETCH(int, requests);
    QFETCH(bool, resumedWithRange);
    // Each row gets a path of its own made from its name, such as
    // "/dl/range-ignored/Pagivo_2.8.0.exe", so the answers registered for different rows stay
    // apart.
    const QString path = QStringLiteral("/dl/%1/Pagivo_2.8.0.exe")
                                 .arg(QString::fromLatin1(QTest::currentDataTag())
                                              .replace(QLatin1Char(' '), QLatin1Char('-')));
    TestHttpServer::Response response;
    response.body = installer;
    response.chunkSize = 4096;
    response.chunkIntervalMs = 40;
    response.acceptRanges = ranges;
    response.rangeAnswer = rangeAnswer;
    server.setResponse(path, response);
    MainWindow window;
    offer(window, path, md5(installer));
    const qsizetype requestsBefore = server.requests().size();

    int pausedAt = -1;
    int afterPause = -1;
    QString buttonWhilePaused;
    bool verified = false;
    QString savedPath;
    runDownloadDialog(window, [&](DownloadUpdateDialog &dialog) {
        dialog.updateNowButton->click();
        // Pausing makes sense only once data is coming in; a click before that could find nothing
        // to continue from.
        QTRY_VERIFY(dialog.isDownloading);
        dialog.updateNowButton->click();
        QVERIFY(window.installerDownload->isPaused());
        pausedAt = dialog.progressBar->value();
        buttonWhilePaused = dialog.updateNowButton->text();
        // Nothing arrives while paused.
        QTest::qWait(300);
        afterPause = dialog.progressBar->value();
        dialog.updateNowButton->click();
        QVERIFY(!window.installerDownload->isPaused());
        QVERIFY(waitForResult(dialog));
        verified = dialog.checksumVerified;
        savedPath = dialog.downloadedFilePath;
    });

    // Shows that the pause fell within the transfer. At 100 the file would already have been
    // complete, and the rest of the test would prove nothing.
    QVERIFY2(pausedAt < 100, qPrintable(QString::number(pausedAt)));
    QCOMPARE(afterPause, pausedAt);
    QCOMPARE(buttonWhilePaused, QStringLiteral("暂停"));
    QCOMPARE(server.requests().size(), requestsBefore + requests);
    const QByteArray range = server.requests().last().headers.value("range");
    if (resumedWithRange) {
        // "bytes=0-" would ask for the whole file again under the name of a range. Something like
        // "bytes=16384-" shows that the part already written is kept and continued.
        QVERIFY2(range.startsWith("bytes=") && range != "bytes=0-", range.constData());
    } else {
        QVERIFY2(range.isEmpty(), range.constData());
    }
    QVERIFY(verified);
    QFile saved(savedPath);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll() == installer);
}

// Creates the QApplication that windows and dialogs need and then runs the slots. As the class is
// defined in a source file, its moc output has to be included below it.
QTEST_MAIN(tst_UpdateFlow)
#include "tst_updateflow.moc"

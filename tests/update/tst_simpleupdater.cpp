/*
 * Drives the updater against a local HTTP server and checks what it parses, reports and shows. The
 * tests fall into two groups: some hand version strings or manifest bytes straight to the updater,
 * the others serve a manifest, start a silent check and look at the outcome. For a served check
 * that outcome is read from the versionInfoReceived signal, the open notice windows and the
 * requests the server recorded. The server and the application settings outlive a single test, so
 * settings and notices are reset around each one.
 */
#include "support/manifestplatform.h"
#include "support/noticewindows.h"
#include "support/testenvironment.h"
#include "support/testhttpserver.h"
#include "update/simpleupdater.h"
#include "update/updatedialog.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSettings>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Qt Test runs the private slots, apart from its reserved names, as tests. A slot ending in _data
// fills the rows for the slot of the same name without the suffix, and init() and cleanup() then
// run around each row, not just around each function.
class tst_SimpleUpdater : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void isNewerVersion_data();
    void isNewerVersion();
    void parseReleaseManifest_data();
    void parseReleaseManifest();
    void failedParseKeepsPreviousRelease();
    void longFieldsAreCut();

    void startupCheck_data();
    void startupCheck();
    void noticeShowsTheOfferedRelease();
    void secondCheckReplacesFirst();
    void emptyAddressSendsNothing();
    void silentServerTimesOut();

private:
    /** Runs one check of \a url and waits until its reply has been handled. */
    void runCheck(SimpleUpdater &updater, const QUrl &url);

    // Created once for the whole run. Being declared before the server, it is destroyed after it,
    // since members are destroyed in reverse order.
    std::unique_ptr<TestEnvironment> environment;
    // One server for all tests, so a test that looks at requests first notes how many there are
    // and counts from that number.
    TestHttpServer server;
};

namespace {

// Builds a manifest with one release whose second platform entry is the matching one, so a reader
// that simply took the first entry would return o.exe instead of p.exe. The version fills both %1
// places, the version and the title. The padding adds that many spaces inside the description,
// which makes the manifest larger while it stays valid JSON.
QByteArray manifestFor(const QString &version, qsizetype padding = 0)
{
    return ManifestPlatform::of(
            QStringLiteral(R"({"releases": [{"version": "%1", "title": "Pagivo %1",
        "description": "<b>Faster</b> paging%2", "releaseDate": "2024-05-01", "isForced": false,
        "platforms": [{"name": "other-platform", "downloadUrl": "https://example.invalid/o.exe"},
                      {"name": "this-platform", "downloadUrl": "https://example.invalid/p.exe",
                       "fileSize": 1024, "md5": "0cc175b9c0f1b6a831c399e269772661"}]}]})")
                    .arg(version, QString(padding, QLatin1Char(' ')))
                    .toUtf8());
}

} // namespace

void tst_SimpleUpdater::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
    // A failure here makes Qt Test skip all the tests, which is right because most of the served
    // checks need a listening server.
    QVERIFY(server.listen());
}

// Runs before each row, so a skipped version stored by one startupCheck row cannot silence the
// notice of the next.
void tst_SimpleUpdater::init()
{
    TestEnvironment::clearSettings();
}

// Runs even after a failed test, so a notice left open by it does not count towards the number the
// next test expects.
void tst_SimpleUpdater::cleanup()
{
    NoticeWindows::closeAll();
}

// The updater must still be alive when this returns, because callers inspect its signals
// afterwards. A failed QVERIFY in here leaves only this helper; the calling test goes on to its
// own checks.
void tst_SimpleUpdater::runCheck(SimpleUpdater &updater, const QUrl &url)
{
    updater.setUpdateUrl(url.toString());
    updater.checkForUpdatesSilently();
    // Proves that a request was started. Without it, a check that never began would satisfy the
    // wait below at once.
    QVERIFY(updater.currentReply);
    QTRY_VERIFY_WITH_TIMEOUT(!updater.currentReply, 10000);
    // Let a notice that the reply opened reach the screen.
    QCoreApplication::processEvents();
}

// Rows compare dotted versions segment by segment, as numbers.
void tst_SimpleUpdater::isNewerVersion_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("running");
    QTest::addColumn<bool>("newer");

    QTest::newRow("minor step") << "2.8.0"
                                << "2.7.1" << true;
    QTest::newRow("equal") << "2.7.1"
                           << "2.7.1" << false;
    QTest::newRow("fourth segment") << "2.7.1.1"
                                    << "2.7.1" << true;
    // When all shared segments are equal, the longer version counts as newer, even if the extra
    // segment is 0.
    QTest::newRow("trailing zero segment") << "2.7.1.0"
                                           << "2.7.1" << true;
    QTest::newRow("fewer segments") << "2.7"
                                    << "2.7.1" << false;
    // The third segment decides, 0 against 1, before the number of segments matters.
    QTest::newRow("older with more segments") << "2.7.0.9"
                                              << "2.7.1" << false;
    // As text "10" sorts before "9", so a string comparison would give the opposite answer here.
    QTest::newRow("numeric, not textual") << "2.10.0"
                                          << "2.9.0" << true;
    QTest::newRow("suffix ignored") << "2.8.0-beta"
                                    << "2.7.1" << true;
    QTest::newRow("suffix equals plain") << "2.8.0-beta"
                                         << "2.8.0" << false;
    // An empty or unreadable release version must never be offered as an update.
    QTest::newRow("empty") << ""
                           << "2.7.1" << false;
    QTest::newRow("not a version") << "latest"
                                   << "2.7.1" << false;
}

void tst_SimpleUpdater::isNewerVersion()
{
    QFETCH(QString, release);
    QFETCH(QString, running);
    QFETCH(bool, newer);
    QCOMPARE(SimpleUpdater::isNewerVersion(release, running), newer);
}

// In the rows that fail to parse, the expected fields are those of an untouched release: empty
// strings, false and 0.
void tst_SimpleUpdater::parseReleaseManifest_data()
{
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("downloadUrl");
    QTest::addColumn<bool>("isForced");
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<QString>("sha256");

    const QString sha256 =
            QStringLiteral("ca978112ca1bbdcafac231b39a23dc4da786eff8147c4e72b9807785afee48bb");
    // Replacing "false" changes just the isForced value, the one place where the word occurs in
    // this manifest.
    QTest::newRow("first release")
            << manifestFor("2.8.0").replace("false", "true") << true << "2.8.0"
            << "https://example.invalid/p.exe" << true << qint64(1024) << "";
    // Release 3.0 is passed over although it comes first and is newer, because it has no entry for
    // this platform. The missing isForced and fileSize of 2.9 read as false and 0.
    QTest::newRow("second release has this platform's entry")
            << ManifestPlatform::of(R"({"releases": [
                   {"version": "3.0", "platforms": [{"name": "macos", "downloadUrl": "m"}]},
                   {"version": "2.9", "platforms": [{"name": "other-platform", "downloadUrl": "o"},
                                                    {"name": "this-platform", "downloadUrl": "w"}]}]})")
            << true << "2.9"
            << "w" << false << qint64(0) << "";
    // A platform entry without a downloadUrl still parses; the address is then empty.
    QTest::newRow("SHA-256 beside the MD5")
            << ManifestPlatform::of(QStringLiteral(R"({"releases": [{"version": "2.8",
                   "platforms": [{"name": "this-platform", "md5": "x", "sha256": "%1"}]}]})")
                                            .arg(sha256)
                                            .toUtf8())
            << true << "2.8"
            << "" << false << qint64(0) << sha256;
    QTest::newRow("only the other platform's entry")
            << ManifestPlatform::of(R"({"releases": [{"version": "2.8", "platforms": [
                   {"name": "other-platform", "downloadUrl": "o", "sha256": "s"}]}]})")
            << false << ""
            << "" << false << qint64(0) << "";
    QTest::newRow("string isForced reads false")
            << ManifestPlatform::of(R"({"releases": [{"version": "2.8", "isForced": "true",
                   "platforms": [{"name": "this-platform"}]}]})")
            << true << "2.8"
            << "" << false << qint64(0) << "";
    // Unlike isForced, a file size given as a string is converted, so "52428800" arrives as the
    // number 52428800.
    QTest::newRow("numeric string fileSize")
            << ManifestPlatform::of(R"({"releases": [{"version": "2.8",
                   "platforms": [{"name": "this-platform", "fileSize": "52428800"}]}]})")
            << true << "2.8"
            << "" << false << qint64(52428800) << "";
    QTest::newRow("platform name is case-sensitive")
            << ManifestPlatform::of(R"({"releases": [{"version": "2.8",
                   "platforms": [{"name": "This-platform"}]}]})")
            << false << ""
            << "" << false << qint64(0) << "";
    QTest::newRow("entry without a name")
            << QByteArray(R"({"releases": [{"version": "2.8", "platforms": [{"md5": "x"}]}]})")
            << false << ""
            << "" << false << qint64(0) << "";
    QTest::newRow("release without platforms")
            << QByteArray(R"({"releases": [{"version": "2.8"}]})") << false << ""
            << "" << false << qint64(0) << "";
    QTest::newRow("empty releases") << QByteArray(R"({"releases": []})") << false << ""
                                    << "" << false << qint64(0) << "";
    QTest::newRow("missing releases") << QByteArray(R"({"version": "2.8"})") << false << ""
                                      << "" << false << qint64(0) << "";
    QTest::newRow("root is an array") << QByteArray(R"([{"releases": []}])") << false << ""
                                      << "" << false << qint64(0) << "";
    QTest::newRow("not JSON") << QByteArray("<html>502 Bad Gateway</html>") << false << ""
                              << "" << false << qint64(0) << "";
    // Forty bytes end well before the closing brackets, so this is a valid beginning with no end.
    QTest::newRow("truncated") << manifestFor("2.8.0").left(40) << false << ""
                               << "" << false << qint64(0) << "";
}

void tst_SimpleUpdater::parseReleaseManifest()
{
    QFETCH(QByteArray, manifest);
    QFETCH(bool, parsed);

    // A fresh updater for each row, so the values seen after a failed parse are defaults and not
    // leftovers of an earlier row.
    SimpleUpdater updater;
    QCOMPARE(updater.parseReleaseManifest(manifest), parsed);
    QTEST(updater.latestRelease.version, "version");
    QTEST(updater.latestRelease.downloadUrl, "downloadUrl");
    QTEST(updater.latestRelease.isForced, "isForced");
    QTEST(updater.latestRelease.fileSize, "fileSize");
    QTEST(updater.latestRelease.sha256, "sha256");
    QCOMPARE(updater.latestRelease.platform, parsed ? ManifestPlatform::name() : QString());
}

// The second manifest has a higher version but no entry for this platform. Checking the title as
// well as the version would reveal a release that was only partly overwritten.
void tst_SimpleUpdater::failedParseKeepsPreviousRelease()
{
    SimpleUpdater updater;
    QVERIFY(updater.parseReleaseManifest(manifestFor("2.8.0")));
    QVERIFY(!updater.parseReleaseManifest(ManifestPlatform::of(R"({"releases": [{"version": "2.9",
        "platforms": [{"name": "other-platform"}]}]})")));
    QCOMPARE(updater.latestRelease.version, QStringLiteral("2.8.0"));
    QCOMPARE(updater.latestRelease.title, QStringLiteral("Pagivo 2.8.0"));
}

// Single-line fields are limited to 200 characters and the description to 65536, in both cases
// counting the ellipsis that marks the cut.
void tst_SimpleUpdater::longFieldsAreCut()
{
    const QString longLine(900 * 1024, QLatin1Char('9'));
    const QString longNotes(900 * 1024, QLatin1Char('n'));
    const QJsonObject platform {{"name", ManifestPlatform::name()},
                                {"md5", longLine},
                                {"sha256", longLine},
                                {"downloadUrl", "https://x.invalid/"}};
    const QJsonObject entry {{"version", QStringLiteral("2.8.") + longLine},
                             {"title", longLine},
                             {"releaseDate", longLine},
                             {"description", longNotes},
                             {"platforms", QJsonArray {platform}}};
    // Six fields of 921600 characters make this more than 5 MB, beyond the size limit of a
    // download, so the bytes go directly to readRelease.
    const QByteArray manifest =
            QJsonDocument(QJsonObject {{"releases", QJsonArray {entry}}}).toJson();
    const std::optional<ReleaseInfo> release = SimpleUpdater::readRelease(manifest);
    QVERIFY(release);
    const QString line = longLine.left(199) + QChar(0x2026);
    // The prefix "2.8." takes 4 of the 200 characters, which leaves 195 nines and the ellipsis.
    QCOMPARE(release->version, QStringLiteral("2.8.") + line.left(195) + QChar(0x2026));
    QCOMPARE(release->title, line);
    QCOMPARE(release->releaseDate, line);
    QCOMPARE(release->md5, line);
    QCOMPARE(release->sha256, line);
    QCOMPARE(release->description, longNotes.left(64 * 1024 - 1) + QChar(0x2026));
    // Still the release on offer.
    QVERIFY(SimpleUpdater::isNewerVersion(release->version, QStringLiteral("2.7.1")));
}

// Qt Test calls this before init() runs for the first row, so it only registers the served files
// and describes the rows; the skipped version is stored in the test itself, where init() can no
// longer clear it. The expectations rest on a running version of 2.7.1.
void tst_SimpleUpdater::startupCheck_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("skipped");
    QTest::addColumn<bool>("noticeShown");
    QTest::addColumn<int>("reported"); // -1: nothing, else whether it was reported as newer

    const qsizetype limit = SimpleUpdater::maximumManifestSize;
    server.serveJson("/updates/newer.json", manifestFor("2.8.0"));
    // The 1024 bytes held back leave room for the rest of the manifest, which is a few hundred
    // bytes, so the total stays just below the limit.
    server.serveJson("/updates/large.json", manifestFor("2.8.0", limit - 1024));
    server.serveJson("/updates/oversized.json", manifestFor("2.8.0", 2 * limit));
    // 64 MiB at 3.2 MB/s: read to its end, it would outlast the wait for the check.
    server.serveSlowly("/updates/endless.json", manifestFor("2.8.0", 64 * limit), 65536, 20, false);
    server.serveJson("/updates/equal.json", manifestFor("2.7.1"));
    server.serveJson("/updates/older.json", manifestFor("2.7.0.9"));
    server.serveJson("/updates/longer.json", manifestFor("2.8.0.0"));
    server.serveJson("/updates/broken.json", "{\"releases\": [");
    // On Linux: a release that offers only its Windows installer.
    server.serveJson("/updates/elsewhere.json", ManifestPlatform::of(R"({"releases": [
        {"version": "2.8.0", "platforms": [{"name": "other-platform", "fileSize": 1024,
            "downloadUrl": "https://example.invalid/o.exe",
            "md5": "0cc175b9c0f1b6a831c399e269772661"}]}]})"));

    QTest::newRow("newer") << "/updates/newer.json"
                           << "" << true << 1;
    QTest::newRow("equal") << "/updates/equal.json"
                           << "" << false << 0;
    QTest::newRow("older") << "/updates/older.json"
                           << "" << false << 0;
    // A skipped release still reaches the status bar's indicator, only the notice keeps quiet.
    QTest::newRow("skipped") << "/updates/newer.json"
                             << "2.8.0" << false << 1;
    QTest::newRow("skip matches only the identical text") << "/updates/longer.json"
                                                          << "2.8.0" << true << 1;
    QTest::newRow("just under 1 MiB") << "/updates/large.json"
                                      << "" << true << 1;
    QTest::newRow("over 1 MiB is abandoned") << "/updates/oversized.json"
                                             << "" << false << -1;
    QTest::newRow("endless answer is cut off at 1 MiB") << "/updates/endless.json"
                                                        << "" << false << -1;
    QTest::newRow("no entry for this platform") << "/updates/elsewhere.json"
                                                << "" << false << -1;
    QTest::newRow("unparsable") << "/updates/broken.json"
                                << "" << false << -1;
    QTest::newRow("not found") << "/updates/missing.json"
                               << "" << false << -1;
    QTest::newRow("unreachable") << ""
                                 << "" << false << -1;
}

// The notice and the signal are checked separately because they can differ: a skipped release is
// reported as newer but opens no window.
void tst_SimpleUpdater::startupCheck()
{
    QFETCH(QString, path);
    QFETCH(QString, skipped);
    QFETCH(bool, noticeShown);
    QFETCH(int, reported);
    // Has to be stored before the check starts, as the check decides whether to show the notice.
    if (!skipped.isEmpty())
        QSettings().setValue(QStringLiteral("updater/skippedVersion"), skipped);

    SimpleUpdater updater;
    QSignalSpy versionInfo(&updater, &SimpleUpdater::versionInfoReceived);
    runCheck(updater,
             path.isEmpty() ? TestHttpServer::unreachableUrl("/updates/x.json") : server.url(path));
    QCOMPARE(NoticeWindows::open().size(), noticeShown ? 1 : 0);
    // A check that fails emits no signal at all, which differs from one that finds no newer
    // version and reports false.
    QCOMPARE(versionInfo.size(), reported < 0 ? 0 : 1);
    if (reported >= 0)
        QCOMPARE(versionInfo.first().at(1).toBool(), reported == 1);
}

void tst_SimpleUpdater::noticeShowsTheOfferedRelease()
{
    server.serveJson("/updates/update-config-zh.json", manifestFor("2.8.0"));
    const qsizetype before = server.requests().size();

    SimpleUpdater updater;
    runCheck(updater, server.url("/updates/update-config-zh.json"));

    // The index noted above selects the first request made by this test. If none arrived, value()
    // returns an empty request and the comparisons fail without reading past the end.
    const TestHttpServer::Request request = server.requests().value(before);
    QCOMPARE(request.target, QByteArray("/updates/update-config-zh.json"));
    QCOMPARE(request.headers.value("user-agent"), QByteArray("Pagivo/2.7.1"));
    QCOMPARE(request.headers.value("accept"), QByteArray("application/json"));

    const QList<UpdateDialog *> notices = NoticeWindows::open();
    QCOMPARE(notices.size(), 1);
    UpdateDialog *notice = notices.first();
    // The notice must not block the application at startup. As it has no parent to delete it, it
    // has to delete itself when closed.
    QVERIFY(!notice->isModal());
    QVERIFY(!notice->parentWidget());
    QVERIFY(notice->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(notice->releaseInfo.version, QStringLiteral("2.8.0"));
    QCOMPARE(notice->titleLabel->text(), QStringLiteral("发现新版本 2.8.0"));
}

void tst_SimpleUpdater::silentServerTimesOut()
{
    // The check is silent: giving up writes nothing to the log either.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    // Accepts the connection and then says nothing for a minute.
    server.serveJson("/updates/silent.json", manifestFor("2.8.0"), 60000);
    SimpleUpdater updater;
    // 300 ms lies far below both the server's delay of a minute and the 10 seconds runCheck waits,
    // so only the updater's own timeout can end the check in time.
    updater.setTransferTimeout(300);
    QSignalSpy versionInfo(&updater, &SimpleUpdater::versionInfoReceived);
    runCheck(updater, server.url("/updates/silent.json"));
    QVERIFY(NoticeWindows::open().isEmpty());
    QVERIFY(versionInfo.isEmpty());
}

void tst_SimpleUpdater::secondCheckReplacesFirst()
{
    // The first manifest would be answered first; only the second check may count.
    server.serveJson("/updates/first.json", manifestFor("2.8.0"));
    server.serveJson("/updates/second.json", manifestFor("2.9.0"), 300);

    // runCheck is not used because it would wait for the first reply. Both checks start without
    // returning to the event loop, so the first reply cannot be handled before the second check
    // replaces it.
    SimpleUpdater updater;
    updater.setUpdateUrl(server.url("/updates/first.json").toString());
    updater.checkForUpdatesSilently();
    updater.setUpdateUrl(server.url("/updates/second.json").toString());
    updater.checkForUpdatesSilently();
    QTRY_VERIFY_WITH_TIMEOUT(!updater.currentReply, 10000);
    QCoreApplication::processEvents();

    const QList<UpdateDialog *> notices = NoticeWindows::open();
    // If the first reply still counted, there would be a second notice or one showing 2.8.0.
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.first()->releaseInfo.version, QStringLiteral("2.9.0"));
}

void tst_SimpleUpdater::emptyAddressSendsNothing()
{
    const qsizetype before = server.requests().size();
    SimpleUpdater updater;
    // Must come before the check. It also makes the warning compulsory, since the test fails if
    // the expected message never appears.
    QTest::ignoreMessage(QtWarningMsg, "Update URL is not set");
    updater.checkForUpdatesSilently();
    QVERIFY(!updater.currentReply);
    // Gives a request sent by mistake time to reach the server before the count is compared.
    QTest::qWait(50);
    QCOMPARE(server.requests().size(), before);
}

// The notices are widgets, so the tests need the QApplication this macro creates. The moc include
// after it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_SimpleUpdater)
#include "tst_simpleupdater.moc"

// The release manifest as a release host may serve it: fetched by the start-up check through
// its own request (a data: address stands in for the host), every text the check hands on
// shown as the program shows it, in the update notice and in the download dialog, and the
// release text held to what the program promises of it.

#include "fuzzapplication.h"

#include "update/downloadupdatedialog.h"
#include "update/releaseinfo.h"
#include "update/releasetext.h"
#include "update/simpleupdater.h"
#include "update/updatedialog.h"
#include "update/versioninfo.h"

#include <QApplication>
#include <QByteArray>
#include <QEventLoop>
#include <QNetworkReply>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// Manifests are a few kilobytes; the check's own size limit is far above what is worth trying.
constexpr qsizetype maximumInputBytes = 64 * 1024;
// A data: answer comes at once; a check still pending after this never ends.
constexpr int checkTimeoutMs = 10000;

/** What the last check handed on to the main window. */
struct Release
{
    bool received = false;
    bool hasUpdate = false;
    VersionInfo offer;
};

Release lastRelease;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_manifest: %s\n", what);
    std::abort();
}

void takeRelease(const QString &latestVersion, bool hasUpdate, const QString &updateUrl,
                 const QString &updateLog, const QString &checksumMD5, const QString &updateSize)
{
    Q_UNUSED(updateUrl);
    lastRelease.received = true;
    lastRelease.hasUpdate = hasUpdate;
    // As the main window hands it to the download dialog.
    lastRelease.offer = {latestVersion, updateLog, updateSize, checksumMD5, QString()};
}

SimpleUpdater &updater()
{
    // One checker for the whole run, as the program has one for its whole life.
    static SimpleUpdater *const shared = [] {
        auto *created = new SimpleUpdater;
        QObject::connect(created, &SimpleUpdater::versionInfoReceived, created, &takeRelease);
        return created;
    }();
    return *shared;
}

// Returns once the check has handled its answer and let go of the request.
void runCheck(const QByteArray &manifest)
{
    SimpleUpdater &checker = updater();
    checker.setUpdateUrl(QStringLiteral("data:application/json;base64,")
                         + QString::fromLatin1(manifest.toBase64()));
    lastRelease = Release();
    checker.checkForUpdatesSilently();
    auto *request = checker.findChild<QNetworkReply *>();
    if (!request)
        fail("the check sent no request");

    QEventLoop loop;
    QObject::connect(request, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer::singleShot(checkTimeoutMs, &loop, [] { fail("the check never ended"); });
    loop.exec();
}

// Grabbing a dialog lays it out and paints it, with every resource its texts ask for.
void showNotices()
{
    int notices = 0;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *notice = qobject_cast<UpdateDialog *>(window)) {
            ++notices;
            notice->grab();
            delete notice;
        }
    }
    if (notices > (lastRelease.hasUpdate ? 1 : 0))
        fail("a notice opened that no newer release asked for");
}

void showDownloadOffer()
{
    // The window's update indicator offers the download only for a newer release.
    if (!lastRelease.hasUpdate)
        return;
    DownloadUpdateDialog dialog(lastRelease.offer);
    dialog.grab();
}

// The check reads the manifest through readRelease(); what it reads is cut to size, and its
// notes keep no element that could load anything.
void checkReleaseText(const QByteArray &manifest)
{
    const std::optional<ReleaseInfo> release = SimpleUpdater::readRelease(manifest);
    if (release.has_value() != lastRelease.received)
        fail("the check and readRelease() disagree about the manifest");
    if (!release)
        return;
    for (const QString *line : {&release->version, &release->title, &release->releaseDate}) {
        if (line->size() > ReleaseText::lineLimit)
            fail("a one-line field is longer than its limit");
    }
    if (release->description.size() > ReleaseText::notesLimit)
        fail("the notes are longer than their limit");
    if (ReleaseText::safeHtml(release->description)
                .contains(QLatin1String("<img"), Qt::CaseInsensitive))
        fail("the notes keep an image");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Q_UNUSED(argc);
    FuzzApplication::ensure((*argv)[0]);
    updater();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > std::size_t(maximumInputBytes))
        return -1;
    const QByteArray manifest(reinterpret_cast<const char *>(data), qsizetype(size));
    runCheck(manifest);
    checkReleaseText(manifest);
    showNotices();
    showDownloadOffer();
    return 0;
}

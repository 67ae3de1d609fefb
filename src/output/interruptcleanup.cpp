#include "output/interruptcleanup.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <atomic>
#include <csignal>
#include <cstring>
#include <limits.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX
namespace {

// A signal handler may only read memory that is ready before it runs and call functions
// that are safe there (unlink, raise): the names wait in fixed entries, each marked in use
// once its name is complete.
struct Entry
{
    std::atomic<bool> inUse {false};
    char path[PATH_MAX] = {};
};

// An export names its partial PDF and its band store; the spare entries cost nothing.
Entry entries[8];
int liveCleanups = 0;

const int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previousEnding[std::size(endingSignals)];
struct sigaction previousFileSizeLimit;

extern "C" void removeFilesAndEnd(int signal)
{
    for (Entry &entry : entries) {
        if (entry.inUse.load())
            ::unlink(entry.path);
    }
    // With the action it had before, the signal now does what it would have done: as a
    // rule, end the process. It is delivered once this handler returns.
    for (size_t i = 0; i < std::size(endingSignals); ++i) {
        if (endingSignals[i] == signal)
            sigaction(signal, &previousEnding[i], nullptr);
    }
    ::raise(signal);
}

void installHandlers()
{
    struct sigaction ending
    {
    };
    ending.sa_handler = removeFilesAndEnd;
    sigemptyset(&ending.sa_mask);
    for (size_t i = 0; i < std::size(endingSignals); ++i) {
        sigaction(endingSignals[i], nullptr, &previousEnding[i]);
        // A process started with the signal ignored (nohup, a background job) keeps it so.
        if (previousEnding[i].sa_handler != SIG_IGN)
            sigaction(endingSignals[i], &ending, nullptr);
    }
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &previousFileSizeLimit);
}

void restoreHandlers()
{
    for (size_t i = 0; i < std::size(endingSignals); ++i)
        sigaction(endingSignals[i], &previousEnding[i], nullptr);
    sigaction(SIGXFSZ, &previousFileSizeLimit, nullptr);
}

} // namespace

InterruptCleanup::InterruptCleanup(const QString &fileName)
{
    const QByteArray path = QFile::encodeName(QFileInfo(fileName).absoluteFilePath());
    for (int i = 0; i < int(std::size(entries)) && entryIndex < 0; ++i) {
        if (!entries[i].inUse.load() && path.size() < qsizetype(sizeof entries[i].path))
            entryIndex = i;
    }
    if (entryIndex >= 0) {
        std::memcpy(entries[entryIndex].path, path.constData(), size_t(path.size()) + 1);
        entries[entryIndex].inUse.store(true);
    }
    if (liveCleanups++ == 0)
        installHandlers();
}

InterruptCleanup::~InterruptCleanup()
{
    if (entryIndex >= 0)
        entries[entryIndex].inUse.store(false);
    if (--liveCleanups == 0)
        restoreHandlers();
}

#else

InterruptCleanup::InterruptCleanup(const QString &) { }

InterruptCleanup::~InterruptCleanup() { }

#endif

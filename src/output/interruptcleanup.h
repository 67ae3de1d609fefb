#pragma once

#include <QString>

/**
 * Keeps a temporary file of an export from outliving the process. While a cleanup lives,
 * Ctrl+C, SIGTERM or SIGHUP first removes every file that a live cleanup names and then
 * ends the process as the signal would have; and a file-size limit (ulimit -f) makes the
 * write that reaches it fail, so the export reports it, where the system would otherwise
 * end the process without a word. A signal that the process ignores stays ignored.
 *
 * Made and destroyed on one thread; the signal may arrive on any. On systems without these
 * signals a cleanup does nothing.
 */
class InterruptCleanup
{
public:
    /** Removes \a fileName on an interrupting signal until the cleanup is destroyed. */
    explicit InterruptCleanup(const QString &fileName);
    ~InterruptCleanup();

    InterruptCleanup(const InterruptCleanup &) = delete;
    InterruptCleanup &operator=(const InterruptCleanup &) = delete;

private:
    int entryIndex = -1;
};

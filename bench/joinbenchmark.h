#pragma once

#include <QString>
#include <QStringList>

class QTemporaryDir;

/**
 * Joining a scroll through a chat captured as ten phone screenshots of 1080 x 2340, with a
 * status bar and an input box on every one: the search for bars and repeats against the
 * decoding of the captures, and the peak memory against the joined image.
 */
class JoinBenchmark
{
public:
    struct Figures
    {
        double decodeMs = 0;
        double searchMs = 0;
        double joinMs = 0;
        qint64 joinedBytes = 0;
        /** Whether the join shows the chat exactly: every row once, the bars once. */
        bool exact = false;
    };

    /** Writes the captures into \a dir. */
    explicit JoinBenchmark(const QTemporaryDir &dir);

    const QStringList &captures() const { return paths; }
    Figures measure() const;

    /** The peak memory run in a process of its own: prints the peak before and after. */
    static int measureMemory(const QStringList &paths);

private:
    QStringList paths;
    QString expectedPath;
};

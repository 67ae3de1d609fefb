/*
 * Supplies the fastest wall time of a repeated task and the process's peak memory as Linux reports
 * it.
 */
#include "measuring.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <chrono>

double bestMs(int runs, const std::function<void()> &prepare, const std::function<void()> &work)
{
    double best = 0;
    for (int i = 0; i < runs; ++i) {
        // Runs before the clock starts, so its cost stays out of the result.
        prepare();
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
        if (i == 0 || took.count() < best)
            best = took.count();
    }
    return best;
}

qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // The kernel gives the value in units of 1024 bytes: "VmHWM: 2000 kB" becomes 2048000.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

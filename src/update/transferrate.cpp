/*
 * Keeps running byte totals, trimmed to a sliding window as they arrive, and divides the growth
 * between two of them by the time between them.
 */
#include "update/transferrate.h"

void TransferRate::reset()
{
    reports.clear();
}

void TransferRate::addReport(qint64 timeMs, qint64 bytes)
{
    if (!reports.isEmpty() && bytes < reports.constLast().bytes)
        reports.clear();
    reports.append({timeMs, bytes});
    // One report at or before the window's start stays as the point the window counts from.
    while (reports.size() > 2 && reports.at(1).timeMs <= timeMs - windowMs)
        reports.removeFirst();
}

qint64 TransferRate::bytesPerSecond(qint64 nowMs) const
{
    if (reports.isEmpty())
        return 0;
    const Report &last = reports.constLast();
    const Report *first = &reports.constFirst();
    // With reports at 0, 1000 and 2500 ms and nowMs at 2500, counting starts from 0. After a
    // silent window, first reaches last and the result is 0.
    for (const Report &report : reports) {
        if (report.timeMs > nowMs - windowMs)
            break;
        first = &report;
    }
    const qint64 elapsed = last.timeMs - first->timeMs;
    if (elapsed <= 0)
        return 0;
    return (last.bytes - first->bytes) * 1000 / elapsed;
}

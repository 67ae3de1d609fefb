#pragma once

#include <QList>
#include <QtGlobal>

/**
 * The rate of a transfer over its last two seconds of progress reports. Reports arrive
 * irregularly (Qt sends at most one every 150 ms, a slow server less often), so the bytes
 * counted between two display ticks jump between nothing and several reports' worth; the
 * span between reports a second or two apart does not.
 */
class TransferRate
{
public:
    static constexpr qint64 windowMs = 2000;

    /** Forgets every report, for a new transfer. */
    void reset();

    /**
     * Records that \a bytes had arrived in all by \a timeMs (milliseconds on any steady
     * clock). A count below the previous one is a transfer that started over.
     */
    void addReport(qint64 timeMs, qint64 bytes);

    /**
     * Bytes per second over the reports of the last windowMs before \a nowMs. 0 until two
     * reports span some time, and once windowMs have passed without a report.
     */
    qint64 bytesPerSecond(qint64 nowMs) const;

private:
    struct Report
    {
        qint64 timeMs;
        qint64 bytes;
    };

    /** In time order; the first one may lie before the window as its starting point. */
    QList<Report> reports;
};

#pragma once

#include <QtGlobal>

#include <functional>

// What every benchmark measures with.

/**
 * The best of \a runs runs of \a work in milliseconds, each after \a prepare: the machine is
 * shared, and only interference makes a run slower.
 */
double bestMs(int runs, const std::function<void()> &prepare, const std::function<void()> &work);

/** The largest resident size of this process so far, in bytes; -1 when unknown. */
qint64 peakResidentBytes();

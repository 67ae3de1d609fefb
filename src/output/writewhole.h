#pragma once

#include <QtGlobal>

class QIODevice;

/**
 * Writes all \a size bytes of \a data to \a device; returns false as soon as a write takes
 * none. A file system that fills up takes part of a piece and reports the full disk only at
 * the next write, so a short write is continued rather than taken as the end: the device's
 * error then tells why.
 */
bool writeWhole(QIODevice *device, const char *data, qint64 size);

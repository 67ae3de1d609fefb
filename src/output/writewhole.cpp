/*
 * Loops over partial writes until the buffer is used up; a size of zero succeeds without writing.
 */
#include "output/writewhole.h"

#include <QIODevice>

bool writeWhole(QIODevice *device, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 written = device->write(data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

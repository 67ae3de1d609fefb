/*
 * Decodes integers and byte runs from a device through one window in memory that is refilled on
 * demand. Reads ask buffered() to bring their bytes into the window and then advance the position,
 * while skips and seeks just move the position. A request that cannot be met ends in runOut(),
 * whose mark no later call clears, so a caller may check once after several reads.
 */
#include "document/bytecursor.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

const qint64 windowSize = 64 * 1024;

} // namespace

ByteCursor::ByteCursor(QIODevice *device, ByteOrder order)
    : device(device)
    , deviceSize(device->size())
    , byteOrder(order)
{
}

quint8 ByteCursor::u8()
{
    return quint8(number(1));
}

quint16 ByteCursor::u16()
{
    return quint16(number(2));
}

quint32 ByteCursor::u32()
{
    return number(4);
}

quint32 ByteCursor::number(int size)
{
    if (!buffered(size)) {
        runOut();
        return 0;
    }
    const char *bytes = window.constData() + (pos - windowStart);
    quint32 value = 0;
    for (int i = 0; i < size; ++i) {
        // Bytes 12 34 (hex) get the shifts 8 and 0 in big-endian order, giving 0x1234, but 0 and 8
        // in little-endian order, giving 0x3412.
        const int shift = byteOrder == ByteOrder::BigEndian ? 8 * (size - 1 - i) : 8 * i;
        value |= quint32(quint8(bytes[i])) << shift;
    }
    pos += size;
    return value;
}

QByteArray ByteCursor::bytes(qint64 count)
{
    if (count < 0 || !buffered(count)) {
        runOut();
        return QByteArray();
    }
    const QByteArray part = window.mid(pos - windowStart, count);
    pos += count;
    return part;
}

void ByteCursor::skip(qint64 count)
{
    if (count < 0 || remaining() < count)
        runOut();
    else
        pos += count;
}

void ByteCursor::seek(qint64 offset)
{
    pos = 0;
    skip(offset);
}

void ByteCursor::skipTo(char byte)
{
    while (buffered(1)) {
        const qint64 at = pos - windowStart;
        const void *found = std::memchr(window.constData() + at, byte, size_t(window.size() - at));
        if (found) {
            pos = windowStart + (static_cast<const char *>(found) - window.constData());
            return;
        }
        // Moving to the window's end makes the next buffered(1) load the bytes that follow.
        pos = windowStart + window.size();
    }
    runOut();
}

bool ByteCursor::buffered(qint64 count)
{
    // Tested before the device is read, so a bogus length cannot request a buffer larger than the
    // file.
    if (count > remaining())
        return false;
    if (pos >= windowStart && pos + count <= windowStart + window.size())
        return true;
    if (!device->seek(pos))
        return false;
    window = device->read(std::max(count, std::min(windowSize, remaining())));
    windowStart = pos;
    // Fewer bytes than the size promised: the file shrank while it was read.
    return window.size() >= count;
}

void ByteCursor::runOut()
{
    pos = deviceSize;
    ranOut = true;
}

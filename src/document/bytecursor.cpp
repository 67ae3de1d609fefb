#include "document/bytecursor.h"

#include <cstring>

ByteCursor::ByteCursor(QByteArrayView data, ByteOrder order)
    : data(data)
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
    if (remaining() < size) {
        pos = data.size();
        ranOut = true;
        return 0;
    }
    quint32 value = 0;
    for (int i = 0; i < size; ++i) {
        const int shift = byteOrder == ByteOrder::BigEndian ? 8 * (size - 1 - i) : 8 * i;
        value |= quint32(quint8(data[pos + i])) << shift;
    }
    pos += size;
    return value;
}

QByteArrayView ByteCursor::bytes(qint64 count)
{
    if (count < 0 || remaining() < count) {
        skip(count);
        return {};
    }
    const QByteArrayView part = data.sliced(pos, count);
    pos += count;
    return part;
}

void ByteCursor::skip(qint64 count)
{
    if (count < 0 || remaining() < count) {
        pos = data.size();
        ranOut = true;
        return;
    }
    pos += count;
}

void ByteCursor::seek(qint64 offset)
{
    pos = 0;
    skip(offset);
}

void ByteCursor::skipTo(char byte)
{
    const void *found =
            atEnd() ? nullptr : std::memchr(data.data() + pos, byte, size_t(remaining()));
    if (!found) {
        pos = data.size();
        ranOut = true;
        return;
    }
    pos = static_cast<const char *>(found) - data.data();
}

#pragma once

#include <QByteArray>

class QIODevice;

/**
 * Reads numbers from a file that may be cut short, crafted, or shrink while it is read: a
 * read past the end yields 0 and marks the cursor as overrun. The device is read in small
 * windows, so that walking the framing of a large image costs little memory.
 */
class ByteCursor
{
public:
    enum class ByteOrder { BigEndian, LittleEndian };

    /** Reads \a device, open for reading, from its start; moves its position while it reads. */
    explicit ByteCursor(QIODevice *device, ByteOrder order = ByteOrder::BigEndian);

    void setByteOrder(ByteOrder order) { byteOrder = order; }

    quint8 u8();
    quint16 u16();
    quint32 u32();
    /** The next \a count bytes, or an empty array (and an overrun) when fewer are left. */
    QByteArray bytes(qint64 count);
    void skip(qint64 count);
    /** Moves to \a offset from the start; an offset past the end is an overrun. */
    void seek(qint64 offset);
    /** Moves to the next \a byte at or after the position, or to the end (an overrun). */
    void skipTo(char byte);

    qint64 position() const { return pos; }
    /** The size of the device when the cursor was made. */
    qint64 size() const { return deviceSize; }
    qint64 remaining() const { return deviceSize - pos; }
    bool atEnd() const { return pos >= deviceSize; }
    /** Whether a read, skip or seek has asked for more bytes than there are. */
    bool overrun() const { return ranOut; }

private:
    quint32 number(int size);
    /** Whether the window holds the \a count bytes from the position, reading them if not. */
    bool buffered(qint64 count);
    void runOut();

    QIODevice *device;
    qint64 deviceSize;
    ByteOrder byteOrder;
    qint64 pos = 0;
    bool ranOut = false;
    QByteArray window;
    qint64 windowStart = 0;
};

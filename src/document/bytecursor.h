#pragma once

#include <QByteArrayView>

/**
 * Reads numbers from the bytes of a file that may be cut short or crafted: a read past the
 * end yields 0 and marks the cursor as overrun instead of touching memory it does not own.
 */
class ByteCursor
{
public:
    enum class ByteOrder { BigEndian, LittleEndian };

    explicit ByteCursor(QByteArrayView data, ByteOrder order = ByteOrder::BigEndian);

    void setByteOrder(ByteOrder order) { byteOrder = order; }

    quint8 u8();
    quint16 u16();
    quint32 u32();
    /** The next \a count bytes, or an empty view (and an overrun) when fewer are left. */
    QByteArrayView bytes(qint64 count);
    void skip(qint64 count);
    /** Moves to \a offset from the start; an offset past the end is an overrun. */
    void seek(qint64 offset);
    /** Moves to the next \a byte at or after the position, or to the end (an overrun). */
    void skipTo(char byte);

    qint64 position() const { return pos; }
    qint64 remaining() const { return data.size() - pos; }
    bool atEnd() const { return pos >= data.size(); }
    /** Whether a read, skip or seek has asked for more bytes than there are. */
    bool overrun() const { return ranOut; }

private:
    quint32 number(int size);

    QByteArrayView data;
    ByteOrder byteOrder;
    qint64 pos = 0;
    bool ranOut = false;
};

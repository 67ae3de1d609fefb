#include "document/bytecursor.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_ByteCursor : public QObject
{
    Q_OBJECT

private slots:
    void readsAcrossWindowEdges();
    void overrunsAtTheEnd();
    void fileThatShrinksIsAnOverrun();
};

namespace {

// 200 KB in which byte i is i % 251, so no byte is 0xff except where a test puts one.
QByteArray pattern()
{
    QByteArray data(200 * 1024, 0);
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i % 251);
    return data;
}

} // namespace

void tst_ByteCursor::readsAcrossWindowEdges()
{
    QByteArray data = pattern();
    data[150000] = char(0xff);
    QBuffer buffer(&data);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    ByteCursor cursor(&buffer);

    QCOMPARE(cursor.u8(), quint8(0));
    // 65534 % 251 is 23: the bytes 23, 24, 25, 26 straddle the first 64 KB window's end.
    cursor.seek(65534);
    QCOMPARE(cursor.u32(), quint32(0x1718191a));
    cursor.seek(65534);
    cursor.setByteOrder(ByteCursor::ByteOrder::LittleEndian);
    QCOMPARE(cursor.u32(), quint32(0x1a191817));
    QCOMPARE(cursor.position(), qint64(65538));
    // Back before the window it has moved on to.
    cursor.seek(65535);
    QCOMPARE(cursor.u16(), quint16(0x1918));
    cursor.seek(131070);
    QCOMPARE(cursor.bytes(10), data.mid(131070, 10));
    // The search runs over two window edges to the one 0xff byte.
    cursor.seek(10);
    cursor.skipTo(char(0xff));
    QCOMPARE(cursor.position(), qint64(150000));
    QVERIFY(!cursor.overrun());
    cursor.skip(1);
    cursor.skipTo(char(0xff));
    QVERIFY(cursor.overrun());
}

void tst_ByteCursor::overrunsAtTheEnd()
{
    QByteArray data = QByteArray::fromHex("0102030405");
    QBuffer buffer(&data);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    ByteCursor cursor(&buffer);

    cursor.seek(5);
    QVERIFY(cursor.atEnd());
    QVERIFY2(!cursor.overrun(), "the end itself is a valid position");
    cursor.seek(3);
    QCOMPARE(cursor.u32(), quint32(0));
    QVERIFY(cursor.overrun());
    QVERIFY(cursor.atEnd());

    ByteCursor negative(&buffer);
    QCOMPARE(negative.bytes(-1), QByteArray());
    QVERIFY(negative.overrun());
    ByteCursor beyond(&buffer);
    beyond.skip(6);
    QVERIFY(beyond.overrun());
}

void tst_ByteCursor::fileThatShrinksIsAnOverrun()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shrinking.bmp"));
    QFile writer(path);
    QVERIFY(writer.open(QIODevice::WriteOnly));
    QVERIFY(writer.write(pattern()) == 200 * 1024);
    writer.close();

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    ByteCursor cursor(&file);
    QCOMPARE(cursor.u8(), quint8(0));
    // Another program cuts the file while it is being read.
    QVERIFY(QFile::resize(path, 1000));
    cursor.seek(100000);
    QCOMPARE(cursor.u32(), quint32(0));
    QVERIFY(cursor.overrun());
}

QTEST_GUILESS_MAIN(tst_ByteCursor)
#include "tst_bytecursor.moc"

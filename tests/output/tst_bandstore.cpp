#include "output/bandstore.h"

#include "support/smallfilesystem.h"

#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

class tst_BandStore : public QObject
{
    Q_OBJECT

private slots:
    void bandsWrittenAtOnceReadBackWhole();
    void appendAfterReadGoesToTheEnd();
    void readAfterAppendSeesEverything();
    void writerKeepsTheOrderOfItsPieces_data();
    void writerKeepsTheOrderOfItsPieces();
    void sinkThatStopsEndsTheRead();
    void failedWriteIsReported();
    void fileGoesWithTheStore();
    void noStoreInAMissingFolder();

private:
    static QByteArray contentsOf(const BandStore &store, qsizetype band);
    static QStringList filesIn(const QString &folder);
};

QByteArray tst_BandStore::contentsOf(const BandStore &store, qsizetype band)
{
    QByteArray read;
    const bool whole = store.read(band, [&read](const char *data, qint64 size) {
        read.append(data, qsizetype(size));
        return true;
    });
    return whole ? read : QByteArrayLiteral("(unreadable)");
}

QStringList tst_BandStore::filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

void tst_BandStore::bandsWrittenAtOnceReadBackWhole()
{
    // Encoders on several threads interleave their pieces in the file; each band still reads
    // back as its own bytes in order, whether written in small pieces or large ones.
    const QTemporaryDir dir;
    BandStore store(dir.filePath(QStringLiteral("out.pdf")));
    QVERIFY(store.isOpen());
    const int bands = 8;
    QList<QByteArray> expected;
    for (int band = 0; band < bands; ++band) {
        QCOMPARE(store.addBand(), qsizetype(band));
        QByteArray data;
        for (int i = 0; i < 300000 + band * 1000; ++i)
            data.append(char('a' + (i * 7 + band) % 26));
        expected << data;
    }
    // A band may also stay empty.
    QCOMPARE(store.addBand(), qsizetype(bands));
    QtConcurrent::blockingMap(QList<int> {0, 1, 2, 3, 4, 5, 6, 7}, [&](int band) {
        BandStore::Writer writer(&store, band);
        const QByteArray &data = expected.at(band);
        // Odd bands arrive a few bytes at a time, as JPEG leaves its encoder; even bands
        // in pieces larger than the writer gathers.
        const qsizetype step = band % 2 ? 4096 + band : 100000;
        for (qsizetype at = 0; at < data.size(); at += step)
            writer.write(data.mid(at, step));
        QVERIFY(writer.finish());
    });

    for (int band = 0; band < bands; ++band) {
        QCOMPARE(store.size(band), qint64(expected.at(band).size()));
        QCOMPARE(contentsOf(store, band), expected.at(band));
    }
    QCOMPARE(store.size(bands), qint64(0));
    QCOMPARE(contentsOf(store, bands), QByteArray());
}

void tst_BandStore::appendAfterReadGoesToTheEnd()
{
    // The first band lies before the second in the file, so reading it leaves the file's
    // position inside: an append there would overwrite the second band.
    const QTemporaryDir dir;
    BandStore store(dir.filePath(QStringLiteral("out.pdf")));
    const QByteArray first(100000, 'a');
    const QByteArray second(100000, 'b');
    for (const QByteArray *data : {&first, &second}) {
        const qsizetype band = store.addBand();
        QVERIFY(store.append(band, data->constData(), data->size()));
    }
    QCOMPARE(contentsOf(store, 0), first);

    const qsizetype late = store.addBand();
    QVERIFY(store.append(late, "late", 4));

    QCOMPARE(contentsOf(store, late), QByteArrayLiteral("late"));
    QCOMPARE(contentsOf(store, 1), second);
    QCOMPARE(contentsOf(store, 0), first);
}

void tst_BandStore::readAfterAppendSeesEverything()
{
    // Pieces that follow each other in the file make one; each read sees all of them.
    const QTemporaryDir dir;
    BandStore store(dir.filePath(QStringLiteral("out.pdf")));
    const qsizetype band = store.addBand();
    QByteArray expected;
    for (int piece = 0; piece < 4; ++piece) {
        const QByteArray data(1000 + piece * 70000, char('p' + piece));
        QVERIFY(store.append(band, data.constData(), data.size()));
        expected += data;
        QCOMPARE(store.size(band), qint64(expected.size()));
        QCOMPARE(contentsOf(store, band), expected);
    }
}

void tst_BandStore::writerKeepsTheOrderOfItsPieces_data()
{
    QTest::addColumn<QList<int>>("pieces");

    // The writer gathers small pieces and passes large ones straight on.
    QTest::newRow("small pieces") << QList<int> {10, 20, 30};
    QTest::newRow("large piece after gathered bytes") << QList<int> {10, 100000, 20};
    QTest::newRow("large pieces only") << QList<int> {70000, 100000};
    QTest::newRow("gathered bytes that fill up") << QList<int> {60000, 10000, 5};
}

void tst_BandStore::writerKeepsTheOrderOfItsPieces()
{
    QFETCH(QList<int>, pieces);

    const QTemporaryDir dir;
    BandStore store(dir.filePath(QStringLiteral("out.pdf")));
    const qsizetype band = store.addBand();
    QByteArray expected;
    {
        BandStore::Writer writer(&store, band);
        for (int i = 0; i < pieces.size(); ++i) {
            const QByteArray piece(pieces.at(i), char('a' + i));
            QCOMPARE(writer.write(piece), qint64(piece.size()));
            expected += piece;
        }
        QVERIFY(writer.finish());
    }
    QCOMPARE(contentsOf(store, band), expected);
}

void tst_BandStore::sinkThatStopsEndsTheRead()
{
    const QTemporaryDir dir;
    BandStore store(dir.filePath(QStringLiteral("out.pdf")));
    const qsizetype band = store.addBand();
    QVERIFY(store.append(band, QByteArray(200000, 'x').constData(), 200000));
    int calls = 0;
    QVERIFY(!store.read(band, [&calls](const char *, qint64) { return ++calls < 2; }));
    QCOMPARE(calls, 2);
}

void tst_BandStore::failedWriteIsReported()
{
    // A disk with room for a little more than the first piece.
    if (!SmallFileSystem::canMount())
        QSKIP("mounting a small file system needs root");
    const QTemporaryDir dir;
    const SmallFileSystem disk(dir.filePath(QStringLiteral("disk")), QStringLiteral("96k"));
    QVERIFY(disk.isMounted());
    BandStore store(dir.filePath(QStringLiteral("disk/out.pdf")));
    QVERIFY(store.isOpen());
    const qsizetype band = store.addBand();
    const QByteArray piece(64 * 1024, 'x');
    QVERIFY(store.append(band, piece.constData(), piece.size()));
    QVERIFY(store.failure());

    BandStore::Writer writer(&store, band);
    QCOMPARE(writer.write(piece), qint64(-1));
    // The writer stays failed, and the store tells why.
    QCOMPARE(writer.write("more"), qint64(-1));
    QVERIFY(!writer.finish());
    QCOMPARE(store.failure().failure(), ExportResult::Failure::DiskFull);
    QCOMPARE(store.failure().detail(), QStringLiteral("No space left on device"));
}

void tst_BandStore::fileGoesWithTheStore()
{
    const QTemporaryDir dir;
    {
        BandStore store(dir.filePath(QStringLiteral("out.pdf")));
        QVERIFY(store.append(store.addBand(), "data", 4));
        QCOMPARE(contentsOf(store, 0), QByteArrayLiteral("data"));
        // Where the system makes temporary files without a name (Linux, on most file
        // systems), there is nothing in the folder to remove, and this test cannot fail.
        if (filesIn(dir.path()).isEmpty())
            QSKIP("the band file has no name on this system: it goes with the process");
        QCOMPARE(filesIn(dir.path()).size(), 1);
    }
    QCOMPARE(filesIn(dir.path()), QStringList());
}

void tst_BandStore::noStoreInAMissingFolder()
{
    const QTemporaryDir dir;
    const BandStore store(dir.filePath(QStringLiteral("missing/out.pdf")));
    QVERIFY(!store.isOpen());
}

QTEST_GUILESS_MAIN(tst_BandStore)
#include "tst_bandstore.moc"

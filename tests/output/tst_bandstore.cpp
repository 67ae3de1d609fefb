#include "output/bandstore.h"

#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

class tst_BandStore : public QObject
{
    Q_OBJECT

private slots:
    void bandsWrittenAtOnceReadBackWhole();
    void sinkThatStopsEndsTheRead();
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
    // What is appended after a read goes to the file's end, not where the read stopped.
    QCOMPARE(contentsOf(store, 0), expected.at(0));
    {
        BandStore::Writer writer(&store, bands);
        writer.write("late");
        QVERIFY(writer.finish());
    }
    QCOMPARE(contentsOf(store, bands), QByteArrayLiteral("late"));
    for (int band = 0; band < bands; ++band)
        QCOMPARE(contentsOf(store, band), expected.at(band));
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

void tst_BandStore::fileGoesWithTheStore()
{
    const QTemporaryDir dir;
    {
        BandStore store(dir.filePath(QStringLiteral("out.pdf")));
        QVERIFY(store.append(store.addBand(), "data", 4));
        QCOMPARE(contentsOf(store, 0), QByteArrayLiteral("data"));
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

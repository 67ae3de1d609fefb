/*
 * Compares the MIME types listed in the desktop entry with those QImageReader reports, so that a
 * type missing from either side fails the test.
 */
#include <QFile>
#include <QImageReader>
#include <QSet>
#include <QtTest>

// The menu entry offers Pagivo for exactly the image types it reads.
class tst_DesktopEntry : public QObject
{
    Q_OBJECT

private slots:
    void offersEveryTypeTheProgramReads();
};

void tst_DesktopEntry::offersEveryTypeTheProgramReads()
{
    QFile entry(QStringLiteral(PAGIVO_DESKTOP_ENTRY));
    QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    QSet<QString> offered;
    while (!entry.atEnd()) {
        // Trimming removes the line end, which would otherwise stick to the last type if no
        // semicolon follows it.
        const QString line = QString::fromUtf8(entry.readLine()).trimmed();
        if (line.startsWith(QLatin1String("MimeType=")))
            for (const QString &type : line.mid(9).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                offered.insert(type);
    }
    QSet<QString> readable;
    for (const QByteArray &type : QImageReader::supportedMimeTypes())
        readable.insert(QString::fromLatin1(type));

    // Both differences are checked, since one alone would accept a subset.
    QCOMPARE(offered - readable, QSet<QString>());
    QCOMPARE(readable - offered, QSet<QString>());
}

QTEST_MAIN(tst_DesktopEntry)
#include "tst_desktopentry.moc"

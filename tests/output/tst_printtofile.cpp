/*
 * Points a QPrinter at a path, hands it to a PrintToFile and inspects the directory around
 * commit(). The job gives the printer another output name, so painted pages land beside the
 * target, which must stay as it was until commit(). The order of calls matters: output name first,
 * then the job, check(), painting and commit(). A printer without a file and a target that is not
 * a regular file are tried too.
 */
#include "output/printtofile.h"
#include "output/sheetprinter.h"
#include "popplerpdf.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// A print job sent to a file by the print dialog: the file chosen is replaced only by a
// finished job.
class tst_PrintToFile : public QObject
{
    Q_OBJECT

private slots:
    void jobReplacesOnlyWhenFinished_data();
    void jobReplacesOnlyWhenFinished();
    void printerJobIsLeftAlone();
    void deviceIsRefused();

private:
    static QByteArray contentOf(const QString &path);
    static void printPage(QPrinter &printer, bool finish);

    QTemporaryDir folder;
};

QByteArray tst_PrintToFile::contentOf(const QString &path)
{
    // A missing or unreadable file gives an empty array, just as an empty file does; the directory
    // listing is what tells them apart.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void tst_PrintToFile::printPage(QPrinter &printer, bool finish)
{
    QPainter painter;
    // A failing QVERIFY returns from this helper only: the test is marked as failed, but its
    // caller carries on.
    QVERIFY(painter.begin(&printer));
    painter.fillRect(QRect(0, 0, 200, 200), Qt::black);
    if (finish)
        QVERIFY(painter.end());
    else
        SheetPrinter::abandon(painter, printer);
}

void tst_PrintToFile::jobReplacesOnlyWhenFinished_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("finished");

    QTest::newRow("cancelled over an earlier file") << true << false;
    QTest::newRow("finished over an earlier file") << true << true;
    QTest::newRow("cancelled, nothing there") << false << false;
    QTest::newRow("finished, nothing there") << false << true;
}

void tst_PrintToFile::jobReplacesOnlyWhenFinished()
{
    QFETCH(bool, existing);
    QFETCH(bool, finished);
    // All rows share one temporary folder, so each works in a subdirectory named after its tag;
    // otherwise the files of one row would show in the listing of the next.
    const QString dir =
            folder.path() + QLatin1Char('/') + QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(QDir().mkpath(dir));
    const QString target = dir + QStringLiteral("/printed.pdf");
    const QByteArray earlier("an earlier PDF");
    if (existing) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(target);
    {
        // The inner scope destroys the job before the directory is listed, so whatever is still
        // there then counts as a leftover.
        PrintToFile job(printer);
        QVERIFY(job.check());
        QCOMPARE(job.target(), target);
        QVERIFY(printer.outputFileName() != target);
        printPage(printer, finished);
        // The job wrote beside the file chosen, never into it.
        QCOMPARE(contentOf(target), existing ? earlier : QByteArray());
        if (finished)
            QVERIFY(job.commit());
    }

    if (finished)
        QCOMPARE(PopplerPdf(target).pageCount(), 1);
    else
        QCOMPARE(contentOf(target), existing ? earlier : QByteArray());
    // Listing hidden and system entries as well catches a temporary file whose name starts with a
    // dot.
    const QStringList expected = existing || finished ? QStringList {"printed.pdf"} : QStringList();
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System), expected);
}

void tst_PrintToFile::printerJobIsLeftAlone()
{
    QPrinter printer;
    printer.setOutputFormat(QPrinter::NativeFormat);
    PrintToFile job(printer);
    QVERIFY(job.check());
    QVERIFY(job.target().isEmpty());
    QVERIFY(printer.outputFileName().isEmpty());
    QVERIFY(job.commit());
}

void tst_PrintToFile::deviceIsRefused()
{
    // A FIFO has a path like a file but is not a regular one, so check() must refuse it, and
    // commit() must report the same failure.
    const QString fifo = folder.path() + QStringLiteral("/pipe.pdf");
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fifo);
    PrintToFile job(printer);
    QCOMPARE(job.check().failure(), ExportResult::Failure::NotRegularFile);
    QCOMPARE(job.commit().failure(), ExportResult::Failure::NotRegularFile);
}

QTEST_MAIN(tst_PrintToFile)
#include "tst_printtofile.moc"

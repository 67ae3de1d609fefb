#include "update/downloadupdatedialog.h"
#include "update/transferrate.h"

#include <QTest>

// The download speed is taken over the last two seconds of progress reports, with the clock
// driven by the test: a steady transfer must show a steady figure whenever the display asks.
class tst_TransferRate : public QObject
{
    Q_OBJECT

private slots:
    void steadyTransferShowsASteadyRate_data();
    void steadyTransferShowsASteadyRate();
    void stalledTransferFallsToZero();
    void transferThatStartsOverCountsAfresh();
};

void tst_TransferRate::steadyTransferShowsASteadyRate_data()
{
    QTest::addColumn<QList<qint64>>("intervals");
    QTest::addColumn<QList<qint64>>("pieces");
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<QString>("shown");

    // A display tick every 100 ms sees no report, one or two of them.
    QTest::newRow("1 MB/s reported every 125 ms")
            << QList<qint64> {125} << QList<qint64> {131072} << qint64(1048576) << "1.0 MB/s";
    QTest::newRow("64 KB every half second")
            << QList<qint64> {500} << QList<qint64> {65536} << qint64(131072) << "128.0 KB/s";
    // Irregular reports of uneven pieces that still average 1 MB/s.
    QTest::newRow("1 MB/s in uneven reports")
            << QList<qint64> {150, 300, 150} << QList<qint64> {100000, 314573, 214573}
            << qint64(1048576) << "";
}

void tst_TransferRate::steadyTransferShowsASteadyRate()
{
    QFETCH(QList<qint64>, intervals);
    QFETCH(QList<qint64>, pieces);
    QFETCH(qint64, rate);
    QFETCH(QString, shown);

    TransferRate meter;
    qint64 reportTime = 1000;
    qint64 bytes = 0;
    meter.addReport(reportTime, bytes);
    qsizetype next = 0;
    // Ten seconds of display ticks every 100 ms, with the reports that arrived in between.
    for (qint64 now = 1100; now <= 11000; now += 100) {
        while (reportTime + intervals.at(next % intervals.size()) <= now) {
            reportTime += intervals.at(next % intervals.size());
            bytes += pieces.at(next % pieces.size());
            meter.addReport(reportTime, bytes);
            ++next;
        }
        // From the moment the reports fill the window.
        if (now < 1000 + TransferRate::windowMs)
            continue;
        const qint64 measured = meter.bytesPerSecond(now);
        QVERIFY2(qAbs(measured - rate) <= rate / 20,
                 qPrintable(QStringLiteral("%1 B/s at %2 ms").arg(measured).arg(now)));
        if (!shown.isEmpty())
            QCOMPARE(DownloadUpdateDialog::formatSpeed(measured), shown);
    }
}

void tst_TransferRate::stalledTransferFallsToZero()
{
    TransferRate meter;
    for (qint64 t = 0; t <= 1000; t += 250)
        meter.addReport(t, t * 1000);
    QCOMPARE(meter.bytesPerSecond(1000), qint64(1000000));
    // Still the rate of the last two seconds, then nothing once they hold no transfer.
    QCOMPARE(meter.bytesPerSecond(2900), qint64(1000000));
    QCOMPARE(meter.bytesPerSecond(3100), qint64(0));
}

void tst_TransferRate::transferThatStartsOverCountsAfresh()
{
    TransferRate meter;
    QCOMPARE(meter.bytesPerSecond(0), qint64(0));
    meter.addReport(0, 0);
    meter.addReport(500, 500000);
    meter.addReport(1000, 100000);
    QCOMPARE(meter.bytesPerSecond(1000), qint64(0));
    meter.addReport(1500, 300000);
    QCOMPARE(meter.bytesPerSecond(1500), qint64(400000));
    meter.reset();
    QCOMPARE(meter.bytesPerSecond(1500), qint64(0));
}

QTEST_GUILESS_MAIN(tst_TransferRate)
#include "tst_transferrate.moc"

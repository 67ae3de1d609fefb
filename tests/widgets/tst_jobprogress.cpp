#include "widgets/jobprogress.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QWidget>
#include <QtTest>

// The progress dialog of a job that blocks the interface, driven by steps that take a known
// time, as the sheets of an export do.
class tst_JobProgress : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void shortJobShowsNothing();
    void longJobShowsDialogAdvancingPerStep();
    void cancelStopsTheJob();
    void hiddenWindowShowsNothing();

private:
    /** The job's dialog while it is on screen, else null. */
    QProgressDialog *shownDialog() const;

    std::unique_ptr<QWidget> window;
};

void tst_JobProgress::init()
{
    window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("澜栩长图阅读器"));
    window->resize(400, 300);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void tst_JobProgress::cleanup()
{
    window.reset();
}

QProgressDialog *tst_JobProgress::shownDialog() const
{
    auto *dialog = window->findChild<QProgressDialog *>();
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

void tst_JobProgress::shortJobShowsNothing()
{
    // Ten steps of 5 ms: a tenth of the half second after which the dialog is worth showing.
    JobProgress job(window.get(), QStringLiteral("label"), QStringLiteral("cancel"));
    for (int done = 1; done <= 10; ++done) {
        QThread::msleep(5);
        QVERIFY(job.advance(done, 10));
        QVERIFY(!shownDialog());
    }
    QVERIFY(!job.wasCancelled());
}

void tst_JobProgress::longJobShowsDialogAdvancingPerStep()
{
    // Ten steps of 100 ms: after the first the job looks like it needs most of a second more.
    JobProgress job(window.get(), QStringLiteral("正在导出PDF…"), QStringLiteral("取消"));
    for (int done = 1; done < 4; ++done) {
        QThread::msleep(100);
        QVERIFY(job.advance(done, 10));
        QProgressDialog *dialog = shownDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->value(), done);
        QCOMPARE(dialog->maximum(), 10);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("澜栩长图阅读器"));
        QCOMPARE(dialog->labelText(), QStringLiteral("正在导出PDF…"));
        QVERIFY(dialog->windowModality() == Qt::WindowModal);
    }
    // The last step ends the job without moving a dialog that is about to go.
    QVERIFY(job.advance(10, 10));
}

void tst_JobProgress::cancelStopsTheJob()
{
    JobProgress job(window.get(), QStringLiteral("label"), QStringLiteral("取消"));
    QThread::msleep(100);
    QVERIFY(job.advance(1, 10));
    QProgressDialog *dialog = shownDialog();
    QVERIFY(dialog);
    auto *cancel = dialog->findChild<QPushButton *>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("取消"));

    // Clicked while the job runs: the next step lets the click through and reports it.
    QTimer::singleShot(0, cancel, &QPushButton::click);
    QVERIFY(!job.advance(2, 10));
    QVERIFY(job.wasCancelled());
    QVERIFY(!job.advance(3, 10));
}

void tst_JobProgress::hiddenWindowShowsNothing()
{
    // A window nobody sees, as in a run from the command line: however long the job runs.
    window->hide();
    JobProgress job(window.get(), QStringLiteral("label"), QStringLiteral("cancel"));
    for (int done = 1; done < 3; ++done) {
        QThread::msleep(300);
        QVERIFY(job.advance(done, 10));
        QCOMPARE(window->findChild<QProgressDialog *>(), nullptr);
    }
    QVERIFY(!job.wasCancelled());
}

QTEST_MAIN(tst_JobProgress)
#include "tst_jobprogress.moc"

/*
 * Runs PDF exports of a very long image and checks what happens around them: the document refuses
 * edits, the window keeps handling events, and a stopped or failed export leaves no files behind.
 * An export is started in the background with start(), run within the call with run(), or begun
 * through the window's exportPdf(). Every test works in an output folder of its own that init()
 * empties first, so a listing of that folder shows exactly what the export left. Where an earlier
 * PDF was put at the target path, its bytes must survive a cancelled export.
 */
#include "document/document.h"
#include "document/pageitem.h"
#include "document/paper.h"
#include "mainwindow/mainwindow.h"
#include "output/exportjob.h"
#include "output/popplerpdf.h"
#include "support/filecontents.h"
#include "support/smallfilesystem.h"
#include "support/testenvironment.h"

#include <QFileDialog>
#include <QGraphicsScene>
#include <QPainter>
#include <QProgressDialog>
#include <QUndoStack>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Edit = std::function<void(Document &)>;

// Stands in for a file the user already has at the target path. It is compared byte by byte and
// never opened as a PDF.
const QByteArray earlierPdf = "%PDF-1.4 the user's earlier export\n%%EOF\n";

/**
 * 60000 rows of text, 43 sheets of 1000 x 1428 px. With an alpha channel its bands are
 * encoded by Qt on the drawing thread, so the export runs for seconds.
 */
QPixmap slowImage()
{
    // 42 sheets of 1428 rows cover 59976 rows, and the remaining 24 rows need the 43rd.
    QImage image(1000, 60000, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // One translucent pixel is enough to keep the alpha channel: QPixmap::fromImage() may drop it
    // from an image whose pixels are all opaque.
    image.setPixel(0, 0, qRgba(255, 255, 255, 128));
    QPainter painter(&image);
    // Bars 12 rows high start every 30 rows. Their widths run from 300 to 899 pixels, such as 580
    // at y = 40 and 790 at y = 70, so they end before the right edge.
    for (int y = 40; y < image.height() - 40; y += 30)
        painter.fillRect(40, y, 300 + (y * 7) % 600, 12, QColor(47, 79, 111));
    // Painting has to end before the image is moved into the pixmap.
    painter.end();
    return QPixmap::fromImage(std::move(image));
}

// What an edit could change: the layout, the options and where every page starts.
QString stateOf(const Document &document)
{
    QStringList tops;
    // The first page is found by position and the others by following nextSegment(). If no page
    // lies there, the cast yields null and the list of tops stays empty.
    QGraphicsItem *first = document.pageScene()->itemAt(QPointF(10, 10), QTransform());
    for (auto *page = qgraphicsitem_cast<PageItem *>(first); page; page = page->nextSegment())
        tops << QString::number(page->y());
    return QStringLiteral("%1 sheets, four-up %2, numbers %3, %4 x %5, smart %6, tops %7")
            .arg(document.sheetCount())
            .arg(document.isFourUp())
            .arg(document.pageNumbersShown())
            .arg(document.pixmap().width())
            .arg(document.pixmap().height())
            .arg(document.smartBreaks())
            .arg(tops.join(QLatin1Char(' ')));
}

// Hidden and system entries count as well, so a leftover temporary file cannot go unnoticed. A
// folder that does not exist gives an empty list.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden
                                  | QDir::NoDotAndDotDot);
}

} // namespace

// Lets a function travel through a column of test data. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Edit)

// The export as a job: off the GUI thread for the window, which goes on answering while the
// document stays exactly as the job found it.
class tst_ExportJob : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void frozenDocumentRefusesEdits_data();
    void frozenDocumentRefusesEdits();
    void windowAnswersWhileExporting();
    void failureSaysWhy_data();
    void failureSaysWhy();
    void recognisedPagesCountAsSteps_data();
    void recognisedPagesCountAsSteps();
    // Last: once the program is told to quit, no event loop of this process runs again.
    void quittingStopsTheExport();

private:
    /** A window shown with the slow document in its single layout. */
    static std::unique_ptr<MainWindow> showSlowDocument();

    std::unique_ptr<TestEnvironment> environment;
    QString outputDir;
};

void tst_ExportJob::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
}

void tst_ExportJob::init()
{
    // Runs before every test and every data row. The row "page numbers" of
    // frozenDocumentRefusesEdits, for example, gets the folder
    // out-frozenDocumentRefusesEdits-page-numbers. Tests without data have a null tag and use the
    // function's name alone.
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        name += QLatin1Char('-') + QString::fromLatin1(QTest::currentDataTag());
    outputDir = environment->dir() + QStringLiteral("/out-")
            + name.replace(QLatin1Char(' '), QLatin1Char('-'));
    // Files left by an earlier run would spoil the comparisons of the folder's contents.
    QDir(outputDir).removeRecursively();
    QVERIFY(QDir().mkpath(outputDir));
}

std::unique_ptr<MainWindow> tst_ExportJob::showSlowDocument()
{
    auto window = std::make_unique<MainWindow>();
    // Switched off before the image goes in, so that the document keeps the single layout whose 43
    // sheets the tests count on.
    window->setAutoPage(false);
    window->document()->setImage(slowImage());
    window->show();
    return window;
}

// Each row is one edit tried on a frozen document. A QVERIFY that fails inside a lambda records
// the failure but returns from the lambda alone; the test function carries on.
void tst_ExportJob::frozenDocumentRefusesEdits_data()
{
    QTest::addColumn<Edit>("edit");

    QTest::newRow("layout") << Edit([](Document &d) { QVERIFY(!d.setFourUp(true)); });
    QTest::newRow("page numbers") << Edit([](Document &d) { QVERIFY(!d.setPageNumbers(true)); });
    // Both calls report the margin in force, which stays at 10 whichever way it is pushed.
    QTest::newRow("margin") << Edit([](Document &d) {
        QCOMPARE(d.increaseMargins(), 10);
        QCOMPARE(d.decreaseMargins(), 10);
    });
    QTest::newRow("trim") << Edit([](Document &d) { QVERIFY(!d.trimBorders()); });
    QTest::newRow("paginate") << Edit([](Document &d) { QVERIFY(!d.paginate()); });
    QTest::newRow("snap") << Edit([](Document &d) { QVERIFY(!d.snapBreaks()); });
    // Nothing is checked here: the comparison of stateOf() after the edit covers this option.
    QTest::newRow("smart breaks") << Edit([](Document &d) { d.setSmartBreaks(true); });
    QTest::newRow("new image") << Edit([](Document &d) {
        QImage other(300, 900, QImage::Format_RGB32);
        other.fill(Qt::red);
        QVERIFY(!d.setImage(QPixmap::fromImage(other)));
    });
    QTest::newRow("break moved") << Edit([](Document &d) {
        QGraphicsItem *first = d.pageScene()->itemAt(QPointF(10, 10), QTransform());
        qgraphicsitem_cast<PageItem *>(first)->moveBreak(-100);
    });
    // The same move by way of the document instead of the page. A refused move must not leave an
    // undo step either.
    QTest::newRow("break moved by keys") << Edit([](Document &d) {
        QGraphicsItem *first = d.pageScene()->itemAt(QPointF(10, 10), QTransform());
        d.moveBreak(qgraphicsitem_cast<PageItem *>(first), -100, Document::BreakGesture::Keys);
        QVERIFY(!d.undoStack()->canUndo());
    });
    QTest::newRow("paper") << Edit([](Document &d) {
        d.setPaper(*Paper::fromName(QStringLiteral("letter")));
        // The paper is not part of stateOf(), so it is compared with the default here.
        QCOMPARE(d.paper(), Paper());
    });
}

void tst_ExportJob::frozenDocumentRefusesEdits()
{
    QFETCH(Edit, edit);

    Document document;
    document.setAutoPage(false);
    QVERIFY(document.setImage(slowImage()));
    const QString before = stateOf(document);
    const QString path = outputDir + QStringLiteral("/long.pdf");
    QVERIFY(writeFile(path, earlierPdf));

    // Declared after the document it points to, so the job is destroyed first.
    ExportJob job(&document, path);
    QSignalSpy finished(&job, &ExportJob::finished);
    job.start();
    QVERIFY(job.isRunning());
    // No event loop has run since start(), so the freeze must already be in place when that call
    // returns.
    QVERIFY(document.isFrozen());
    edit(document);
    QCOMPARE(stateOf(document), before);

    // Cancelled, the job leaves the earlier PDF and nothing beside it, and the document
    // takes edits again.
    job.cancel();
    // Cancelling is a request: the job ends later, and this wait runs the event loop that delivers
    // its signal.
    QVERIFY(finished.wait(60000));
    QCOMPARE(job.result().failure(), ExportResult::Failure::Stopped);
    QCOMPARE(contentsOf(path), earlierPdf);
    QCOMPARE(filesIn(outputDir), QStringList {QStringLiteral("long.pdf")});
    QVERIFY(!document.isFrozen());
    // The very edit that a frozen document refuses now succeeds.
    QVERIFY(document.setFourUp(true));
    QVERIFY(document.isFourUp());
}

void tst_ExportJob::windowAnswersWhileExporting()
{
    const auto shown = showSlowDocument();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    MainWindow &window = *shown;
    const QString path = outputDir + QStringLiteral("/long.pdf");

    // A timer of the window's keeps firing while the sheets are drawn, also before the
    // progress dialog shows; the window's own commands meanwhile take no input.
    int ticksBeforeDialog = 0;
    int ticksWhileFrozen = 0;
    bool triedShortcut = false;
    bool dialogOpened = false;
    QTimer tick;
    // With an interval of 0 the timer fires whenever the event loop has nothing else to do, so its
    // ticks show that the loop is running.
    tick.setInterval(0);
    connect(&tick, &QTimer::timeout, &window, [&] {
        // Ticks before and after the export do not count.
        if (!window.document()->isFrozen())
            return;
        ++ticksWhileFrozen;
        const auto *dialog = window.findChild<QProgressDialog *>();
        if (!dialog || !dialog->isVisible())
            ++ticksBeforeDialog;
        if (!triedShortcut) {
            // Set before the key is sent: if the shortcut did open a dialog with an event loop of
            // its own, the next tick would otherwise send the key again.
            triedShortcut = true;
            QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        }
    });
    tick.start();
    // A save dialog that the shortcut opened is closed again, so that the test goes on.
    QTimer watch;
    watch.setInterval(20);
    connect(&watch, &QTimer::timeout, &window, [&] {
        if (auto *dialog = window.findChild<QFileDialog *>()) {
            dialogOpened = true;
            dialog->reject();
        }
    });
    watch.start();

    // This call returns when the export is over, so the timers can fire in the meantime only if it
    // lets events through.
    const ExportResult result = window.exportPdf(path);

    tick.stop();
    QVERIFY2(result, qPrintable(result.detail()));
    // Without this check the next one would pass even if the shortcut had never been sent.
    QVERIFY(triedShortcut);
    QVERIFY2(!dialogOpened, "the save command ran during the export");
    QVERIFY(ticksBeforeDialog > 0);
    QVERIFY(ticksWhileFrozen > 0);
    QVERIFY(!window.document()->isFrozen());
    QCOMPARE(PopplerPdf(path).pageCount(), 43);
    QCOMPARE(filesIn(outputDir), QStringList {QStringLiteral("long.pdf")});
}

void tst_ExportJob::failureSaysWhy_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<ExportResult::Failure>("failure");

    QTest::newRow("missing folder") << "missing" << ExportResult::Failure::MissingFolder;
    QTest::newRow("disk full") << "full" << ExportResult::Failure::DiskFull;
}

void tst_ExportJob::failureSaysWhy()
{
    QFETCH(QString, fixture);
    QFETCH(ExportResult::Failure, failure);

    QString folder = outputDir;
    // Declared outside the branch and before the job, so the small file system lasts until the job
    // is gone.
    std::unique_ptr<SmallFileSystem> fileSystem;
    if (fixture == QLatin1String("missing")) {
        folder += QStringLiteral("/missing");
    } else {
        if (!SmallFileSystem::canMount())
            QSKIP("mounting a small file system needs root");
        folder += QStringLiteral("/small");
        fileSystem = std::make_unique<SmallFileSystem>(folder, QStringLiteral("40k"));
        QVERIFY(fileSystem->isMounted());
    }
    Document document;
    QVERIFY(document.setImage(slowImage()));
    ExportJob job(&document, folder + QStringLiteral("/long.pdf"));
    QSignalSpy finished(&job, &ExportJob::finished);
    job.start();
    QVERIFY(finished.wait(60000));
    QCOMPARE(job.result().failure(), failure);
    QVERIFY(!document.isFrozen());
    // On the full disk this proves that no partial file stays behind; in the other case the folder
    // must not have been created, or at least must hold nothing.
    QCOMPARE(filesIn(folder), QStringList());
}

void tst_ExportJob::recognisedPagesCountAsSteps_data()
{
    QTest::addColumn<bool>("cancelWhileReading");
    QTest::newRow("to the end") << false;
    QTest::newRow("cancelled while the pages are read") << true;
}

void tst_ExportJob::recognisedPagesCountAsSteps()
{
    QFETCH(bool, cancelWhileReading);

    QImage image(1080, 3000, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(32);
    painter.setFont(font);
    // Baselines from 80 to 2960 give 25 lines of text over the height of the image.
    for (int y = 80; y < image.height(); y += 120)
        painter.drawText(60, y, QStringLiteral("Every page is read as well as drawn"));
    painter.end();
    Document document;
    document.setAutoPage(false);
    QVERIFY(document.setImage(QPixmap::fromImage(image)));
    const int sheets = document.sheetCount();
    const QString path = outputDir + QStringLiteral("/read.pdf");
    QVERIFY(writeFile(path, earlierPdf));

    ExportJob job(&document, path);
    // Naming a language is what adds the reading of the pages to the export.
    job.setTextLanguages(QStringLiteral("eng"));
    QList<int> totals;
    // Connected before run(), which does its work within the call, so the handler sees the steps
    // as they happen and can cancel from inside one.
    connect(&job, &ExportJob::progressed, &job, [&](int done, int total) {
        totals.append(total);
        // Past the sheets, the steps are the pages being read.
        if (cancelWhileReading && done > sheets)
            job.cancel();
    });
    const ExportResult result = job.run();

    // The single layout has a page per sheet: as many pages to read as sheets drawn.
    QVERIFY(!totals.isEmpty());
    // A document of two sheets would end with a total of 4. The total is the same for a cancelled
    // job, as it counts the planned steps and not those done.
    QCOMPARE(totals.last(), 2 * sheets);
    if (cancelWhileReading) {
        QCOMPARE(result.failure(), ExportResult::Failure::Stopped);
        QCOMPARE(contentsOf(path), earlierPdf);
    } else {
        QVERIFY2(result, qPrintable(result.detail()));
        // The source holds nothing but pixels, so finding a painted word as text shows that
        // recognition ran and its result reached the PDF.
        QVERIFY(PopplerPdf(path).text().contains(QStringLiteral("drawn")));
    }
    QCOMPARE(filesIn(outputDir), QStringList {QStringLiteral("read.pdf")});
}

void tst_ExportJob::quittingStopsTheExport()
{
    const auto shown = showSlowDocument();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    MainWindow &window = *shown;
    const QString path = outputDir + QStringLiteral("/long.pdf");
    QVERIFY(writeFile(path, earlierPdf));

    // The program quits while the sheets are drawn, as when the session ends.
    QTimer::singleShot(0, &window, [] { QCoreApplication::exit(0); });
    // The timer set above fires once exportPdf() lets events through, so the quit arrives in the
    // middle of the export. The call must still return, with the document released and the earlier
    // file intact.
    const ExportResult result = window.exportPdf(path);

    QCOMPARE(result.failure(), ExportResult::Failure::Stopped);
    QVERIFY(!window.document()->isFrozen());
    QCOMPARE(contentsOf(path), earlierPdf);
    QCOMPARE(filesIn(outputDir), QStringList {QStringLiteral("long.pdf")});
}

// The window, its dialogs and the pixmaps need a full application object, which this main function
// sets up.
QTEST_MAIN(tst_ExportJob)
#include "tst_exportjob.moc"

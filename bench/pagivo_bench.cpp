// The benchmark suite: break snapping, trimming, loading, peak memory and PDF export on
// generated long images, each against what it must beat, printed as one table.
//
//   pagivo_bench                   run everything
//   pagivo_bench TEXT              only the inputs whose name holds TEXT ("wide", "chat");
//                                  "ocr" runs only the text layer's inputs
//   pagivo_bench --memory PNG PDF  one peak-memory run (the suite starts it in a process
//                                  of its own)
//   pagivo_bench --decode PNG      decodes PNG and ends: the whole-process reference
//   pagivo_bench --join-memory PNG...  the peak-memory run for joining captures

#include "documentbenchmark.h"
#include "joinbenchmark.h"
#include "processbenchmark.h"
#include "ocrbenchmark.h"

#include "output/pdfexporter.h"
#include "output/popplerpdf.h"
#include "support/chatimage.h"
#include "support/comicimage.h"
#include "support/textimage.h"

#include <QApplication>
#include <QColorSpace>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// One generated picture and the set of rows it gets. With no flag set, measure() runs the full
// series; the flags add rows or cut the series short. The name is matched against the command line
// and, joined with the height, becomes the PNG's file name, so two inputs sharing both would share
// one file.
struct Input
{
    const char *name;
    int width;
    int height;
    // Called by measure() when the input is selected, so the big pictures are built one at a time
    // and freed before the next.
    std::function<QImage(int, int)> make;
    /** Only the peak memory: the pixel-by-pixel references would take minutes here. */
    bool memoryOnly = false;
    /** Also timed as whole processes, with where a process's time goes. */
    bool processRows = false;
    /** Only the whole-process rows. */
    bool processOnly = false;
};

// One line of the printed table, its cells already formatted as text. Rows are built by position,
// so the order of the fields here must match the initialisers and the header in printTable().
struct Row
{
    QString input;
    QString task;
    QString pagivo;
    QString reference;
    // Usually Pagivo divided by the reference; the reference divided by Pagivo where the target
    // reads "faster", and a percentage in the breakdown of a process.
    QString ratio;
    // Text for the reader: nothing here compares it with the ratio.
    QString target;
    QString perRow;
};

// Collects the rows of every measurement until printTable() writes them in one go at the end;
// meanwhile progress goes to stderr.
QList<Row> table;

// One decimal below 100 and none from there on: 12.34 becomes "12.3 ms", 250.4 becomes "250 ms". A
// failed run's -1 shows as "-1.0 ms".
QString ms(double value)
{
    return QString::number(value, 'f', value < 100 ? 1 : 0) + QStringLiteral(" ms");
}

// Counts 1024 x 1024 bytes to the MB, so a 1080 x 20000 image at 4 bytes a pixel, 86,400,000
// bytes, reads "82.4 MB".
QString mb(double bytes)
{
    return QString::number(bytes / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

QString kb(qint64 bytes)
{
    return QString::number(double(bytes) / 1024.0, 'f', 0) + QStringLiteral(" KB");
}

// Spreads a time in milliseconds over the image's rows, which makes inputs of different heights
// comparable: 50 ms over 20000 rows is "2.50 us". The row count must not be 0.
QString perRow(double msValue, int rows)
{
    return QString::number(msValue * 1000.0 / rows, 'f', 2) + QStringLiteral(" us");
}

// Takes milliseconds like ms(), for times too short to show there: 0.0125 becomes "12.5 us".
QString us(double msValue)
{
    return QString::number(msValue * 1000.0, 'f', 1) + QStringLiteral(" us");
}

// Two decimals below 10, where the targets lie close to 1, and one above: "1.46 x", "40.0 x".
QString times(double ratio)
{
    return QString::number(ratio, 'f', ratio < 10 ? 2 : 1) + QStringLiteral(" x");
}

// The largest difference of any channel between each page's embedded image and its band;
// -1 when an image is missing or not at the band's full resolution.
int largestDifference(const QString &pdfPath, const QImage &image, const QList<QRect> &bands)
{
    const QList<QImage> images = PopplerPdf(pdfPath).images();
    // Image i is compared with band i, so there must be exactly one embedded image per band, in
    // page order.
    if (images.size() != bands.size())
        return -1;
    int largest = 0;
    for (int i = 0; i < bands.size(); ++i) {
        const QImage band = image.copy(bands[i]);
        // Brought to 32 bits a pixel so that the scan lines can be read as QRgb below. The band is
        // read as it is, so the source image must already have a 32-bit format.
        const QImage page = images[i].convertToFormat(QImage::Format_RGB32);
        // An image stored at another size than its band was resampled, and comparing it pixel by
        // pixel would mean nothing.
        if (page.size() != band.size())
            return -1;
        for (int y = 0; y < band.height(); ++y) {
            const QRgb *p = reinterpret_cast<const QRgb *>(band.constScanLine(y));
            const QRgb *q = reinterpret_cast<const QRgb *>(page.constScanLine(y));
            // Keeps the worst channel over all pages: (10, 20, 30) against (12, 20, 25) differs by
            // 2, 0 and 5, so it counts as 5. Alpha is left out.
            for (int x = 0; x < band.width(); ++x)
                largest = std::max({largest, std::abs(qRed(p[x]) - qRed(q[x])),
                                    std::abs(qGreen(p[x]) - qGreen(q[x])),
                                    std::abs(qBlue(p[x]) - qBlue(q[x]))});
        }
    }
    return largest;
}

// Qt's own encoding of the same bands, one per A4 page at full resolution: JPEG throughout.
qint64 qtDefaultPdfSize(const QString &pdfPath, const QImage &image, const QList<QRect> &bands)
{
    // The drawing code holds references to the image and the bands, so the exporter must not
    // outlive this call.
    const PdfExporter exporter([&](QPainter &painter, QPrinter &printer) {
        const QRect viewport = painter.viewport();
        for (int i = 0; i < bands.size(); ++i) {
            // The printer already stands on its first page, so a new one is started only between
            // bands; otherwise the PDF would open with an empty page.
            if (i > 0)
                printer.newPage();
            const QRect band = bands[i];
            // The smaller of the two factors fits the band on the page without distorting it. A
            // viewport of 9000 x 13000 and a band of 1080 x 1500 give 8.33 and 8.67, so 8.33 is
            // used and the width is filled.
            const double scale = std::min(viewport.width() / double(band.width()),
                                          viewport.height() / double(band.height()));
            painter.drawPixmap(QRectF(0, 0, band.width() * scale, band.height() * scale),
                               QPixmap::fromImage(image.copy(band)),
                               QRectF(QPointF(), band.size()));
        }
        return true;
    });
    // -1 marks a failed export, like the other helpers that return a figure.
    return exporter.write(pdfPath) ? QFileInfo(pdfPath).size() : -1;
}

// Time in milliseconds img2pdf takes to join the bands into a PDF, its process start included; -1
// when it cannot be started, runs longer than ten minutes or ends with an error. Cutting and
// saving the bands happens before the clock starts.
double img2pdfMs(const QString &pdfPath, const QImage &image, const QList<QRect> &bands,
                 const QTemporaryDir &dir)
{
    QStringList files;
    for (int i = 0; i < bands.size(); ++i) {
        // The page order comes from the order of the arguments, not from the numbers in the names.
        // The next input writes over these files.
        files << dir.filePath(QStringLiteral("band-%1.png").arg(i, 4, 10, QLatin1Char('0')));
        image.copy(bands[i]).save(files.last());
    }
    QProcess process;
    const auto start = std::chrono::steady_clock::now();
    process.start(QStringLiteral("img2pdf"), files << QStringLiteral("-o") << pdfPath);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return -1;
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

// Peak resident memory of a run in a process of its own, all of it counted (Qt and the
// window take about 35 MB before the image is read); \a before receives the peak before.
qint64 peakMemory(const QStringList &arguments, qint64 &before)
{
    // The child is this same program, started with one of the memory options that main() handles.
    // The peak of the running suite would be useless here, since it includes the earlier inputs.
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return -1;
    // The child prints two numbers, the peak before the work and the peak after it. Folding all
    // white space into single blanks lets them be split whether they stand on one line or two.
    const QStringList fields =
            QString::fromUtf8(process.readAllStandardOutput()).simplified().split(' ');
    // On every failure the result is -1 and \a before keeps the caller's value.
    if (fields.size() != 2)
        return -1;
    before = fields.at(0).toLongLong();
    return fields.at(1).toLongLong();
}

// Turns one child run into two rows against the same reference. With a peak of 120 MB, 35 MB of it
// there before the work, and an image of 82.4 MB, the rows read 1.46 x and 1.03 x.
void addMemoryRows(const QString &name, const QString &against, const QStringList &arguments,
                   double bytes)
{
    qint64 before = 0;
    const qint64 peak = peakMemory(arguments, before);
    table << Row {name,
                  QStringLiteral("peak memory, against %1").arg(against),
                  mb(double(peak)),
                  mb(bytes),
                  times(double(peak) / bytes),
                  QStringLiteral("<= 1.5 x"),
                  QString()};
    table << Row {name,
                  QStringLiteral("peak memory less Qt and the window"),
                  mb(double(peak - before)),
                  mb(bytes),
                  times(double(peak - before) / bytes),
                  QStringLiteral("<= 1.5 x"),
                  QString()};
}

// Adds one row per layout and then the parts of the single layout. The PNG must already be on
// disk, as separate processes read it.
void addProcessRows(const QString &name, const QString &png, const QTemporaryDir &dir, int rows)
{
    const QString pdf = dir.filePath(QStringLiteral("process.pdf"));
    const ProcessBenchmark bench(png, pdf, dir.path());
    // Measured once, so both layouts are held against the same figure.
    const double decode = bench.decodeProcess();
    for (const bool fourUp : {false, true}) {
        const double whole = bench.wholeProcess(fourUp ? QStringList {QStringLiteral("--four-up")}
                                                       : QStringList());
        table << Row {name,
                      QStringLiteral("whole process `pagivo -o`, %1 layout, against a process "
                                     "that only decodes")
                              .arg(fourUp ? QStringLiteral("four-up") : QStringLiteral("single")),
                      ms(whole),
                      ms(decode),
                      times(whole / decode),
                      QStringLiteral("<= 1.5 x"),
                      perRow(whole, rows)};
    }
    // The parts, each on its own, against the whole process of the single layout.
    const double whole = bench.wholeProcess({});
    // Apart from start and exit, the parts are timed inside this process and not in the runs
    // behind the whole figure, so their shares need not add up to exactly 100 %.
    const ProcessBenchmark::Breakdown parts = bench.breakdown();
    // Here the reference column holds the whole process and the ratio column the part's share of
    // it: 120 ms of 480 ms gives "25 %".
    const auto addPart = [&](const QString &part, double value) {
        table << Row {name,
                      QStringLiteral("  of which ") + part,
                      ms(value),
                      ms(whole),
                      QString::number(100.0 * value / whole, 'f', 0) + QStringLiteral(" %"),
                      QString(),
                      QString()};
    };
    addPart(QStringLiteral("start and exit (a 200 x 400 image)"), parts.startAndExitMs);
    addPart(QStringLiteral("decode"), parts.decodeMs);
    addPart(QStringLiteral("paginate and snap"), parts.paginateMs);
    addPart(QStringLiteral("draw the sheets (bands encoding on all cores)"), parts.drawMs);
    addPart(QStringLiteral("the bands' encoding still running"), parts.encodingMs);
    addPart(QStringLiteral("the PDF rewrite (qpdf) into the target's temporary file"),
            parts.rewriteMs);
    addPart(QStringLiteral("the commit: sync and rename"), parts.writeMs);
}

// The reference is the decoded picture at 4 bytes a pixel: 12000 x 17142 comes to 822,816,000
// bytes, shown as 784.7 MB. Starting the product with a double keeps it out of int arithmetic.
void addMemoryRows(const QString &name, const QImage &image, const QString &png,
                   const QTemporaryDir &dir)
{
    const QString pdf = dir.filePath(QStringLiteral("pagivo.pdf"));
    addMemoryRows(name, QStringLiteral("decoded image"), {QStringLiteral("--memory"), png, pdf},
                  double(image.width()) * image.height() * 4);
}

// Measures joining a series of captures: the search and the whole join are both set against
// decoding the same captures, and the memory run against the size of the joined image.
void measureJoin(const QTemporaryDir &dir)
{
    const QString name = QStringLiteral("10 captures 1080 x 2340");
    std::fprintf(stderr, "measuring %s\n", qPrintable(name));
    const JoinBenchmark bench(dir);
    const JoinBenchmark::Figures figures = bench.measure();
    // A result that is not exact still gets its row, but marked, so that a fast wrong answer does
    // not pass for a good one.
    const QString differs = figures.exact ? QString() : QStringLiteral(" (DIFFERS)");
    table << Row {name,
                  QStringLiteral("bar and repeat search, against decoding the captures") + differs,
                  ms(figures.searchMs),
                  ms(figures.decodeMs),
                  times(figures.searchMs / figures.decodeMs),
                  QStringLiteral("<= 0.3 x"),
                  QString()};
    table << Row {name,
                  QStringLiteral("whole join (two reads, search, copy), against decoding"),
                  ms(figures.joinMs),
                  ms(figures.decodeMs),
                  times(figures.joinMs / figures.decodeMs),
                  QString(),
                  QString()};
    // The option comes first and the capture paths after it, as main() hands everything from the
    // third argument on to the child's measurement.
    addMemoryRows(name, QStringLiteral("joined decoded image"),
                  QStringList {QStringLiteral("--join-memory")} + bench.captures(),
                  double(figures.joinedBytes));
}

// Runs one input through its measurements, from the whole processes to the comparison of the
// finished PDFs. Later steps read files that earlier ones wrote into \a dir, so the order matters.
void measure(const Input &input, const QTemporaryDir &dir)
{
    const QString name = QStringLiteral("%1 %2 x %3")
                                 .arg(QLatin1String(input.name))
                                 .arg(input.width)
                                 .arg(input.height);
    std::fprintf(stderr, "measuring %s\n", qPrintable(name));
    const QImage image = input.make(input.width, input.height);
    const QString png = dir.filePath(
            QStringLiteral("%1-%2.png").arg(QLatin1String(input.name)).arg(input.height));
    // Stands before the process and memory rows because their child processes read the picture
    // from this PNG path.
    DocumentBenchmark bench(image, png);
    const int rows = input.height;
    if (input.processRows || input.processOnly)
        addProcessRows(name, png, dir, rows);
    if (input.processOnly)
        return;
    // Stops here before the pixel-by-pixel references, which start with the snapping row.
    if (input.memoryOnly) {
        addMemoryRows(name, image, png, dir);
        return;
    }

    // Adds a row for a timing pair. \a faster picks the direction of the ratio: 10 ms against 400
    // ms reads "40.0 x" when set, while 60 ms against 50 ms reads "1.20 x" when not. A result that
    // disagrees with the reference's is marked in the task.
    const auto addTiming = [&](const QString &task, const DocumentBenchmark::Timing &t, bool faster,
                               const QString &target) {
        const double ratio = faster ? t.referenceMs / t.pagivoMs : t.pagivoMs / t.referenceMs;
        table << Row {name,
                      task + (t.agrees ? QString() : QStringLiteral(" (DIFFERS)")),
                      ms(t.pagivoMs),
                      ms(t.referenceMs),
                      times(ratio),
                      target,
                      perRow(t.pagivoMs, rows)};
    };
    addTiming(QStringLiteral("snapping, against pixel by pixel"), bench.snapping(), true,
              QStringLiteral(">= 30 x faster"));
    // These figures are per break, not per image, so the row is built by hand: microseconds
    // instead of milliseconds, and no cost per image row.
    const DocumentBenchmark::Timing smart = bench.smartSnapping();
    table << Row {name,
                  QStringLiteral("smart breaks per break, against light-row snapping")
                          + (smart.agrees ? QString() : QStringLiteral(" (DIFFERS)")),
                  us(smart.pagivoMs),
                  us(smart.referenceMs),
                  times(smart.pagivoMs / smart.referenceMs),
                  QStringLiteral("<= 2 x"),
                  QString()};
    addTiming(QStringLiteral("trimming, against pixel by pixel"), bench.trimming(), true,
              QStringLiteral(">= 10 x faster"));
    addTiming(QStringLiteral("load + paginate + snap, against bare decode"), bench.loading(), false,
              QStringLiteral("<= 1.5 x"));

    addMemoryRows(name, image, png, dir);
    const QString pdf = dir.filePath(QStringLiteral("pagivo.pdf"));
    addTiming(QStringLiteral("whole job (open, export), single layout, against bare decode"),
              bench.wholeJob(false, pdf), false, QStringLiteral("<= 1.5 x"));
    addTiming(QStringLiteral("whole job (open, export), four-up layout, against bare decode"),
              bench.wholeJob(true, pdf), false, QStringLiteral("<= 1.5 x"));

    // Writes to the same path as the memory run and the whole jobs above, replacing the four-up
    // file. The size, encoding and pixel rows below read this file and expect one image per band.
    const double exportMs = bench.exportPdf(pdf);
    // The same cuts go to img2pdf and to Qt's own export, so the three PDFs hold the same pages
    // and their sizes can be compared.
    const QList<QRect> bands = bench.pageBands();
    const QString theirs = dir.filePath(QStringLiteral("img2pdf.pdf"));
    const double theirMs = img2pdfMs(theirs, image, bands, dir);
    const QString jpeg = dir.filePath(QStringLiteral("qt-jpeg.pdf"));
    const qint64 jpegSize = qtDefaultPdfSize(jpeg, image, bands);
    const qint64 size = QFileInfo(pdf).size();
    const QStringList encodings = PopplerPdf(pdf).imageEncodings();
    // Poppler lists an image without a lossy or other special image codec as "image" and a JPEG as
    // "jpeg", so this counts the losslessly stored pages.
    const int flate = int(encodings.count(QStringLiteral("image")));
    table << Row {name,
                  QStringLiteral("PDF export time, against img2pdf of cut pages"),
                  ms(exportMs),
                  ms(theirMs),
                  times(exportMs / theirMs),
                  QString(),
                  perRow(exportMs, rows)};
    table << Row {name,
                  QStringLiteral("PDF size (%1 of %2 pages lossless), against img2pdf")
                          .arg(flate)
                          .arg(encodings.size()),
                  kb(size),
                  kb(QFileInfo(theirs).size()),
                  times(double(size) / double(QFileInfo(theirs).size())),
                  QString(),
                  QString()};
    // The claim of being pixel-exact is made only when every page is stored losslessly; one JPEG
    // page leaves just the size target.
    table << Row {name,
                  QStringLiteral("PDF size, against Qt's default JPEG"),
                  kb(size),
                  kb(jpegSize),
                  times(double(size) / double(jpegSize)),
                  flate == encodings.size() ? QStringLiteral("pixel-exact, <= 1 x")
                                            : QStringLiteral("<= 1 x"),
                  QString()};
    // Both PDFs are read back and compared in the same way, so img2pdf's column also checks the
    // measuring itself.
    table << Row {name,
                  QStringLiteral("largest pixel difference, against img2pdf's"),
                  QString::number(largestDifference(pdf, image, bands)),
                  QString::number(largestDifference(theirs, image, bands)),
                  QString(),
                  QStringLiteral("0 where lossless; -1 = not full resolution"),
                  QString()};
}

// A screenshot in Display P3, as a Mac or an iPhone saves it: converted to sRGB at load.
void measureColourConversion(const QTemporaryDir &dir)
{
    const int width = 1080;
    const int height = 20000;
    std::fprintf(stderr, "measuring colour conversion\n");
    QImage image = makeTextImage(width, height);
    // This only labels the pixels as Display P3 without changing their values; the profile saved
    // with the PNG is what gives the loader something to convert.
    image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const QString png = dir.filePath(QStringLiteral("display-p3.png"));
    // Without the file there is nothing to time, so the row is left out and the suite goes on.
    if (!image.save(png))
        return;
    const DocumentBenchmark::Timing t = DocumentBenchmark::colourConversion(png);
    table << Row {QStringLiteral("screenshot %1 x %2, Display P3").arg(width).arg(height),
                  QStringLiteral("colour conversion to sRGB, against bare decode")
                          + (t.agrees ? QString() : QStringLiteral(" (DIFFERS)")),
                  ms(t.pagivoMs),
                  ms(t.referenceMs),
                  times(t.pagivoMs / t.referenceMs),
                  QStringLiteral("<= 0.2 x"),
                  perRow(t.pagivoMs, height)};
}

// Writes a Markdown table to stdout, apart from the progress on stderr, so the output can be
// redirected cleanly.
void printTable()
{
    std::printf("| Input | Task | Pagivo | Reference | Ratio | Target | Pagivo per row |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const Row &row : table)
        std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", qPrintable(row.input),
                    qPrintable(row.task), qPrintable(row.pagivo), qPrintable(row.reference),
                    qPrintable(row.ratio), qPrintable(row.target), qPrintable(row.perRow));
}

} // namespace

// Either does one child job and returns, or runs the suite. The child modes come before any
// picture is generated, because the pictures would count in their time and memory.
int main(int argc, char **argv)
{
    // Before the application object, so that the reference process does nothing else.
    if (argc == 3 && qstrcmp(argv[1], "--decode") == 0)
        return ProcessBenchmark::decodeOnly(QString::fromLocal8Bit(argv[2]));
    // Has to happen before the application object, which picks its platform plugin when
    // constructed. A value the user has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The window's settings go to a throw-away store, never the user's.
    QStandardPaths::setTestModeEnabled(true);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--memory"))
        return DocumentBenchmark::measureMemory(arguments.at(2), arguments.at(3));
    if (arguments.size() > 2 && arguments.at(1) == QLatin1String("--join-memory"))
        return JoinBenchmark::measureMemory(arguments.mid(2));

    // Holds the PNGs and PDFs of the whole run and is deleted with them when main() returns, so
    // everything that uses its path must finish before that.
    const QTemporaryDir dir;
    // The values after the generator are memoryOnly, processRows and processOnly, in that order:
    // the comic strip sets the second, the web page the third, the wide screenshot the first.
    const QList<Input> inputs {
            {"screenshot", 1080, 20000, [](int w, int h) { return makeTextImage(w, h); }},
            {"screenshot", 1080, 50000, [](int w, int h) { return makeTextImage(w, h); }},
            {"screenshot", 1080, 100000, [](int w, int h) { return makeTextImage(w, h); }},
            {"chat log", 1080, 100000, [](int w, int h) { return makeChatImage(w, h); }},
            {"comic strip", 800, 40000, [](int w, int h) { return makeComicImage(w, h); }, false,
             true},
            {"web page", 1080, 30000, [](int w, int h) { return makeTextImage(w, h); }, false,
             false, true},
            // One page that is the whole image, 823 MB decoded.
            {"wide screenshot", 12000, 17142, [](int w, int h) { return makeTextImage(w, h); },
             true},
    };
    // An empty filter is contained in every name and so selects everything. The match is
    // case-sensitive and takes any part of a name: "screenshot" picks the wide one too.
    const QString only = arguments.size() == 2 ? arguments.at(1) : QString();
    for (const Input &input : inputs) {
        if (QString::fromLatin1(input.name).contains(only))
            measure(input, dir);
    }
    // The two measurements without an Input match the filter against a fixed word. "ocr" is part
    // of neither word nor of any input's name, so the first table then has just its header.
    if (QStringLiteral("colour").contains(only))
        measureColourConversion(dir);
    if (QStringLiteral("join").contains(only))
        measureJoin(dir);
    printTable();
    // Comes after printTable() because it prints a table of its own, and applies the same filter
    // to its own inputs.
    OcrBenchmark(QStringLiteral(PAGIVO_BINARY), dir.path()).run(only);
    return EXIT_SUCCESS;
}

/*
 * Times the program from outside, as a whole process, and then its steps one by one inside this
 * process. Both whole-process figures go through bestProcessMs(), one for the program and one for
 * this benchmark started with --decode, which ends up in decodeOnly(). breakdown() repeats load,
 * pagination and export in order, each step working on what the one before left behind.
 */
#include "processbenchmark.h"

#include "document/document.h"
#include "document/imageloader.h"
#include "output/encodedbanddrawer.h"
#include "output/pdfbandprinter.h"
#include "output/sheetprinter.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QProcess>
#include <QSaveFile>

#include <chrono>
#include <utility>

namespace {

// Every process is started this often and the fastest run counts, which filters out disturbance by
// other load.
const int runs = 3;

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
}

} // namespace

ProcessBenchmark::ProcessBenchmark(QString pngPath, QString pdfPath, QString scratchFolder)
    : png(std::move(pngPath))
    , pdf(std::move(pdfPath))
    , scratch(std::move(scratchFolder))
{
}

// Runs of 510, 480 and 495 ms give 480. The first run that fails, or takes over ten minutes, ends
// the series with -1.
double ProcessBenchmark::bestProcessMs(const QString &program, const QStringList &arguments) const
{
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        // A home of its own: no settings of the user's, none written.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), scratch);
        // The suite may have set this for itself, and the child would inherit it.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(environment);
        const auto start = std::chrono::steady_clock::now();
        process.start(program, arguments);
        if (!process.waitForFinished(600000) || process.exitCode() != 0)
            return -1;
        const double took = msSince(start);
        if (best < 0 || took < best)
            best = took;
    }
    return best;
}

double ProcessBenchmark::wholeProcess(const QStringList &options) const
{
    return bestProcessMs(QStringLiteral(PAGIVO_EXECUTABLE),
                         QStringList {QStringLiteral("-q"), QStringLiteral("-o"), pdf} + options
                                 + QStringList {png});
}

double ProcessBenchmark::decodeProcess() const
{
    return bestProcessMs(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--decode"), png});
}

// The result becomes the process's exit code, so an unreadable image counts as a failed run.
int ProcessBenchmark::decodeOnly(const QString &pngPath)
{
    // 0 lifts Qt's limit on the memory of one decoded image, which large inputs could exceed.
    QImageReader::setAllocationLimit(0);
    return QImageReader(pngPath).read().isNull() ? 1 : 0;
}

ProcessBenchmark::Breakdown ProcessBenchmark::breakdown() const
{
    Breakdown parts;
    // What the program costs with next to no image: its start, Qt's, and its end.
    QImage tiny(200, 400, QImage::Format_RGB32);
    tiny.fill(Qt::white);
    const QString tinyPng = scratch + QStringLiteral("/tiny.png");
    tiny.save(tinyPng);
    parts.startAndExitMs = ProcessBenchmark(tinyPng, scratch + QStringLiteral("/tiny.pdf"), scratch)
                                   .wholeProcess({});

    auto start = std::chrono::steady_clock::now();
    QPixmap image = ImageLoader::load(png);
    parts.decodeMs = msSince(start);
    Document document;
    start = std::chrono::steady_clock::now();
    document.setImage(std::move(image));
    parts.paginateMs = msSince(start);

    // The export's steps one after the other, as the export takes them.
    start = std::chrono::steady_clock::now();
    PdfBandPrinter printer;
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString drawn = scratch + QStringLiteral("/drawn.pdf");
    printer.setOutputFileName(drawn);
    {
        // The block ends the painter before the clock is read, and with it the drawn PDF that is
        // read back below.
        QPainter painter(&printer);
        SheetPrinter(document.sheetScene())
                .print(painter, printer, SheetPrinter::Progress(), EncodedBandDrawer(&printer));
    }
    parts.drawMs = msSince(start);
    start = std::chrono::steady_clock::now();
    // Bands are encoded while the sheets are drawn, so this is just the time still left
    // afterwards, not the whole cost of encoding.
    printer.waitForBands();
    parts.encodingMs = msSince(start);

    // qpdf writes into the target's temporary file, which the commit syncs and renames.
    start = std::chrono::steady_clock::now();
    QFile input(drawn);
    input.open(QIODevice::ReadOnly);
    QSaveFile output(pdf);
    output.open(QIODevice::WriteOnly);
    // Needs the finished bands, hence the wait above. The time includes reading the drawn file.
    printer.substituteBands(input.readAll(), &output);
    parts.rewriteMs = msSince(start);

    start = std::chrono::steady_clock::now();
    // Until this call the target path keeps its old content.
    output.commit();
    parts.writeMs = msSince(start);
    return parts;
}

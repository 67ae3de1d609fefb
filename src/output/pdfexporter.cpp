#include "output/pdfexporter.h"

#include "output/pdfbandprinter.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>

#include <utility>

namespace {

// Every PDF ends with this marker; a file cut short by a full disk does not.
const QByteArray endOfFileMarker = QByteArrayLiteral("%%EOF");
const qint64 trailerSearchBytes = 1024;
const qint64 copyChunkBytes = 1 << 20;

} // namespace

PdfExporter::PdfExporter(PageWriter writePages)
    : writePages(std::move(writePages))
{
}

bool PdfExporter::write(const QString &path) const
{
    // An empty output name would send the job to the default printer instead of a file.
    if (path.isEmpty())
        return false;
    const QFileInfo target(path);
    QTemporaryFile partial(target.absolutePath() + QLatin1String("/.") + target.fileName()
                           + QLatin1String(".XXXXXX.part"));
    // Opening reserves a unique name; the printer then writes that file itself.
    if (!partial.open())
        return false;
    partial.close();
    PdfBandPrinter printer;
    if (!writeInto(printer, partial.fileName()) || !isCompletePdf(partial.fileName()))
        return false;
    if (!printer.hasDeferredBands())
        return replaceFile(path, partial.fileName());
    return writeWithBands(printer, path, partial.fileName());
}

QString PdfExporter::folderToRemember(const QString &fileName)
{
    const int slash = fileName.lastIndexOf(QLatin1Char('/'));
    return slash > 0 ? fileName.left(slash) : QString();
}

bool PdfExporter::writeInto(PdfBandPrinter &printer, const QString &fileName) const
{
    setUpPrinter(printer, fileName);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const bool allPages = writePages(painter, printer);
    return painter.end() && allPages && printer.printerState() != QPrinter::Error;
}

void PdfExporter::setUpPrinter(QPrinter &printer, const QString &fileName)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
}

bool PdfExporter::isCompletePdf(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() < endOfFileMarker.size())
        return false;
    file.seek(std::max<qint64>(0, file.size() - trailerSearchBytes));
    return file.readAll().contains(endOfFileMarker);
}

bool PdfExporter::writeWithBands(const PdfBandPrinter &printer, const QString &target,
                                 const QString &source)
{
    // The printer's file holds only placeholders for the bands, so it is small; the bands
    // go from the printer's band store into the target, which stays whole until the file is
    // complete.
    QFile input(source);
    QSaveFile output(target);
    if (!input.open(QIODevice::ReadOnly) || !output.open(QIODevice::WriteOnly))
        return false;
    if (!printer.substituteBands(input.readAll(), &output)) {
        output.cancelWriting();
        return false;
    }
    return output.commit();
}

bool PdfExporter::replaceFile(const QString &target, const QString &source)
{
    // QFile::rename refuses to overwrite; QSaveFile replaces the target in one step on every
    // platform, so the old file stays whole until the new one is complete.
    QFile input(source);
    QSaveFile output(target);
    if (!input.open(QIODevice::ReadOnly) || !output.open(QIODevice::WriteOnly))
        return false;
    while (!input.atEnd()) {
        const QByteArray chunk = input.read(copyChunkBytes);
        if (chunk.isEmpty() || output.write(chunk) != chunk.size()) {
            output.cancelWriting();
            break;
        }
    }
    return output.commit();
}

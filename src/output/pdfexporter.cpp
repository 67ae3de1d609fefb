#include "output/pdfexporter.h"

#include "app/buildconfig.h"

#include "output/interruptcleanup.h"
#include "output/outputtarget.h"
#include "output/pdfbandprinter.h"
#include "output/writewhole.h"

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
#include <optional>
#include <utility>

namespace {

// Every PDF ends with this marker; a file cut short by a full disk does not.
const QByteArray endOfFileMarker = QByteArrayLiteral("%%EOF");
const qint64 trailerSearchBytes = 1024;
const qint64 copyChunkBytes = 1 << 20;
// More than the printer's file keeps buffered, so that the probe reaches the disk.
const qsizetype probeBytes = 64 * 1024;

} // namespace

PdfExporter::PdfExporter(PageWriter writePages, QString title, QPageSize pageSize)
    : writePages(std::move(writePages))
    , title(std::move(title))
    , pageSize(std::move(pageSize))
{
}

ExportResult PdfExporter::write(const QString &path) const
{
    // An empty output name would send the job to the default printer instead of a file.
    if (path.isEmpty())
        return ExportResult(ExportResult::Failure::CannotCreate, QStringLiteral("no file name"));
    const OutputTarget target(path);
    if (!target.check())
        return target.check();
    // Declared first, so that the partial file is gone before the cleanup lets go of it.
    std::optional<InterruptCleanup> cleanup;
    QTemporaryFile partial(
            OutputTarget::hiddenTemplate(target.filePath(), QStringLiteral(".part")));
    // Opening reserves a unique name; the printer then writes that file itself.
    if (!partial.open())
        return ExportResult(ExportResult::Failure::CannotCreate, partial.errorString());
    cleanup.emplace(partial.fileName());
    partial.close();
    PdfBandPrinter printer;
    if (const ExportResult drawn = writeInto(printer, partial.fileName()); !drawn)
        return drawn;
    if (!isCompletePdf(partial.fileName()))
        return whyCutShort(partial.fileName());
    return writeWithBands(printer, target.filePath(), partial.fileName());
}

void PdfExporter::setTextLayers(std::shared_ptr<const TextLayerWriter> textLayers)
{
    this->textLayers = std::move(textLayers);
}

QString PdfExporter::folderToRemember(const QString &fileName)
{
    const int slash = fileName.lastIndexOf(QLatin1Char('/'));
    return slash > 0 ? fileName.left(slash) : QString();
}

ExportResult PdfExporter::writeInto(PdfBandPrinter &printer, const QString &fileName) const
{
    setUpPrinter(printer, fileName);
    QPainter painter;
    if (!painter.begin(&printer))
        return ExportResult(ExportResult::Failure::CannotCreate,
                            QStringLiteral("the printer cannot open its file"));
    const bool allPages = writePages(painter, printer);
    const bool ended = painter.end() && printer.printerState() != QPrinter::Error;
    if (!allPages)
        return ExportResult(ExportResult::Failure::Stopped);
    return ended ? ExportResult() : whyCutShort(fileName);
}

void PdfExporter::setUpPrinter(QPrinter &printer, const QString &fileName) const
{
    printer.setDocName(title);
    printer.setCreator(QStringLiteral("澜栩长图阅读器 %1").arg(QLatin1String(appVersion)));
    printer.setPageSize(pageSize);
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

ExportResult PdfExporter::whyCutShort(const QString &fileName)
{
    // The printer says nothing of a write that failed; writing to its file once more meets
    // the same full disk or size limit and tells which it is.
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return ExportResult(ExportResult::Failure::WriteFailed, file.errorString());
    const QByteArray probe(probeBytes, '\n');
    if (!writeWhole(&file, probe.constData(), probe.size()))
        return ExportResult::fromWriteError(file);
    return ExportResult(ExportResult::Failure::WriteFailed,
                        QStringLiteral("the printer's file ended short"));
}

ExportResult PdfExporter::writeWithBands(const PdfBandPrinter &printer, const QString &target,
                                         const QString &source) const
{
    // The printer's file holds only placeholders for the bands, so it is small unless Qt
    // encoded the pages itself; the bands go from the printer's band store into the target,
    // which stays whole until the file is complete. Every file takes this way, so that every
    // PDF gets its page labels.
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return ExportResult(ExportResult::Failure::WriteFailed, input.errorString());
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly))
        return ExportResult(ExportResult::Failure::CannotCreate, output.errorString());
    const ExportResult substituted =
            printer.substituteBands(input.readAll(), &output, textLayers.get());
    // A failed write into the target is told best by the commit, which then discards it.
    if (!substituted && output.error() == QFileDevice::NoError) {
        output.cancelWriting();
        return substituted;
    }
    return committed(output);
}

ExportResult PdfExporter::replaceFile(const QString &target, const QString &source)
{
    // QFile::rename refuses to overwrite; QSaveFile replaces the target in one step on every
    // platform, so the old file stays whole until the new one is complete.
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return ExportResult(ExportResult::Failure::WriteFailed, input.errorString());
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly))
        return ExportResult(ExportResult::Failure::CannotCreate, output.errorString());
    while (!input.atEnd()) {
        const QByteArray chunk = input.read(copyChunkBytes);
        if (chunk.isEmpty())
            return ExportResult(ExportResult::Failure::WriteFailed, input.errorString());
        // QSaveFile keeps a failed write in mind and refuses the commit.
        if (!writeWhole(&output, chunk.constData(), chunk.size()))
            break;
    }
    return committed(output);
}

ExportResult PdfExporter::committed(QSaveFile &output)
{
    // QSaveFile gives the system's reason for a failed write only when the commit fails:
    // the write itself reports an unknown error.
    if (output.commit())
        return ExportResult();
    return ExportResult::fromWriteError(output);
}

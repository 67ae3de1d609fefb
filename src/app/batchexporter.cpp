#include "app/batchexporter.h"

#include "app/config.h"
#include "app/shownname.h"
#include "document/document.h"
#include "document/imageloader.h"
#include "output/encodedbanddrawer.h"
#include "output/exportresult.h"
#include "output/ocrengine.h"
#include "output/outputtarget.h"
#include "output/pdfbandprinter.h"
#include "output/pdfexporter.h"
#include "output/sheetprinter.h"
#include "output/textlayerwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

void printLine(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

QString pageCountText(int pages)
{
    return pages == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(pages);
}

} // namespace

BatchExporter::BatchExporter(ExportOptions options)
    : options(std::move(options))
{
}

int BatchExporter::run()
{
    Document document;
    setUp(document);
    setUpTextLayer();
    int status = successStatus;
    for (const QString &input : std::as_const(options.inputs)) {
        if (!exportImage(document, input))
            status = failureStatus;
    }
    return status;
}

void BatchExporter::setUp(Document &document) const
{
    QString storedAutoPage;
    readConfigValue(configFilePath(), QStringLiteral("autopage"), storedAutoPage);
    document.setAutoPage(!options.noSnap && autoPageSetting(storedAutoPage));
    QString storedSmartBreaks;
    readConfigValue(configFilePath(), QStringLiteral("smartbreaks"), storedSmartBreaks);
    document.setSmartBreaks(options.smartBreaks || smartBreaksSetting(storedSmartBreaks));
    const std::optional<int> margin = options.marginPercent;
    document.setMarginSource([margin] { return margin ? *margin : storedMarginPercent(); });
    document.setFourUp(options.fourUp);
    document.setPageNumbers(options.pageNumbers);
}

bool BatchExporter::exportImage(Document &document, const QString &input)
{
    const QString target = targetFor(input);
    const QString line = QStringLiteral("%1 -> %2").arg(shownInput(input), shownName(target));
    const QString conflict = targetConflict(input, target);
    if (!conflict.isEmpty()) {
        reportFailure(line + QStringLiteral(": ") + conflict);
        return false;
    }

    ImageLoader::Failure failure = ImageLoader::Failure::None;
    QPixmap image = ImageLoader::load(input, &failure);
    if (!document.setImage(std::move(image), Document::titleOf(nameOf(input)))) {
        reportFailure(shownInput(input) + QStringLiteral(": ") + refusal(failure));
        return false;
    }
    if (!textLayerMissing.isEmpty()) {
        reportFailure(line + QStringLiteral(": not written, ") + textLayerMissing);
        return false;
    }
    if (options.trim)
        document.trimBorders();
    if (const ExportResult result = exportPdf(document, target); !result) {
        reportFailure(line + QStringLiteral(": ") + exportFailure(target, result));
        return false;
    }
    written.emplace_back(target);
    report(line + QStringLiteral(": ") + pageCountText(document.sheetCount()));
    return true;
}

void BatchExporter::setUpTextLayer()
{
    QString stored;
    readConfigValue(configFilePath(), QStringLiteral("ocr"), stored);
    if (!options.ocr && !ocrSetting(stored))
        return;
    QString languages = options.ocrLanguages;
    if (languages.isEmpty()) {
        readConfigValue(configFilePath(), QStringLiteral("ocrlang"), stored);
        languages = ocrLanguagesSetting(stored);
    }
    const QStringList missing = OcrEngine::missingLanguages(languages);
    if (!missing.isEmpty())
        textLayerMissing = QStringLiteral("the text layer's language data for %1 is not "
                                          "installed (Debian package %2)")
                                   .arg(missing.join(QStringLiteral(", ")),
                                        OcrEngine::packagesFor(missing).join(QStringLiteral(", ")));
    else
        textLayers = std::make_shared<TextLayerWriter>(TextRecognizer(languages),
                                                       TextRecognizer::Progress());
}

ExportResult BatchExporter::exportPdf(const Document &document, const QString &target) const
{
    PdfExporter exporter(
            [&document](QPainter &painter, PdfBandPrinter &printer) {
                SheetPrinter(document.sheetScene())
                        .print(painter, printer, SheetPrinter::Progress(),
                               EncodedBandDrawer(&printer));
                return true;
            },
            document.title());
    exporter.setTextLayers(textLayers);
    return exporter.write(target);
}

QString BatchExporter::targetFor(const QString &input) const
{
    if (!options.outputIsFolder)
        return options.output;
    return QDir(options.output)
            .filePath(QFileInfo(nameOf(input)).completeBaseName() + QStringLiteral(".pdf"));
}

QString BatchExporter::targetConflict(const QString &input, const QString &target) const
{
    if (const ExportResult refused = OutputTarget(target).check(); !refused)
        return QStringLiteral("not written, ") + exportFailure(target, refused);
    const FileIdentity file(target);
    if (file == FileIdentity(input))
        return QStringLiteral("not written, that is the image itself");
    if (std::find(written.cbegin(), written.cend(), file) != written.cend())
        return QStringLiteral("not written, an earlier image of this run already wrote that PDF");
    return QString();
}

QString BatchExporter::refusal(ImageLoader::Failure failure)
{
    switch (failure) {
    case ImageLoader::Failure::None:
        break;
    case ImageLoader::Failure::Missing:
        return QStringLiteral("no such file");
    case ImageLoader::Failure::LinkLoop:
        return QStringLiteral("a loop of symbolic links");
    case ImageLoader::Failure::NotRegularFile:
        return QStringLiteral("not a regular file");
    case ImageLoader::Failure::AccessDenied:
        return QStringLiteral("permission denied");
    case ImageLoader::Failure::Unsupported:
        return QStringLiteral("not an image, or in a format this program cannot read");
    case ImageLoader::Failure::Damaged:
        return QStringLiteral("damaged image, its data is incomplete or broken");
    case ImageLoader::Failure::TooLarge:
        return QStringLiteral("image too large");
    }
    // Read, but too small for a page.
    return QStringLiteral("image too small, 10 pixels or less wide or high");
}

QString BatchExporter::exportFailure(const QString &target, const ExportResult &result)
{
    const QString detail = result.detail();
    switch (result.failure()) {
    case ExportResult::Failure::None:
        break;
    case ExportResult::Failure::Stopped:
        return QStringLiteral("the export was stopped");
    case ExportResult::Failure::NothingToWrite:
        return QStringLiteral("no pages to write");
    case ExportResult::Failure::NotRegularFile:
        return QStringLiteral("that is not a regular file (a device, FIFO or socket)");
    case ExportResult::Failure::Folder:
        return QStringLiteral("a folder of that name is in the way");
    case ExportResult::Failure::DanglingLink:
        return QStringLiteral("that is a link to %1, which does not exist").arg(detail);
    case ExportResult::Failure::MissingFolder:
        return QStringLiteral("folder %1 does not exist").arg(detail);
    case ExportResult::Failure::CannotCreate: {
        const QString text = QStringLiteral("no file can be made in folder %1")
                                     .arg(shownName(QFileInfo(target).path()));
        return detail.isEmpty() ? text : text + QStringLiteral(" (%1)").arg(detail);
    }
    case ExportResult::Failure::DiskFull:
        return QStringLiteral("disk full");
    case ExportResult::Failure::WriteFailed:
        break;
    }
    return detail.isEmpty() ? QStringLiteral("the PDF could not be written")
                            : QStringLiteral("the PDF could not be written (%1)").arg(detail);
}

QString BatchExporter::nameOf(const QString &input) const
{
    const auto given = options.inputNames.constFind(input);
    return given != options.inputNames.cend() ? QFile::decodeName(*given) : input;
}

QString BatchExporter::shownInput(const QString &input) const
{
    const auto given = options.inputNames.constFind(input);
    return given != options.inputNames.cend() ? shownName(*given) : shownName(input);
}

void BatchExporter::report(const QString &line) const
{
    if (!options.quiet)
        printLine(line);
}

void BatchExporter::reportFailure(const QString &line)
{
    printLine(line);
}

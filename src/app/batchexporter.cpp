/*
 * Converts images to PDFs through one Document that is configured once and then given a new image
 * for each export. run() applies the options and stored settings and settles the text layer first.
 * After that an image passes a target check, loading, setImage() and the export, and the first
 * step that fails prints one line and ends that image without stopping the others. With join, the
 * inputs share one target and one image, so a single refusal ends the run. Each PDF written is
 * remembered, which lets the target check keep a later image from overwriting it.
 */
#include "app/batchexporter.h"

#include "app/config.h"
#include "app/shownname.h"
#include "document/document.h"
#include "document/imageloader.h"
#include "document/imageseries.h"
#include "output/exportjob.h"
#include "output/exportresult.h"
#include "output/ocrengine.h"
#include "output/outputtarget.h"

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
    // The newline goes out in the same call as the text, converted to the locale's encoding. The
    // flush brings the line out before work on the next image starts, even where stderr is
    // buffered.
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

QString pageCountText(int pages)
{
    return pages == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(pages);
}

// What a join found, for the line of its PDF.
QString joinSummary(const ImageJoiner::Plan &plan, bool removeRepeats)
{
    // With repeats kept there was no search, so the text must not claim that none were found; that
    // wording is for a search that came back empty.
    if (!removeRepeats)
        return QStringLiteral("stacked whole");
    if (plan.repeatedParts() == 0)
        return QStringLiteral("no repeated parts found, stacked whole");
    return QStringLiteral("removed %1 repeated parts, %2 rows")
            .arg(plan.repeatedParts())
            .arg(plan.removedRows());
}

} // namespace

BatchExporter::BatchExporter(ExportOptions options)
    : options(std::move(options))
{
}

// Both set-up steps must come before the first export, because exportDocument() relies on the
// document's settings and on the outcome of setUpTextLayer().
int BatchExporter::run()
{
    Document document;
    setUp(document);
    setUpTextLayer();
    if (options.join)
        return exportJoined(document) ? successStatus : failureStatus;
    // The status can only go from success to failure, so one bad image among ten still gives 1
    // although the nine other PDFs are written.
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
    // The option can only turn snapping off. Without it the stored setting decides, and there is
    // no option here that forces snapping on.
    document.setAutoPage(!options.noSnap && autoPageSetting(storedAutoPage));
    QString storedSmartBreaks;
    readConfigValue(configFilePath(), QStringLiteral("smartbreaks"), storedSmartBreaks);
    // This works the other way round from snapping: the option can turn the smart rule on, but
    // cannot turn off a stored one.
    document.setSmartBreaks(options.smartBreaks || smartBreaksSetting(storedSmartBreaks));
    // The lambda captures this local copy and not the exporter, so it does not depend on the
    // exporter's lifetime. Testing the optional matters, since a given margin of 0 is a real
    // choice and must not fall back to the stored one.
    const std::optional<int> margin = options.marginPercent;
    document.setMarginSource([margin] { return margin ? *margin : storedMarginPercent(); });
    document.setPaper(options.paper ? *options.paper : storedPaper());
    document.setFourUp(options.fourUp);
    document.setPageNumbers(options.pageNumbers);
}

bool BatchExporter::exportImage(Document &document, const QString &input)
{
    const QString target = targetFor(input);
    const QString line = QStringLiteral("%1 -> %2").arg(shownInput(input), shownName(target));
    // The target is checked before the image is decoded, so a PDF that may not be written costs no
    // loading time.
    const QString conflict = targetConflict(input, target);
    if (!conflict.isEmpty()) {
        reportFailure(line + QStringLiteral(": ") + conflict);
        return false;
    }

    ImageLoader::Failure failure = ImageLoader::Failure::None;
    QPixmap image = ImageLoader::load(input, &failure);
    // A failed load is not tested separately: setImage() returns false and the loader's reason is
    // then put into words. If the loader gave no reason, the image was read but refused for its
    // size, which is why refusal() has a text for None.
    if (!document.setImage(std::move(image), Document::titleOf(nameOf(input)))) {
        reportFailure(shownInput(input) + QStringLiteral(": ") + refusal(failure));
        return false;
    }
    return exportDocument(document, target, line);
}

bool BatchExporter::exportJoined(Document &document)
{
    // The joined PDF takes its name and its title from the first input; the order of the others
    // affects only the stacking.
    const QString target = targetFor(options.inputs.constFirst());
    QStringList shownInputs;
    for (const QString &input : std::as_const(options.inputs))
        shownInputs.append(shownInput(input));
    const QString line = QStringLiteral("%1 -> %2")
                                 .arg(shownInputs.join(QLatin1String(", ")), shownName(target));
    // Every input is compared with the target, not just the first, because the PDF could otherwise
    // replace any of the images it is made from.
    for (const QString &input : std::as_const(options.inputs)) {
        if (const QString conflict = targetConflict(input, target); !conflict.isEmpty()) {
            reportFailure(line + QStringLiteral(": ") + conflict);
            return false;
        }
    }
    QString stored;
    readConfigValue(configFilePath(), QStringLiteral("joinoverlap"), stored);
    const bool removeRepeats = !options.keepOverlaps && joinOverlapSetting(stored);
    ImageSeries::Result joined = ImageSeries::join(options.inputs, removeRepeats);
    if (!document.setImage(std::move(joined.image),
                           Document::titleOf(nameOf(options.inputs.constFirst())))) {
        // The line names the one image that stopped the join, not the whole list, and adds that
        // nothing was written because the other inputs were given up with it.
        reportFailure(shownInput(joined.refusedPath) + QStringLiteral(": ")
                      + refusal(joined.failure) + QStringLiteral("; nothing written"));
        return false;
    }
    return exportDocument(document, target, line, joinSummary(joined.plan, removeRepeats));
}

bool BatchExporter::exportDocument(Document &document, const QString &target, const QString &line,
                                   const QString &detail)
{
    // Asked-for text that cannot be added is a failure, not a PDF without it. The message was
    // prepared once by setUpTextLayer() and is repeated for each image.
    if (!textLayerMissing.isEmpty()) {
        reportFailure(line + QStringLiteral(": not written, ") + textLayerMissing);
        return false;
    }
    // Trimming changes the pages, so it has to come before the export and before sheetCount() is
    // read for the report.
    if (options.trim)
        document.trimBorders();
    if (const ExportResult result = exportPdf(document, target); !result) {
        reportFailure(line + QStringLiteral(": ") + exportFailure(target, result));
        return false;
    }
    // Only a PDF that was really written is recorded, so a failed export does not block a later
    // image with the same target.
    written.emplace_back(target);
    // The number reported is that of sheets: with four pages per sheet, eight cut pages on two
    // sheets are reported as "2 pages".
    QString summary = line + QStringLiteral(": ") + pageCountText(document.sheetCount());
    if (!detail.isEmpty())
        summary += QStringLiteral("; ") + detail;
    report(summary);
    return true;
}

// Leaves one of three states: both strings empty for no text layer, textLanguages set for a usable
// one, or textLayerMissing set when language data is lacking. The last two are never set together.
void BatchExporter::setUpTextLayer()
{
    QString stored;
    readConfigValue(configFilePath(), QStringLiteral("ocr"), stored);
    if (!options.ocr && !ocrSetting(stored))
        return;
    QString languages = options.ocrLanguages;
    // Languages given as an option win, and the stored ones are then not read.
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
        textLanguages = languages;
}

ExportResult BatchExporter::exportPdf(Document &document, const QString &target) const
{
    ExportJob job(&document, target);
    job.setTextLanguages(textLanguages);
    return job.run();
}

// When the output is a folder, only the last suffix is replaced: "shot.1.png" becomes "shot.1.pdf"
// in that folder. Otherwise the path is used just as it was given.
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
    // The comparison uses the path the image is loaded from, not its readable name, since that is
    // the file that would be overwritten.
    if (file == FileIdentity(input))
        return QStringLiteral("not written, that is the image itself");
    // This happens in a folder when base names meet: a/x.png and b/x.png both lead to x.pdf, and
    // the second is refused.
    if (std::find(written.cbegin(), written.cend(), file) != written.cend())
        return QStringLiteral("not written, an earlier image of this run already wrote that PDF");
    return QString();
}

QString BatchExporter::refusal(ImageLoader::Failure failure)
{
    // There is no default label, so a compiler with switch warnings can point out a reason added
    // later that has no text.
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
        // None has no text of its own and shares the general sentence at the end with WriteFailed.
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
    // Only names listed in inputNames are stored there as bytes, and decoding those gives text fit
    // for a file name or title. Any other input is its own name.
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

// Ignores the quiet option, which silences only the lines for PDFs that were written.
void BatchExporter::reportFailure(const QString &line)
{
    printLine(line);
}

// The whole road of an image file, through the classes the program itself uses: read with the
// loader's limits, paginated and snapped with the light-row rule, snapped again with the smart
// rule, trimmed, and exported to a PDF in a folder of the run's own, as the command line does.

#include "fuzzapplication.h"

#include "document/document.h"
#include "document/imageloader.h"
#include "document/pagegeometry.h"
#include "output/encodedbanddrawer.h"
#include "output/pdfexporter.h"
#include "output/sheetprinter.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QPixmap>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// The fuzzer learns more from many small images than from a few big ones, so inputs are kept
// cheap here; the loader's own limits still apply to everything that gets through.
constexpr qsizetype maximumInputBytes = 64 * 1024;
constexpr int maximumSide = 4096;
constexpr qint64 maximumPixels = 1024 * 1024;
constexpr int maximumPages = 16;

/** What the user chose around the image; taken from the input so that a run repeats. */
struct Choices
{
    bool fourUp = false;
    bool pageNumbers = false;
    int marginPercent = 10;
    /** The rule the trimmed image is snapped with. */
    bool smartBreaksAfterTrim = false;
};

Choices choicesFor(const QByteArray &bytes)
{
    const size_t hash = qHash(bytes, 0);
    Choices choices;
    choices.fourUp = hash & 1;
    choices.pageNumbers = hash & 2;
    choices.marginPercent = int((hash >> 8) % 7) * 5;
    choices.smartBreaksAfterTrim = hash & 4;
    return choices;
}

// A header that claims a big image would make the decoder work for long; one that claims
// nothing readable is left to the loader, which refuses it or reads a small image.
bool claimsCheapImage(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QSize claimed = QImageReader(&buffer).size();
    if (!claimed.isValid())
        return true;
    return claimed.width() <= maximumSide && claimed.height() <= maximumSide
            && qint64(claimed.width()) * claimed.height() <= maximumPixels;
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_image: %s\n", what);
    std::abort();
}

Document &sharedDocument()
{
    // One document for the whole run, as the command line uses one for all its images.
    static Document *const shared = [] {
        auto *created = new Document;
        created->setAutoPage(true);
        return created;
    }();
    return *shared;
}

QString writeInput(const QByteArray &bytes)
{
    // No suffix: the reader tells the format from the contents, as it does for any file.
    const QString path = QDir(FuzzApplication::workFolder()).filePath(QStringLiteral("input"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("cannot write the input file");
    return path;
}

// The export the command line makes: every sheet shown, bands encoded as for paper.
bool exportPdf(const Document &document, const QString &path)
{
    const PdfExporter exporter([&document](QPainter &painter, PdfBandPrinter &printer) {
        SheetPrinter(document.sheetScene())
                .print(painter, printer, SheetPrinter::Progress(), EncodedBandDrawer(&printer));
        return true;
    });
    return bool(exporter.write(path));
}

void checkPdf(const QString &path)
{
    QFile pdf(path);
    if (!pdf.open(QIODevice::ReadOnly))
        fail("the export reported success, but there is no PDF");
    const QByteArray contents = pdf.readAll();
    if (!contents.startsWith("%PDF-") || !contents.trimmed().endsWith("%%EOF"))
        fail("the export reported success, but the PDF is incomplete");
}

// Chooses the break rule for the next pagination without paginating the shown document again.
void chooseRule(Document &document, bool smart)
{
    document.setAutoPage(false);
    document.setSmartBreaks(smart);
    document.setAutoPage(true);
}

void runDocument(QPixmap image, const Choices &choices)
{
    Document &document = sharedDocument();
    document.setFourUp(choices.fourUp);
    document.setPageNumbers(choices.pageNumbers);
    document.setMarginSource([margin = choices.marginPercent] { return margin; });
    chooseRule(document, false);
    if (!document.setImage(std::move(image)))
        return;
    // Switching the rule paginates the shown image again and snaps it with the smart rule.
    document.setSmartBreaks(true);
    chooseRule(document, choices.smartBreaksAfterTrim);
    document.trimBorders();

    const QString pdf = QDir(FuzzApplication::workFolder()).filePath(QStringLiteral("output.pdf"));
    // Nothing but the input decides here: the folder is writable and the disk has room.
    if (!exportPdf(document, pdf))
        fail("a paginated document failed to export");
    checkPdf(pdf);
    QFile::remove(pdf);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Q_UNUSED(argc);
    FuzzApplication::ensure((*argv)[0]);
    sharedDocument();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > std::size_t(maximumInputBytes))
        return -1;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!claimsCheapImage(bytes))
        return -1;

    ImageLoader::Failure failure = ImageLoader::Failure::None;
    QPixmap image = ImageLoader::load(writeInput(bytes), &failure);
    if (image.isNull() != (failure != ImageLoader::Failure::None))
        fail("the loader's result and its reason disagree");
    if (image.isNull())
        return 0;
    if (PageGeometry::pageCount(image.width(), image.height()) > maximumPages)
        return 0;
    runDocument(std::move(image), choicesFor(bytes));
    return 0;
}

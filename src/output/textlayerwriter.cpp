/*
 * Puts invisible text over the page images of a finished PDF. A first pass parses the content of
 * each sheet, follows its matrices and joins adjoining bands into page images. The recogniser
 * reads these as one flat list, and a second pass walks sheets and images in the same order to
 * match each result to its image. The document is changed only after recognition has succeeded,
 * and its text shares one font object.
 */
#include "output/textlayerwriter.h"

#include "document/imageregion.h"
#include "output/glyphlessfont.h"
#include "output/pdfbandprinter.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Written into the text operators and into the form's font resources; the two have to agree, or
// the text finds no font.
const char *const fontResource = "PagivoText";

// A band placed on a sheet, as the sheet's content draws it.
struct PlacedBand
{
    QImage source;
    QRect rows;
    QTransform imageMatrix; // the unit square to the sheet, as PDF images are drawn
};

// Follows the graphics state of a sheet's content to the matrix each band is drawn with.
class BandFinder : public QPDFObjectHandle::ParserCallbacks
{
public:
    /**
     * Qt's own images of the bands it encodes follow each other through the document as they
     * were drawn: \a qtBandsSeen counts those met on earlier sheets.
     */
    BandFinder(QPDFObjectHandle xObjects, const PdfBandPrinter &printer, qsizetype &qtBandsSeen)
        : xObjects(std::move(xObjects))
        , printer(printer)
        , qtBandsSeen(qtBandsSeen)
    {
    }

    // In PDF content the operands come before their operator, so they are collected until one
    // arrives and dropped after it, whether or not it was handled here.
    void handleObject(QPDFObjectHandle object) override
    {
        if (!object.isOperator()) {
            operands.push_back(object);
            return;
        }
        const std::string op = object.getOperatorValue();
        if (op == "q") {
            saved.push_back(matrix);
        } else if (op == "Q" && !saved.empty()) {
            matrix = saved.back();
            saved.pop_back();
        } else if (op == "cm" && operands.size() == 6) {
            double m[6];
            for (int i = 0; i < 6; ++i)
                m[i] = operands[size_t(i)].getNumericValue();
            // The new matrix applies first, so it stands on the left. With a scale of 2 in force,
            // a move by (10, 5) takes the origin to (20, 10); the other order would give (10, 5).
            matrix = QTransform(m[0], m[1], m[2], m[3], m[4], m[5]) * matrix;
        } else if (op == "Do" && operands.size() == 1 && operands[0].isName()
                   && xObjects.isDictionary()) {
            placeImage(xObjects.getKey(operands[0].getName()));
        }
        operands.clear();
    }

    void handleEOF() override { }

    std::vector<PlacedBand> bands;

private:
    // Finds out which rows an image stands for. A placeholder carries its own index; an image Qt
    // encoded does not, and is matched by its turn and its size. An image that fits neither is
    // passed over.
    void placeImage(QPDFObjectHandle image)
    {
        if (const qsizetype index = PdfBandPrinter::placeholderIndex(image); index >= 0) {
            bands.push_back({printer.bandSource(index), printer.bandRows(index), matrix});
            return;
        }
        const QList<PdfBandPrinter::QtBand> &qtBands = printer.bandsQtEncodes();
        if (qtBandsSeen < qtBands.size()
            && PdfBandPrinter::isImageOfSize(image, qtBands.at(qtBandsSeen).rows.size())) {
            // The count moves on only at a match, so an unrelated image of another size does not
            // use up a band's turn.
            const PdfBandPrinter::QtBand &band = qtBands.at(qtBandsSeen++);
            bands.push_back({band.source, band.rows, matrix});
        }
    }

    QPDFObjectHandle xObjects;
    const PdfBandPrinter &printer;
    // Refers to the caller's count, which outlives this finder and goes on with the next sheet.
    qsizetype &qtBandsSeen;
    std::vector<QPDFObjectHandle> operands;
    QTransform matrix;
    std::vector<QTransform> saved;
};

// The pixels of \a rows to the sheet, for a band drawn with \a imageMatrix: PDF images fill
// the unit square with their first row at its top.
QTransform pixelsToSheet(const QRect &rows, const QTransform &imageMatrix)
{
    // Pixels count from the band's own top left, not the source's. For 100 by 50 pixels drawn with
    // 200 0 0 100 10 20, pixel (0, 0) becomes (0, 1) and lands at (10, 120), while (100, 50)
    // becomes (1, 0) and lands at (210, 20). Empty rows would divide by zero; pageImages() skips
    // them beforehand.
    return QTransform(1.0 / rows.width(), 0, 0, -1.0 / rows.height(), 0, 1) * imageMatrix;
}

bool nearlyEqual(const QTransform &a, const QTransform &b)
{
    // The sheet's content gives its matrices to a few decimals of a point.
    const double points = 0.05;
    // The scales are points per pixel and much smaller than the offsets, so their tolerance is
    // relative: at 0.24 points per pixel it is 0.000024.
    const double scale = 1e-4 * std::max(std::abs(a.m11()), std::abs(a.m22()));
    return std::abs(a.m11() - b.m11()) <= scale && std::abs(a.m22() - b.m22()) <= scale
            && std::abs(a.m12() - b.m12()) <= scale && std::abs(a.m21() - b.m21()) <= scale
            && std::abs(a.dx() - b.dx()) <= points && std::abs(a.dy() - b.dy()) <= points;
}

// Whether \a band continues \a image: the next rows of the same image, drawn just below.
bool continues(const TextLayerWriter::PageImage &image, const QImage &source, const QRect &rows,
               const QTransform &toSheet)
{
    // Equal cache keys mean the same shared pixels, without comparing them. QRect::bottom() is the
    // last row itself: after rows 0 to 99 the next band has to start at 100.
    if (image.source.cacheKey() != source.cacheKey() || rows.left() != image.rows.left()
        || rows.width() != image.rows.width() || rows.top() != image.rows.bottom() + 1)
        return false;
    // The pixel below the image's last row is this band's first.
    return nearlyEqual(toSheet, QTransform::fromTranslate(0, image.rows.height()) * image.toSheet);
}

std::string deflated(const QByteArray &data)
{
    // The buffer starts at the largest size the result can need; compress2 then sets size to the
    // bytes used, and the rest is cut off.
    uLongf size = compressBound(uLong(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                  reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()),
                  Z_BEST_COMPRESSION)
        != Z_OK)
        throw std::runtime_error("the text layer cannot be compressed");
    out.resize(size);
    return out;
}

QPDFObjectHandle deflatedStream(QPDF &document, const QByteArray &data)
{
    QPDFObjectHandle stream = document.newStream();
    // The bytes are already compressed, so the filter is named along with them; the null stands
    // for no decode parameters.
    stream.replaceStreamData(deflated(data), QPDFObjectHandle::newName("/FlateDecode"),
                             QPDFObjectHandle::newNull());
    return stream;
}

QPDFObjectHandle glyphlessFont(QPDF &document)
{
    const QByteArray file = GlyphlessFont::fontFile();
    QPDFObjectHandle fontFile = deflatedStream(document, file);
    // The length before compression, hence from the file and not from the stream.
    fontFile.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(file.size()));
    const std::string name = std::string("/") + GlyphlessFont::name;
    // Font measures are in thousandths: /Ascent 800, /Descent -200 and the /DW 500 below are
    // TextLayer's 0.8, 0.2 and 0.5. Change them together, or the words no longer fit their boxes.
    QPDFObjectHandle descriptor = document.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /FontDescriptor /Flags 5 /FontBBox [0 -200 500 800] /ItalicAngle 0"
            " /Ascent 800 /Descent -200 /CapHeight 800 /StemV 80 >>"));
    descriptor.replaceKey("/FontName", QPDFObjectHandle::newName(name));
    descriptor.replaceKey("/FontFile2", fontFile);
    QPDFObjectHandle cidFont = document.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /Font /Subtype /CIDFontType2 /DW 500"
            " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> >>"));
    cidFont.replaceKey("/BaseFont", QPDFObjectHandle::newName(name));
    cidFont.replaceKey("/FontDescriptor", descriptor);
    cidFont.replaceKey("/CIDToGIDMap", deflatedStream(document, GlyphlessFont::cidToGlyphMap()));
    QPDFObjectHandle font = document.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type0 /Encoding /Identity-H >>"));
    font.replaceKey("/BaseFont", QPDFObjectHandle::newName(name));
    font.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({cidFont}));
    // Gives viewers the characters behind the codes, for search and copying.
    font.replaceKey("/ToUnicode", deflatedStream(document, GlyphlessFont::toUnicodeCMap()));
    return font;
}

QPDFObjectHandle matrixArray(const QTransform &m)
{
    // An error in a scale grows with the distance: rounding at six decimals is off by up to
    // 0.0000005, which makes 0.0025 points over 5000 pixels. An offset counts once, so four
    // decimals do.
    return QPDFObjectHandle::newArray(
            {QPDFObjectHandle::newReal(m.m11(), 6), QPDFObjectHandle::newReal(m.m12(), 6),
             QPDFObjectHandle::newReal(m.m21(), 6), QPDFObjectHandle::newReal(m.m22(), 6),
             QPDFObjectHandle::newReal(m.dx(), 4), QPDFObjectHandle::newReal(m.dy(), 4)});
}

QPDFObjectHandle textForm(QPDF &document, const TextLayerWriter::PageImage &image,
                          const TextLayer &layer, const QPDFObjectHandle &font)
{
    QPDFObjectHandle form = deflatedStream(document, layer.content(fontResource));
    QPDFObjectHandle dictionary = form.getDict();
    dictionary.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dictionary.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    // The box is in the form's own space, before /Matrix applies, so it is measured in pixels.
    dictionary.replaceKey("/BBox",
                          QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                                  0, 0, image.rows.width(), image.rows.height())));
    dictionary.replaceKey("/Matrix", matrixArray(image.toSheet));
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey(std::string("/") + fontResource, font);
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", fonts);
    dictionary.replaceKey("/Resources", resources);
    return form;
}

// Draws \a forms on \a sheet after everything else, in the sheet's own space.
void addForms(QPDF &document, QPDFPageObjectHelper &sheet,
              const std::vector<QPDFObjectHandle> &forms)
{
    // With true, a resources dictionary that is inherited or indirect is first copied for this
    // sheet, so that the change below does not reach others through it.
    QPDFObjectHandle resources = sheet.getAttribute("/Resources", true);
    if (!resources.hasKey("/XObject"))
        resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
    QPDFObjectHandle xObjects = resources.getKey("/XObject");
    // The old content is enclosed in q and Q, so a matrix it leaves behind does not move the
    // forms. The line break keeps Q apart from its last token.
    std::string drawing = "\nQ\n";
    for (size_t i = 0; i < forms.size(); ++i) {
        std::string name = "/PagivoText" + std::to_string(i);
        // A name already taken gets underscores until it is free, since replaceKey would otherwise
        // displace the sheet's own object.
        while (xObjects.hasKey(name))
            name += "_";
        xObjects.replaceKey(name, forms[i]);
        drawing += "q " + name + " Do Q\n";
    }
    sheet.addPageContents(document.newStream("q\n"), true);
    sheet.addPageContents(document.newStream(drawing), false);
}

} // namespace

TextLayerWriter::TextLayerWriter(TextRecognizer recognizer, TextRecognizer::Progress progress)
    : recognizer(std::move(recognizer))
    , progress(std::move(progress))
{
}

QList<QList<TextLayerWriter::PageImage>> TextLayerWriter::pageImages(QPDF &document,
                                                                     const PdfBandPrinter &printer)
{
    QList<QList<PageImage>> sheets;
    // Declared outside the loop because Qt's bands are counted through the whole document.
    qsizetype qtBandsSeen = 0;
    for (QPDFPageObjectHelper &sheet : QPDFPageDocumentHelper(document).getAllPages()) {
        QPDFObjectHandle resources = sheet.getAttribute("/Resources", false);
        BandFinder finder(resources.isDictionary() ? resources.getKey("/XObject")
                                                   : QPDFObjectHandle::newNull(),
                          printer, qtBandsSeen);
        sheet.parseContents(&finder);
        QList<PageImage> images;
        for (const PlacedBand &band : finder.bands) {
            if (band.source.isNull() || band.rows.isEmpty())
                continue;
            const QTransform toSheet = pixelsToSheet(band.rows, band.imageMatrix);
            // Growing an image keeps the matrix of its first band, which still holds as pixels
            // count from the top: rows 0 to 99 and 100 to 199 become one image of 200 rows. Only
            // the last image is tried, so bands have to follow each other.
            if (!images.isEmpty() && continues(images.last(), band.source, band.rows, toSheet))
                images.last().rows.setBottom(band.rows.bottom());
            else
                images.append({band.source, band.rows, toSheet});
        }
        // Added even when empty, so that an index here is also the sheet's index in addTo().
        sheets.append(images);
    }
    return sheets;
}

ExportResult TextLayerWriter::addTo(QPDF &document, const PdfBandPrinter &printer) const
{
    const QList<QList<PageImage>> sheets = pageImages(document, printer);
    QList<QImage> pages;
    for (const QList<PageImage> &images : sheets)
        for (const PageImage &image : images)
            pages.append(ImageRegion::shared(image.source, image.rows));
    // recognize() returns nothing both when stopped and when an engine fails; this flag tells the
    // two apart. It needs no lock, as progress is reported on the calling thread.
    bool stopped = false;
    const auto counted = [this, &stopped](int done, int total) {
        stopped = progress && !progress(done, total);
        return !stopped;
    };
    const std::optional<QList<TextLayer>> layers = recognizer.recognize(pages, counted);
    if (!layers)
        return stopped ? ExportResult(ExportResult::Failure::Stopped)
                       : ExportResult(ExportResult::Failure::WriteFailed,
                                      QStringLiteral("the text recognition could not start"));
    std::optional<QPDFObjectHandle> font;
    qsizetype page = 0;
    std::vector<QPDFPageObjectHelper> allSheets = QPDFPageDocumentHelper(document).getAllPages();
    for (qsizetype s = 0; s < sheets.size(); ++s) {
        std::vector<QPDFObjectHandle> forms;
        for (const PageImage &image : sheets.at(s)) {
            // Counts on for empty layers too, or later text would land on the wrong image.
            const TextLayer &layer = layers->at(page++);
            if (layer.isEmpty())
                continue;
            // Made at the first text found, so a document without any gets no font.
            if (!font)
                font = glyphlessFont(document);
            forms.push_back(textForm(document, image, layer, *font));
        }
        if (!forms.empty())
            addForms(document, allSheets[size_t(s)], forms);
    }
    return ExportResult();
}

/*
 * Draws text into images, exports them as PDF with or without a recognised text layer, and reads
 * the result back through PopplerPdf. Each test builds a QImage and passes it to exportImage(),
 * which lays it out in a Document and lets a PdfExporter write it; the layer comes from
 * recognising(), or is null for none. The checks cover the text found, the position of the word
 * boxes, the fonts embedded and what a stopped run leaves on disk. The tests share the directory
 * of one TestEnvironment, so each uses file names of its own. Recognition is real, so the results
 * depend on the installed fonts and language data.
 */
#include "document/document.h"
#include "output/encodedbanddrawer.h"
#include "output/pdfbandprinter.h"
#include "output/pdfexporter.h"
#include "output/sheetprinter.h"
#include "output/textlayerwriter.h"
#include "popplerpdf.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QtTest>

#include <memory>

namespace {

// 1080 px wide pages are 1543 rows tall, 700 px wide ones 1000.
const QSize webPage(1080, 1543);

// Colours for pageOfLines(). Passing {} for the bubble leaves an invalid QColor, and then none is
// drawn.
struct Ink
{
    QColor ground;
    QColor text;
    QColor bubble; // behind the lines when valid
};

/** \a lines drawn from the top of a page of \a size, one below the other, in \a ink. */
QImage pageOfLines(const QSize &size, const QStringList &lines, const Ink &ink,
                   const QString &family, int pixelSize)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(ink.ground);
    QPainter painter(&image);
    QFont font(family);
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // Twice the font height leaves a blank line between neighbours, which keeps the lines apart
    // for recognition.
    const int step = metrics.height() * 2;
    if (ink.bubble.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink.bubble);
        // The bubble has to be painted before the text, or it would cover it. It starts 20 rows
        // above the first line and ends at 80 + step * lines, just where a further line would
        // begin.
        painter.drawRoundedRect(QRect(30, 60, size.width() - 200, step * int(lines.size()) + 20),
                                12, 12);
    }
    painter.setPen(ink.text);
    // drawText() takes the baseline, not the top, hence the added ascent: the top of line i is at
    // 80 + step * i.
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(60, 80 + step * i + metrics.ascent(), lines.at(i));
    return image;
}

/**
 * Where the ink of \a image lies within \a area: the box of every pixel darker than the
 * ground (a white page).
 */
QRect inkBox(const QImage &image, const QRect &area)
{
    // Uniting a null rectangle with a pixel gives that pixel, so no first-hit case is needed.
    // Without any dark pixel the box stays null, which the caller sees as isEmpty().
    QRect box;
    // bottom() and right() of a QRect are its last row and column, so both loops include them. The
    // area must lie within the image, since pixel() is not valid outside it; the caller clips it
    // first.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Counting only pixels darker than mid-grey leaves out the faint outer edge of
            // antialiased glyphs.
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

class tst_TextLayerWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void recognisedTextIsFoundAsTyped_data();
    void recognisedTextIsFoundAsTyped();
    void wordBoxesCoverTheDrawnWords_data();
    void wordBoxesCoverTheDrawnWords();
    void withoutTheLayerThePdfHasNoText();
    void pageWithoutWordsGetsNoFont();
    void stoppedRecognitionWritesNothing();

private:
    /** Exports \a image in the layout \a fourUp to \a path, with \a textLayers if given. */
    static ExportResult exportImage(const QImage &image, bool fourUp, const QString &path,
                                    std::shared_ptr<const TextLayerWriter> textLayers);
    // Builds the layer writer for Chinese and English; an empty progress, the default, means that
    // nobody is told and nothing stops the run.
    static std::shared_ptr<const TextLayerWriter>
    recognising(TextRecognizer::Progress progress = TextRecognizer::Progress());

    // Created once in initTestCase() and kept for all tests, which write their files below its
    // dir().
    std::unique_ptr<TestEnvironment> environment;
};

void tst_TextLayerWriter::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
}

ExportResult tst_TextLayerWriter::exportImage(const QImage &image, bool fourUp, const QString &path,
                                              std::shared_ptr<const TextLayerWriter> textLayers)
{
    Document document;
    document.setAutoPage(false);
    // A constant margin keeps the scale of the page, and so the expected word positions, the same
    // on every run.
    document.setMarginSource([] { return 10; });
    // As the image loader does: an image with an alpha channel keeps it, opaque or not.
    if (!document.setImage(QPixmap::fromImage(image, Qt::NoFormatConversion)))
        return ExportResult(ExportResult::Failure::NothingToWrite);
    document.setFourUp(fourUp);
    // The callback holds the document by reference, which is fine because write() is called while
    // the document is still in scope. The band drawer gets the same printer that is being painted
    // on.
    PdfExporter exporter([&document](QPainter &painter, PdfBandPrinter &printer) {
        SheetPrinter(document.sheetScene())
                .print(painter, printer, SheetPrinter::Progress(), EncodedBandDrawer(&printer));
        return true;
    });
    // A null pointer is passed on as it is and stands for an export without a text layer.
    exporter.setTextLayers(std::move(textLayers));
    return exporter.write(path);
}

std::shared_ptr<const TextLayerWriter>
tst_TextLayerWriter::recognising(TextRecognizer::Progress progress)
{
    return std::make_shared<TextLayerWriter>(TextRecognizer(QStringLiteral("chi_sim+eng")),
                                             std::move(progress));
}

void tst_TextLayerWriter::recognisedTextIsFoundAsTyped_data()
{
    QTest::addColumn<QImage>("image");
    // Each must be in the PDF's text exactly as a user would type it into a search box.
    QTest::addColumn<QStringList>("phrases");

    const QStringList english = {
            QStringLiteral("The quick brown fox jumps over the lazy dog"),
            QStringLiteral("Searchable text turns a screenshot into a document"),
            QStringLiteral("Pack my box with five dozen liquor jugs"),
    };
    QTest::newRow("English lines on a light web page")
            << pageOfLines(webPage, english, {Qt::white, QColor(0x20, 0x20, 0x20), {}},
                           QStringLiteral("Liberation Sans"), 26)
            << english;
    const QStringList dark = {QStringLiteral("Dark themes keep their words readable")};
    QTest::newRow("a dark-theme line")
            << pageOfLines(webPage, dark, {QColor(0x1e, 0x1f, 0x22), QColor(0xd4, 0xd4, 0xd4), {}},
                           QStringLiteral("Liberation Sans"), 26)
            << dark;
    // The phrases looked for are parts of these lines. They have no spaces, so they are found only
    // if the words recognised within a line are joined without any.
    const QStringList chinese = {
            QStringLiteral("今天下午我们开会讨论项目进度"),
            QStringLiteral("请大家准备一份详细的报告"),
    };
    QTest::newRow("Chinese lines in a green chat bubble")
            << pageOfLines(webPage, chinese,
                           {QColor(0xed, 0xed, 0xed), Qt::black, QColor(0x95, 0xec, 0x69)},
                           QStringLiteral("Noto Sans CJK SC"), 30)
            << QStringList {QStringLiteral("开会讨论"), QStringLiteral("详细的报告"),
                            QStringLiteral("今天下午")};
}

void tst_TextLayerWriter::recognisedTextIsFoundAsTyped()
{
    QFETCH(QImage, image);
    QFETCH(QStringList, phrases);
    const QString path = environment->dir() + QStringLiteral("/found.pdf");

    QVERIFY(exportImage(image, false, path, recognising()));

    // simplified() turns line breaks and runs of blanks into single spaces, so layout does not
    // matter; a stray space between two Chinese characters survives it and fails the test.
    const QString text = PopplerPdf(path).text().simplified();
    for (const QString &phrase : phrases)
        QVERIFY2(text.contains(phrase), qPrintable(phrase + QStringLiteral(" not in: ") + text));
    // The drawn letters are part of the image, so the only font in the file must be the one of the
    // layer.
    QCOMPARE(PopplerPdf(path).fonts(), QStringList {QStringLiteral("GlyphLessFont")});
}

void tst_TextLayerWriter::wordBoxesCoverTheDrawnWords_data()
{
    QTest::addColumn<bool>("fourUp");
    // Qt encodes an image with an alpha channel itself, without a placeholder.
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("single") << false << QImage::Format_RGB32;
    QTest::newRow("four-up") << true << QImage::Format_RGB32;
    QTest::newRow("single, with an alpha channel") << false << QImage::Format_ARGB32;
    QTest::newRow("four-up, with an alpha channel") << true << QImage::Format_ARGB32;
}

void tst_TextLayerWriter::wordBoxesCoverTheDrawnWords()
{
    QFETCH(bool, fourUp);
    QFETCH(QImage::Format, format);
    const QString path = environment->dir() + QStringLiteral("/boxes.pdf");
    // Four pages of 1000 rows, each word alone on a line far from the others, so that the
    // ink around a word's box is that word's.
    const QStringList words = {
            QStringLiteral("Typography"), QStringLiteral("Keyboard"),  QStringLiteral("Playground"),
            QStringLiteral("Shipyard"),   QStringLiteral("Highlight"), QStringLiteral("Jumping"),
            QStringLiteral("Brightly"),   QStringLiteral("Skyline"),
    };
    // Eight words with baselines 500 rows apart, from 250 to 3750, put two words on each page of
    // 1000 rows. The columns alternate between x = 80 and x = 280.
    QImage image(700, 4000, format);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is handed to the export.
        QPainter painter(&image);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(40);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int i = 0; i < words.size(); ++i)
            painter.drawText(80 + 200 * (i % 2), 250 + 500 * i, words.at(i));
    }

    QVERIFY(exportImage(image, fourUp, path, recognising()));

    const PopplerPdf pdf(path);
    const QList<PopplerPdf::Word> found = pdf.words();
    QStringList foundTexts;
    for (const PopplerPdf::Word &word : found)
        foundTexts << word.text;
    QStringList drawn = words;
    // Both lists are sorted because the order in which words are read back may depend on the
    // layout. Comparing whole lists also catches a word that is missing, split or found twice.
    drawn.sort();
    foundTexts.sort();
    QCOMPARE(foundTexts, drawn);
    // Rendered at 144 dpi, a point is two pixels; the words are drawn at about 0.7 point
    // (single) or 0.35 point (four-up) per pixel of the image.
    const double pixelsPerPoint = 2.0;
    // Three rendered pixels are 1.5 points, which is about two pixels of the image in the single
    // layout and about four in four-up.
    const double tolerance = 3.0;
    QImage rendered;
    int renderedPage = 0;
    for (const PopplerPdf::Word &word : found) {
        // A page is rendered again only when the page number changes. The starting value 0 means
        // that none is rendered yet, so it must not be the number of a real page.
        if (word.page != renderedPage) {
            rendered = pdf.renderPage(word.page, 144);
            renderedPage = word.page;
        }
        const QRectF box(word.box.topLeft() * pixelsPerPoint, word.box.size() * pixelsPerPoint);
        // The search area reaches 12 pixels beyond the box, well over the tolerance, so ink that
        // sticks out is measured instead of cut off. The nearest other line is some 350 pixels
        // away even in four-up, so its ink stays outside.
        const QRect around = box.toAlignedRect().adjusted(-12, -12, 12, 12) & rendered.rect();
        const QRectF ink = inkBox(rendered, around);
        // No ink near the box means that the word was placed where nothing is drawn.
        QVERIFY2(!ink.isEmpty(), qPrintable(word.text));
        const auto near = [tolerance](double a, double b) { return std::abs(a - b) <= tolerance; };
        QVERIFY2(near(box.left(), ink.left()) && near(box.right(), ink.right() + 1)
                         && near(box.top(), ink.top()) && near(box.bottom(), ink.bottom() + 1),
                 qPrintable(QStringLiteral("%1: box %2,%3 %4x%5, ink %6,%7 %8x%9")
                                    .arg(word.text)
                                    .arg(box.x())
                                    .arg(box.y())
                                    .arg(box.width())
                                    .arg(box.height())
                                    .arg(ink.x())
                                    .arg(ink.y())
                                    .arg(ink.width())
                                    .arg(ink.height())));
    }
}

void tst_TextLayerWriter::withoutTheLayerThePdfHasNoText()
{
    const QString path = environment->dir() + QStringLiteral("/plain.pdf");
    const QImage image =
            pageOfLines(webPage, {QStringLiteral("Nothing to find here")},
                        {Qt::white, Qt::black, {}}, QStringLiteral("Liberation Sans"), 26);

    QVERIFY(exportImage(image, false, path, nullptr));

    // trimmed() drops bare whitespace such as page breaks, so only real text makes this fail.
    QCOMPARE(PopplerPdf(path).text().trimmed(), QString());
    QCOMPARE(PopplerPdf(path).fonts(), QStringList());
}

void tst_TextLayerWriter::pageWithoutWordsGetsNoFont()
{
    const QString plain = environment->dir() + QStringLiteral("/blank.pdf");
    const QString searchable = environment->dir() + QStringLiteral("/blank-searchable.pdf");
    QImage image(700, 1000, QImage::Format_RGB32);
    image.fill(QColor(0xf5, 0xf5, 0xf5));

    QVERIFY(exportImage(image, false, plain, nullptr));
    QVERIFY(exportImage(image, false, searchable, recognising()));

    QCOMPARE(PopplerPdf(searchable).fonts(), QStringList());
    // Equal sizes show that a page without words adds nothing at all to the file, neither a font
    // nor an empty text block.
    QCOMPARE(QFileInfo(searchable).size(), QFileInfo(plain).size());
}

void tst_TextLayerWriter::stoppedRecognitionWritesNothing()
{
    // A folder of its own lets the listing at the end show exactly what this export left behind.
    const QString folder = environment->dir() + QStringLiteral("/stopped");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/earlier.pdf");
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("%PDF-1.4 the user's earlier export\n%%EOF\n");
    // Closing flushes the content to disk before the export meets the file.
    earlier.close();
    const QImage image =
            pageOfLines(webPage, {QStringLiteral("Stopped before it is read")},
                        {Qt::white, Qt::black, {}}, QStringLiteral("Liberation Sans"), 26);
    int told = 0;

    // The first call returns true (1 < 2) and the second false (2 < 2), which asks for the stop.
    // That told is still 2 afterwards proves that progress was not called again.
    const ExportResult result =
            exportImage(image, false, path, recognising([&told](int, int) { return ++told < 2; }));

    QCOMPARE(result.failure(), ExportResult::Failure::Stopped);
    QCOMPARE(told, 2);
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("%PDF-1.4 the user's earlier export\n%%EOF\n"));
    // Hidden files are listed too, so an unfinished temporary file would be noticed beside the
    // earlier export.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {"earlier.pdf"});
}

// QPixmap and text drawing need a GUI application, so the variant without one would not do here.
QTEST_MAIN(tst_TextLayerWriter)
#include "tst_textlayerwriter.moc"

#include "output/ocrengine.h"

#include "output/tesseractlibrary.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <memory>

namespace {

// Lines of text fewer rows tall than this (screen text of 16 pixels and less) the engine
// misreads more often than at twice the size; larger text it reads as well or, as a chat's,
// better as it is, and faster.
const int smallTextRows = 16;
// What counts as ink on a page prepared for the engine, dark on light: a row holds some when
// this many of its pixels are darker than this grey.
const int inkGrey = 128;
const int inkedRowPixels = 2;
// A page whose mean grey is darker than this is light text on a dark ground.
const int darkMeanGrey = 110;
// The engine misses text that touches the edge of its image, such as a chat bubble cut by a
// page break: every page gets a frame of its ground this wide.
const int framePixels = 24;
// Words the engine is less sure of than this are mostly marks it mistook for letters.
const float leastConfidence = 0.0f;

bool isLanguageName(const QString &language)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    return name.match(language).hasMatch();
}

// The grey most common along the top and bottom rows of \a grey: the page's ground.
uint groundOf(const QImage &grey)
{
    std::array<int, 256> counts {};
    for (const int y : {0, grey.height() - 1}) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++counts[line[x]];
    }
    return uint(std::max_element(counts.cbegin(), counts.cend()) - counts.cbegin());
}

bool cancelPage(void *cancelled, int)
{
    return (*static_cast<const OcrEngine::Cancelled *>(cancelled))();
}

// Frees what the library gave out, with the library's own functions.
struct Monitor
{
    void operator()(ETEXT_DESC *monitor) const
    {
        TesseractLibrary::instance()->deleteMonitor(monitor);
    }
};

struct Iterator
{
    void operator()(TessResultIterator *iterator) const
    {
        TesseractLibrary::instance()->deleteIterator(iterator);
    }
};

struct Text
{
    void operator()(char *text) const { TesseractLibrary::instance()->deleteText(text); }
};

QRectF boxOf(const TessResultIterator *iterator, TessPageIteratorLevel level, int scale)
{
    const TesseractLibrary *library = TesseractLibrary::instance();
    int left = 0, top = 0, right = 0, bottom = 0;
    library->boundingBox(library->pageIterator(iterator), level, &left, &top, &right, &bottom);
    const QPointF frame(framePixels, framePixels);
    return QRectF((QPointF(left, top) - frame) / scale, (QPointF(right, bottom) - frame) / scale);
}

} // namespace

void OcrEngine::Release::operator()(tesseract::TessBaseAPI *api) const
{
    TesseractLibrary::instance()->destroy(api);
}

OcrEngine::Api OcrEngine::quietEngine()
{
    const TesseractLibrary *library = TesseractLibrary::instance();
    if (!library)
        return Api();
    Api api(library->create());
    // The engine reports on stderr unless its messages have a file of their own.
    library->setVariable(api.get(), "debug_file", "/dev/null");
    return api;
}

OcrEngine::OcrEngine(const QString &languages)
    : api(quietEngine())
{
    const QStringList names = languages.split(QLatin1Char('+'));
    if (!api || !std::all_of(names.cbegin(), names.cend(), isLanguageName))
        return;
    const TesseractLibrary *library = TesseractLibrary::instance();
    ready = library->init(api.get(), nullptr, languages.toUtf8().constData(),
                          tesseract::OEM_LSTM_ONLY)
                    == 0
            && loadedLanguages() == names;
    // Light-on-dark pages come inverted already; trying every line inverted as well costs
    // time and finds nothing more.
    if (ready)
        library->setVariable(api.get(), "tessedit_do_invert", "0");
}

OcrEngine::~OcrEngine() = default;

QStringList OcrEngine::loadedLanguages() const
{
    // The engine starts without a language whose data it cannot find, as long as one loads.
    const TesseractLibrary *library = TesseractLibrary::instance();
    QStringList loaded;
    char **names = library->loadedLanguages(api.get());
    for (char **name = names; name && *name; ++name)
        loaded.append(QString::fromUtf8(*name));
    library->deleteTextArray(names);
    return loaded;
}

bool OcrEngine::isReady() const
{
    return ready;
}

TextLayer OcrEngine::recognize(const QImage &page, const Cancelled &cancelled, int scale) const
{
    if (!ready || page.isNull())
        return TextLayer();
    const TesseractLibrary *library = TesseractLibrary::instance();
    library->useOneThread();
    const QImage grey = prepared(page, scale);
    if (scale <= 0)
        scale = (grey.width() - 2 * framePixels) / page.width();
    library->setImage(api.get(), grey.constBits(), grey.width(), grey.height(), 1,
                      int(grey.bytesPerLine()));
    const std::unique_ptr<ETEXT_DESC, Monitor> monitor(library->createMonitor());
    if (cancelled) {
        library->setCancelFunction(monitor.get(), &cancelPage);
        library->setCancelData(monitor.get(), const_cast<Cancelled *>(&cancelled));
    }
    TextLayer layer;
    if (library->recognize(api.get(), monitor.get()) == 0 && !(cancelled && cancelled()))
        layer = wordsFound(scale);
    library->clear(api.get());
    return layer;
}

TextLayer OcrEngine::wordsFound(int scale) const
{
    const TesseractLibrary *library = TesseractLibrary::instance();
    TextLayer layer;
    const std::unique_ptr<TessResultIterator, Iterator> iterator(library->iterator(api.get()));
    if (!iterator)
        return layer;
    TextLayer::Line line;
    do {
        if (library->isAtBeginningOf(library->pageIterator(iterator.get()),
                                     tesseract::RIL_TEXTLINE)) {
            if (!line.words.isEmpty())
                layer.lines.append(line);
            line = TextLayer::Line();
        }
        const std::unique_ptr<char, Text> text(library->text(iterator.get(), tesseract::RIL_WORD));
        const QString word = QString::fromUtf8(text.get()).trimmed();
        if (!word.isEmpty()
            && library->confidence(iterator.get(), tesseract::RIL_WORD) >= leastConfidence) {
            line.words.append({word, boxOf(iterator.get(), tesseract::RIL_WORD, scale)});
            // The line's height is its words': an avatar or an icon that the engine took
            // into the line but read no word from would make its text too tall.
            line.box |= line.words.last().box;
        }
    } while (library->next(iterator.get(), tesseract::RIL_WORD));
    if (!line.words.isEmpty())
        layer.lines.append(line);
    return layer;
}

QImage OcrEngine::prepared(const QImage &page, int scale)
{
    QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    qint64 sum = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            sum += line[x];
    }
    const qint64 pixels = qint64(grey.width()) * grey.height();
    if (pixels > 0 && sum < qint64(darkMeanGrey) * pixels)
        grey.invertPixels();
    if (scale <= 0)
        scale = scaleFor(grey);
    if (scale > 1)
        grey = grey.scaled(grey.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage framed(grey.width() + 2 * framePixels, grey.height() + 2 * framePixels,
                  QImage::Format_Grayscale8);
    framed.fill(groundOf(grey));
    QPainter(&framed).drawImage(framePixels, framePixels, grey);
    return framed;
}

int OcrEngine::scaleFor(const QImage &grey)
{
    return scaleForLines(typicalLineHeight(grey));
}

int OcrEngine::typicalLineHeight(const QImage &grey)
{
    // Runs of rows holding ink, as lines of text make them; the median run is a line.
    QList<int> runs;
    int run = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        int inked = 0;
        for (int x = 0; x < grey.width() && inked < inkedRowPixels; ++x)
            inked += line[x] < inkGrey ? 1 : 0;
        if (inked >= inkedRowPixels) {
            ++run;
        } else if (run > 0) {
            runs.append(run);
            run = 0;
        }
    }
    if (run > 0)
        runs.append(run);
    if (runs.isEmpty())
        return 0;
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
    return runs.at(runs.size() / 2);
}

int OcrEngine::scaleForLines(int lineHeight)
{
    return lineHeight > 0 && lineHeight < smallTextRows ? 2 : 1;
}

QStringList OcrEngine::missingLanguages(const QString &languages)
{
    QStringList missing;
    const QStringList names = languages.split(QLatin1Char('+'));
    for (const QString &language : names) {
        if (!OcrEngine(language).isReady())
            missing.append(language);
    }
    return missing;
}

QStringList OcrEngine::packagesFor(const QStringList &languages)
{
    QStringList packages;
    for (const QString &language : languages)
        packages.append(packageFor(language));
    return packages;
}

QString OcrEngine::packageFor(const QString &language)
{
    return QStringLiteral("tesseract-ocr-")
            + language.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

#include "output/ocrengine.h"

#include "output/tesseractlibrary.h"

#include <QImage>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace {

// Pages narrower than this hold screen text of about 12 to 16 pixels, which the engine
// misreads noticeably more often than the same text at twice the size.
const int smallPageWidth = 1600;
// A page whose mean grey is darker than this is light text on a dark ground.
const int darkMeanGrey = 110;
// Words the engine is less sure of than this are mostly marks it mistook for letters.
const float leastConfidence = 40.0f;

bool isLanguageName(const QString &language)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    return name.match(language).hasMatch();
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
    return QRectF(QPointF(left, top) / scale, QPointF(right, bottom) / scale);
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
    ready = library->init(api.get(), nullptr, languages.toUtf8().constData(), tesseract::OEM_LSTM_ONLY)
            == 0;
    // Light-on-dark pages come inverted already; trying every line inverted as well costs
    // time and finds nothing more.
    if (ready)
        library->setVariable(api.get(), "tessedit_do_invert", "0");
}

OcrEngine::~OcrEngine() = default;

bool OcrEngine::isReady() const
{
    return ready;
}

TextLayer OcrEngine::recognize(const QImage &page, const Cancelled &cancelled, int scale) const
{
    if (!ready || page.isNull())
        return TextLayer();
    if (scale <= 0)
        scale = scaleFor(page.width());
    const TesseractLibrary *library = TesseractLibrary::instance();
    library->useOneThread();
    const QImage grey = prepared(page, scale);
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
        if (library->isAtBeginningOf(library->pageIterator(iterator.get()), tesseract::RIL_TEXTLINE)) {
            if (!line.words.isEmpty())
                layer.lines.append(line);
            line = TextLayer::Line();
        }
        const std::unique_ptr<char, Text> text(library->text(iterator.get(), tesseract::RIL_WORD));
        const QString word = QString::fromUtf8(text.get()).trimmed();
        if (!word.isEmpty() && library->confidence(iterator.get(), tesseract::RIL_WORD) >= leastConfidence) {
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
    if (scale > 1)
        grey = grey.scaled(grey.size() * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return grey;
}

int OcrEngine::scaleFor(int width)
{
    return width < smallPageWidth ? 2 : 1;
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

QString OcrEngine::packageFor(const QString &language)
{
    return QStringLiteral("tesseract-ocr-")
            + language.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

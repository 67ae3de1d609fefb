#include "output/ocrengine.h"

#include <QImage>
#include <QRegularExpression>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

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

std::unique_ptr<tesseract::TessBaseAPI> quietEngine()
{
    // The engine reports on stderr unless its messages have a file of their own.
    setMsgSeverity(L_SEVERITY_NONE);
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    api->SetVariable("debug_file", "/dev/null");
    return api;
}

bool cancelPage(void *cancelled, int)
{
    return (*static_cast<const OcrEngine::Cancelled *>(cancelled))();
}

QRectF boxOf(const tesseract::ResultIterator &iterator, tesseract::PageIteratorLevel level,
             int scale)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    iterator.BoundingBox(level, &left, &top, &right, &bottom);
    return QRectF(QPointF(left, top) / scale, QPointF(right, bottom) / scale);
}

} // namespace

OcrEngine::OcrEngine(const QString &languages)
    : api(quietEngine())
{
    const QStringList names = languages.split(QLatin1Char('+'));
    if (std::all_of(names.cbegin(), names.cend(), isLanguageName))
        ready = api->Init(nullptr, languages.toUtf8().constData(), tesseract::OEM_LSTM_ONLY) == 0;
    if (ready) {
        // Light-on-dark pages come inverted already; trying every line inverted as well
        // costs time and finds nothing more.
        api->SetVariable("tessedit_do_invert", "0");
    }
}

OcrEngine::~OcrEngine() = default;

bool OcrEngine::isReady() const
{
    return ready;
}

TextLayer OcrEngine::recognize(const QImage &page, const Cancelled &cancelled, int scale) const
{
    TextLayer layer;
    if (!ready || page.isNull())
        return layer;
    if (scale <= 0)
        scale = scaleFor(page.width());
    const QImage grey = prepared(page, scale);
    api->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    tesseract::ETEXT_DESC monitor;
    if (cancelled) {
        monitor.cancel = &cancelPage;
        monitor.cancel_this = const_cast<Cancelled *>(&cancelled);
    }
    if (api->Recognize(&monitor) != 0 || (cancelled && cancelled())) {
        api->Clear();
        return layer;
    }
    const std::unique_ptr<tesseract::ResultIterator> iterator(api->GetIterator());
    if (!iterator || iterator->Empty(tesseract::RIL_WORD)) {
        api->Clear();
        return layer;
    }
    TextLayer::Line line;
    do {
        if (iterator->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
            if (!line.words.isEmpty())
                layer.lines.append(line);
            line = TextLayer::Line();
        }
        const std::unique_ptr<char[]> text(iterator->GetUTF8Text(tesseract::RIL_WORD));
        const QString word = QString::fromUtf8(text.get()).trimmed();
        if (!word.isEmpty() && iterator->Confidence(tesseract::RIL_WORD) >= leastConfidence) {
            line.words.append({word, boxOf(*iterator, tesseract::RIL_WORD, scale)});
            // The line's height is its words': an avatar or an icon that the engine took
            // into the line but read no word from would make its text too tall.
            line.box |= line.words.last().box;
        }
    } while (iterator->Next(tesseract::RIL_WORD));
    if (!line.words.isEmpty())
        layer.lines.append(line);
    api->Clear();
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
        if (!isLanguageName(language)) {
            missing.append(language);
            continue;
        }
        const auto api = quietEngine();
        if (api->Init(nullptr, language.toUtf8().constData(), tesseract::OEM_LSTM_ONLY) != 0)
            missing.append(language);
    }
    return missing;
}

QString OcrEngine::packageFor(const QString &language)
{
    return QStringLiteral("tesseract-ocr-")
            + language.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

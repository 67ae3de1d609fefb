#pragma once

#include "output/textlayer.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QImage;

namespace tesseract {
class TessBaseAPI;
}

/**
 * One text recognition engine for the languages it was made for. An engine is used by one
 * thread at a time; recognising pages in parallel takes one engine per thread.
 */
class OcrEngine
{
public:
    /** Told now and then during a page; returning true stops the page. */
    using Cancelled = std::function<bool()>;

    /** The languages, as the engine names its data files, joined by "+": "chi_sim+eng". */
    explicit OcrEngine(const QString &languages);
    ~OcrEngine();

    /** Whether the engine has loaded its library and the data of all its languages. */
    bool isReady() const;

    /**
     * The words on \a page, in its own pixels, read \a scale times as large (0: as
     * scaleFor() says). Empty for an engine that is not ready, a page without text, and a
     * page stopped by \a cancelled.
     */
    TextLayer recognize(const QImage &page, const Cancelled &cancelled = Cancelled(),
                        int scale = 0) const;

    /**
     * \a page as the engine reads it best: grey, dark text on a light ground (a dark page is
     * inverted), \a scale times as large (0: as scaleFor() says) and framed by its own ground.
     */
    static QImage prepared(const QImage &page, int scale = 0);
    /** How much the page \a grey, dark on light, is enlarged for the engine: 1 or 2. */
    static int scaleFor(const QImage &grey);
    /** The enlargement for text lines \a lineHeight rows tall: small screen text twice. */
    static int scaleForLines(int lineHeight);
    /** The median height of the runs of rows of \a grey (dark on light) that hold ink. */
    static int typicalLineHeight(const QImage &grey);

    /** The languages of \a languages whose data is not installed, or that are not names. */
    static QStringList missingLanguages(const QString &languages);
    /** The Debian package that holds the data of \a language: "tesseract-ocr-chi-sim". */
    static QString packageFor(const QString &language);
    /** The packages of \a languages, in their order. */
    static QStringList packagesFor(const QStringList &languages);

private:
    struct Release
    {
        void operator()(tesseract::TessBaseAPI *api) const;
    };
    using Api = std::unique_ptr<tesseract::TessBaseAPI, Release>;

    static Api quietEngine();
    QStringList loadedLanguages() const;
    TextLayer wordsFound(int scale) const;

    Api api;
    bool ready = false;
};

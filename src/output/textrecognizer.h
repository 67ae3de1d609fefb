#pragma once

#include "output/textlayer.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QImage;

/**
 * Recognises the text of many page images at once, on all cores, with one engine per
 * thread. The languages' data must be installed (see OcrEngine::missingLanguages).
 */
class TextRecognizer
{
public:
    /**
     * Told about ten times a second with the pages recognised so far and the number in
     * all. Returning false stops the work: pages being read are abandoned part-way.
     */
    using Progress = std::function<bool(int done, int total)>;

    /** \a languages as OcrEngine takes them; empty: "chi_sim+eng". */
    explicit TextRecognizer(QString languages = QString());

    QString languages() const { return names; }

    /**
     * One layer for each of \a pages, in their order; nothing when \a progress stopped the
     * work or an engine could not load its languages.
     */
    std::optional<QList<TextLayer>> recognize(const QList<QImage> &pages,
                                              const Progress &progress = Progress()) const;

private:
    QString names;
};

#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

/**
 * The words recognised on one page image, line by line, with their boxes in the image's own
 * pixels (y down). It writes itself as the invisible text of a PDF page: each word stretched
 * over its box, so that a viewer's selection highlights the word it covers.
 */
class TextLayer
{
public:
    struct Word
    {
        QString text;
        QRectF box;
    };
    struct Line
    {
        QList<Word> words;
        /** From the top of the line's tallest letter to the bottom of its lowest. */
        QRectF box;
    };

    /** Of the font the text is written in: every glyph is this wide for a size of 1. */
    static constexpr double glyphWidth = 0.5;
    /** Of the font the text is written in: above and below the baseline, for a size of 1. */
    static constexpr double ascent = 0.8;
    static constexpr double descent = 0.2;

    QList<Line> lines;

    bool isEmpty() const { return lines.isEmpty(); }

    /**
     * PDF content that draws the lines invisibly (text render mode 3) in a space of the
     * image's pixels with y down, in the font named \a fontResource, whose glyphs are
     * glyphWidth wide and whose codes are the characters' UTF-16 values. Characters outside
     * the Basic Multilingual Plane are left out.
     */
    QByteArray content(const QByteArray &fontResource) const;

    /**
     * Whether two neighbouring words of a line are written without a space between them:
     * when the character before or after the gap is Chinese or Japanese, which put no spaces
     * between their words, so that a phrase is found as it is typed.
     */
    static bool joinsWithoutSpace(const QString &before, const QString &after);
    /** Whether \a code is a Chinese or Japanese character or punctuation mark. */
    static bool isCjk(char32_t code);

private:
    static void writeRun(QByteArray &out, const QString &text, double left, double right,
                         const QRectF &line);
};

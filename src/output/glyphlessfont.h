#pragma once

#include <QByteArray>

/**
 * A font that draws nothing, for invisible text: every character is one empty glyph
 * TextLayer::glyphWidth wide, with TextLayer's ascent and descent. A viewer needs a font to
 * place and select text by, and an embedded one spares it looking for a substitute.
 */
class GlyphlessFont
{
public:
    /** The font's name in a PDF. */
    static constexpr const char *name = "GlyphLessFont";
    /** Units per em of fontFile(). */
    static constexpr int unitsPerEm = 1000;

    /** The font as a TrueType file of two empty glyphs: .notdef and the one glyph shown. */
    static QByteArray fontFile();
    /**
     * A CID-to-glyph map (two bytes per code, big-endian) that sends every 16-bit code to
     * the font's one glyph.
     */
    static QByteArray cidToGlyphMap();
    /** A ToUnicode CMap that reads every 16-bit code outside the surrogates as itself. */
    static QByteArray toUnicodeCMap();
};

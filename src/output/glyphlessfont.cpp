/*
 * Builds in memory the parts of an invisible PDF font: a TrueType file, a map from codes to glyphs
 * and a ToUnicode CMap. Small functions each return one table unpadded; fontFile() lists them in a
 * directory, pads them to four bytes and fills in the checksum of the whole file last. The font's
 * own cmap leads only to glyph 0, so codes reach glyph 1 through cidToGlyphMap(). No state is kept
 * between calls.
 */
#include "output/glyphlessfont.h"

#include "output/textlayer.h"

#include <QList>
#include <QtEndian>

#include <utility>

namespace {

const int glyphCount = 2;
const int advance = int(TextLayer::glyphWidth * GlyphlessFont::unitsPerEm);
const int ascender = int(TextLayer::ascent * GlyphlessFont::unitsPerEm);
const int descender = -int(TextLayer::descent * GlyphlessFont::unitsPerEm);
const quint32 checkSumMagic = 0xb1b0afba;
const int headAdjustmentOffset = 8;
// Ranges of a CMap block; more in one block is not allowed.
const int rangesPerBlock = 100;

// Big-endian fields, as every TrueType table stores them.
class Table
{
public:
    // Keeps the low 16 bits, so a negative value is stored in two's complement: -100 becomes ff
    // 9c.
    Table &u16(int value)
    {
        bytes.append(char((value >> 8) & 0xff)).append(char(value & 0xff));
        return *this;
    }
    Table &u32(quint32 value) { return u16(int(value >> 16)).u16(int(value & 0xffff)); }
    Table &zeros(int count)
    {
        bytes.append(count, '\0');
        return *this;
    }
    QByteArray bytes;
};

// The sum wraps at 32 bits. A tail short of four bytes counts as if zeros followed: loca's 6 bytes
// are summed as 8.
quint32 checkSum(const QByteArray &data)
{
    QByteArray padded = data;
    padded.append((4 - padded.size() % 4) % 4, '\0');
    quint32 sum = 0;
    for (qsizetype i = 0; i < padded.size(); i += 4)
        sum += qFromBigEndian<quint32>(padded.constData() + i);
    return sum;
}

QByteArray head()
{
    Table t;
    // The third field, at headAdjustmentOffset, must stay zero here: fontFile() takes its sums
    // with it empty and fills it in afterwards.
    t.u32(0x00010000).u32(0x00010000).u32(0).u32(0x5f0f3cf5);
    t.u16(0x000b).u16(GlyphlessFont::unitsPerEm).zeros(16); // flags, em, dates
    t.u16(0).u16(descender).u16(advance).u16(ascender); // bounding box
    t.u16(0).u16(8).u16(2).u16(0).u16(0); // style, smallest size, direction, short loca
    return t.bytes;
}

QByteArray hhea()
{
    Table t;
    t.u32(0x00010000).u16(ascender).u16(descender).u16(0).u16(advance);
    // The last field tells a reader how many advances hmtx holds, so it must match the loop there.
    t.u16(0).u16(0).u16(advance).u16(1).u16(0).u16(0).zeros(8).u16(0).u16(glyphCount);
    return t.bytes;
}

QByteArray maxp()
{
    Table t;
    t.u32(0x00010000).u16(glyphCount).zeros(8).u16(2).zeros(16);
    return t.bytes;
}

QByteArray hmtx()
{
    Table t;
    for (int i = 0; i < glyphCount; ++i)
        t.u16(advance).u16(0);
    return t.bytes;
}

QByteArray loca()
{
    // Every glyph is empty: each starts where the next does.
    return Table().zeros(2 * (glyphCount + 1)).bytes;
}

QByteArray cmap()
{
    // One segment, the closing one that every format 4 table ends with.
    Table t;
    t.u16(0).u16(1).u16(3).u16(1).u32(12);
    t.u16(4).u16(24).u16(0).u16(2).u16(2).u16(0).u16(0);
    // The segment covers only code 0xffff; its delta of 1 wraps that to 0, the .notdef glyph.
    t.u16(0xffff).u16(0).u16(0xffff).u16(1).u16(0);
    return t.bytes;
}

QByteArray nameTable()
{
    return Table().u16(0).u16(0).u16(6).bytes;
}

QByteArray post()
{
    Table t;
    t.u32(0x00030000).u32(0).u16(-100).u16(50).u32(1).zeros(16);
    return t.bytes;
}

} // namespace

QByteArray GlyphlessFont::fontFile()
{
    // In the order of their tags, as the table directory must list them.
    const QList<std::pair<QByteArray, QByteArray>> tables = {
            {"cmap", cmap()}, {"glyf", QByteArray(4, '\0')},
            {"head", head()}, {"hhea", hhea()},
            {"hmtx", hmtx()}, {"loca", loca()},
            {"maxp", maxp()}, {"name", nameTable()},
            {"post", post()},
    };
    const int count = int(tables.size());
    Table directory;
    // Eight tables is the largest power of two not above nine: 2^3.
    directory.u32(0x00010000).u16(count).u16(8 * 16).u16(3).u16(count * 16 - 8 * 16);
    QByteArray body;
    // Offsets count from the start of the file: nine tables make a directory of 12 + 16 * 9 = 156
    // bytes, where cmap begins.
    qsizetype offset = 12 + 16 * count;
    qsizetype headOffset = 0;
    for (const auto &[tag, data] : tables) {
        if (tag == "head")
            headOffset = offset + body.size();
        directory.bytes.append(tag);
        // The length listed leaves out the padding added below: head is listed with 54 bytes but
        // takes up 56.
        directory.u32(checkSum(data)).u32(quint32(offset + body.size())).u32(quint32(data.size()));
        body.append(data);
        body.append((4 - body.size() % 4) % 4, '\0');
    }
    QByteArray font = directory.bytes + body;
    // The field was zero while summing, so the finished file sums to checkSumMagic. The directory
    // keeps head's sum from before this write.
    qToBigEndian<quint32>(checkSumMagic - checkSum(font),
                          font.data() + headOffset + headAdjustmentOffset);
    return font;
}

QByteArray GlyphlessFont::cidToGlyphMap()
{
    QByteArray map;
    map.reserve(2 * 0x10000);
    for (int code = 0; code < 0x10000; ++code)
        map.append('\0').append('\1');
    return map;
}

QByteArray GlyphlessFont::toUnicodeCMap()
{
    QList<QByteArray> ranges;
    for (int high = 0; high < 0x100; ++high) {
        // Surrogates are halves of a character and have no meaning alone, so their eight ranges
        // are left out.
        if (high >= 0xd8 && high <= 0xdf)
            continue;
        // A range may vary only in its last byte, hence one for each high byte: 0x41 gives <4100>
        // <41ff> <4100>.
        const QByteArray start = QByteArray::number(high << 8, 16).rightJustified(4, '0');
        const QByteArray end = QByteArray::number((high << 8) | 0xff, 16).rightJustified(4, '0');
        ranges.append('<' + start + "> <" + end + "> <" + start + '>');
    }
    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <ffff>\nendcodespacerange\n";
    for (qsizetype first = 0; first < ranges.size(); first += rangesPerBlock) {
        // The 248 ranges make blocks of 100, 100 and 48; mid() stops at the end of the list.
        const QList<QByteArray> block = ranges.mid(first, rangesPerBlock);
        cmap += QByteArray::number(block.size()) + " beginbfrange\n";
        for (const QByteArray &range : block)
            cmap += range + '\n';
        cmap += "endbfrange\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return cmap;
}

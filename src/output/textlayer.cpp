#include "output/textlayer.h"

#include <algorithm>

namespace {

// Fewer decimals would shift words by up to half a pixel on a long page; more add bytes only.
QByteArray number(double value)
{
    return QByteArray::number(value, 'f', 2);
}

QByteArray hexCodes(const QString &text)
{
    QByteArray hex;
    hex.reserve(text.size() * 4);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSurrogate())
            continue;
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
    }
    return hex;
}

int codeCount(const QString &text)
{
    return int(std::count_if(text.cbegin(), text.cend(), [](QChar c) { return !c.isSurrogate(); }));
}

} // namespace

QByteArray TextLayer::content(const QByteArray &fontResource) const
{
    QByteArray out = "BT 3 Tr /" + fontResource + " 1 Tf\n";
    for (const Line &line : lines) {
        for (int i = 0; i < line.words.size(); ++i) {
            const Word &word = line.words.at(i);
            const Word *next = i + 1 < line.words.size() ? &line.words.at(i + 1) : nullptr;
            const bool joined = next && joinsWithoutSpace(word.text, next->text);
            // A joined word ends where its neighbour starts, so that neither a gap nor an
            // overlap reads as a space or a new line; a space of its own fills the gap
            // between words that keep one.
            const double right = joined && next->box.left() > word.box.left() ? next->box.left()
                                                                              : word.box.right();
            writeRun(out, word.text, word.box.left(), right, line.box);
            if (next && !joined && next->box.left() > word.box.right())
                writeRun(out, QStringLiteral(" "), word.box.right(), next->box.left(), line.box);
        }
    }
    out += "ET\n";
    return out;
}

void TextLayer::writeRun(QByteArray &out, const QString &text, double left, double right,
                         const QRectF &line)
{
    const int codes = codeCount(text);
    if (codes == 0 || right <= left || line.height() <= 0)
        return;
    const double height = line.height();
    const double stretch = (right - left) / (codes * glyphWidth);
    const double baseline = line.top() + ascent * height;
    // The space runs y down, so the text's own up turns the other way.
    out += number(stretch) + " 0 0 " + number(-height) + ' ' + number(left) + ' ' + number(baseline)
            + " Tm <" + hexCodes(text) + "> Tj\n";
}

bool TextLayer::joinsWithoutSpace(const QString &before, const QString &after)
{
    if (before.isEmpty() || after.isEmpty())
        return true;
    const QList<uint> last = before.right(2).toUcs4();
    const QList<uint> first = after.left(2).toUcs4();
    return isCjk(char32_t(last.last())) || isCjk(char32_t(first.first()));
}

bool TextLayer::isCjk(char32_t code)
{
    return (code >= 0x2e80 && code <= 0x2fdf) // radicals
            || (code >= 0x3000 && code <= 0x30ff) // punctuation, kana
            || (code >= 0x3100 && code <= 0x31ff) // bopomofo, kana extensions
            || (code >= 0x3400 && code <= 0x4dbf) // ideographs, extension A
            || (code >= 0x4e00 && code <= 0x9fff) // unified ideographs
            || (code >= 0xf900 && code <= 0xfaff) // compatibility ideographs
            || (code >= 0xfe30 && code <= 0xfe4f) // vertical forms
            || (code >= 0xff00 && code <= 0xffef) // full-width forms
            || (code >= 0x20000 && code <= 0x3134f); // ideographs beyond the BMP
}

#include "update/releasetext.h"

#include "update/downloadaddress.h"
#include "update/releaseinfo.h"
#include "update/releasenotesdocument.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>

namespace {

// Formatting that a text document draws from the markup alone.
const QSet<QString> keptElements = {
        QStringLiteral("a"),          QStringLiteral("b"),     QStringLiteral("big"),
        QStringLiteral("blockquote"), QStringLiteral("br"),    QStringLiteral("caption"),
        QStringLiteral("center"),     QStringLiteral("code"),  QStringLiteral("dd"),
        QStringLiteral("del"),        QStringLiteral("div"),   QStringLiteral("dl"),
        QStringLiteral("dt"),         QStringLiteral("em"),    QStringLiteral("h1"),
        QStringLiteral("h2"),         QStringLiteral("h3"),    QStringLiteral("h4"),
        QStringLiteral("h5"),         QStringLiteral("h6"),    QStringLiteral("hr"),
        QStringLiteral("i"),          QStringLiteral("ins"),   QStringLiteral("kbd"),
        QStringLiteral("li"),         QStringLiteral("ol"),    QStringLiteral("p"),
        QStringLiteral("pre"),        QStringLiteral("s"),     QStringLiteral("samp"),
        QStringLiteral("small"),      QStringLiteral("span"),  QStringLiteral("strike"),
        QStringLiteral("strong"),     QStringLiteral("sub"),   QStringLiteral("sup"),
        QStringLiteral("table"),      QStringLiteral("tbody"), QStringLiteral("td"),
        QStringLiteral("tfoot"),      QStringLiteral("th"),    QStringLiteral("thead"),
        QStringLiteral("tr"),         QStringLiteral("tt"),    QStringLiteral("u"),
        QStringLiteral("ul"),         QStringLiteral("var"),
};
// They have no content, so they never go on the open list, add no depth, and their closing tags
// are ignored.
const QSet<QString> voidElements = {QStringLiteral("br"), QStringLiteral("hr")};
// Rows and cells of a dropped table go with it.
const QSet<QString> tableParts = {QStringLiteral("caption"), QStringLiteral("tbody"),
                                  QStringLiteral("td"),      QStringLiteral("tfoot"),
                                  QStringLiteral("th"),      QStringLiteral("thead"),
                                  QStringLiteral("tr")};
// Their content is not text to show.
const QSet<QString> hiddenElements = {QStringLiteral("script"), QStringLiteral("style"),
                                      QStringLiteral("title")};

struct Tag
{
    QString name;
    bool closing = false;
    QString href;
    /** Where the text after the tag starts. */
    qsizetype end = 0;
};

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

/** The value of the attribute at \a pos of \a html, quoted or not; moves \a pos past it. */
QString attributeValue(const QString &html, qsizetype &pos)
{
    const QChar quote = html.at(pos);
    if (quote == QLatin1Char('"') || quote == QLatin1Char('\'')) {
        const qsizetype close = html.indexOf(quote, pos + 1);
        if (close < 0) {
            // Without the closing quote the rest of the text is used up, so readTag() reports the
            // tag as unclosed.
            pos = html.size();
            return {};
        }
        const QString value = html.mid(pos + 1, close - pos - 1);
        pos = close + 1;
        return value;
    }
    const qsizetype start = pos;
    while (pos < html.size() && !html.at(pos).isSpace() && html.at(pos) != QLatin1Char('>'))
        ++pos;
    return html.mid(start, pos - start);
}

/** The element tag that starts at \a pos (a "<"), or a tag without a name when there is
    none; its end is 0 when the tag is never closed by ">". */
Tag readTag(const QString &html, qsizetype pos)
{
    Tag tag;
    qsizetype i = pos + 1;
    if (i < html.size() && html.at(i) == QLatin1Char('/')) {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    while (i < html.size() && html.at(i).isLetterOrNumber() && html.at(i).unicode() < 128)
        ++i;
    // Covers a "<" used as a sign, as in "a < b" or "<3", which safeHtml() then writes as text.
    if (i == nameStart || !html.at(nameStart).isLetter())
        return {};
    tag.name = html.mid(nameStart, i - nameStart).toLower();
    while (i < html.size() && html.at(i) != QLatin1Char('>')) {
        if (html.at(i).isSpace() || html.at(i) == QLatin1Char('/')) {
            ++i;
            continue;
        }
        const qsizetype keyStart = i;
        // A stray "=" leaves the key empty and is stepped over below, so each pass moves i
        // forward.
        while (i < html.size() && !html.at(i).isSpace() && html.at(i) != QLatin1Char('=')
               && html.at(i) != QLatin1Char('>'))
            ++i;
        const QString key = html.mid(keyStart, i - keyStart).toLower();
        while (i < html.size() && html.at(i).isSpace())
            ++i;
        if (i >= html.size() || html.at(i) != QLatin1Char('='))
            continue;
        ++i;
        while (i < html.size() && html.at(i).isSpace())
            ++i;
        if (i >= html.size())
            break;
        const QString value = attributeValue(html, i);
        // Other attributes are parsed only to find the end of the tag. When href is repeated, the
        // last one counts.
        if (key == QLatin1String("href"))
            tag.href = value.trimmed();
    }
    tag.end = i < html.size() ? i + 1 : 0;
    return tag;
}

/** Writes the kept markup, keeping track of what is open so that the depth stays bounded
    and every element is closed. */
class SafeHtmlWriter
{
public:
    void text(QStringView text) { out += text; }
    void open(const Tag &tag);
    void close(const QString &name);
    QString finish();

private:
    void closeImplied(const QString &name);
    void pop();
    int openTables() const;
    bool insideDroppedTable(const QString &name) const;

    QString out;
    QStringList openElements;
    /** Open tags dropped for being too deep, by name, so that their closing tags are too. */
    QHash<QString, int> droppedOpen;
};

void SafeHtmlWriter::open(const Tag &tag)
{
    // Checked before closeImplied(): a td of a dropped table would otherwise end the cell of the
    // kept table around it.
    if (insideDroppedTable(tag.name))
        return;
    // Done before the depth is measured, so that at the limit an li can take the level of the li
    // it ends.
    closeImplied(tag.name);
    const bool tooDeep = openElements.size() >= ReleaseText::maximumDepth
            || (tag.name == QLatin1String("table")
                && openTables() >= ReleaseText::maximumTableDepth);
    if (tooDeep && !voidElements.contains(tag.name)) {
        ++droppedOpen[tag.name];
        return;
    }
    out += QLatin1Char('<') + tag.name;
    // A refused address costs the link only its href; the element and its text stay. Escaping
    // keeps a double quote inside the value from ending the attribute early.
    if (tag.name == QLatin1String("a")
        && DownloadAddress::isWebAddress(QUrl(tag.href, QUrl::StrictMode)))
        out += QStringLiteral(" href=\"%1\"").arg(escaped(tag.href));
    out += QLatin1Char('>');
    if (!voidElements.contains(tag.name))
        openElements.append(tag.name);
}

void SafeHtmlWriter::close(const QString &name)
{
    if (voidElements.contains(name) || insideDroppedTable(name))
        return;
    // The closing tag of a dropped element must be used up here, or it would close a kept element
    // of the same name further out.
    if (droppedOpen.value(name) > 0) {
        --droppedOpen[name];
        return;
    }
    // Closing an outer element closes what is open inside it first. With b and then i open, a
    // closing b finds index 0 and pops i, then b; a closing i that follows finds nothing and is
    // ignored.
    const qsizetype index = openElements.lastIndexOf(name);
    if (index < 0)
        return;
    while (openElements.size() > index)
        pop();
}

QString SafeHtmlWriter::finish()
{
    while (!openElements.isEmpty())
        pop();
    return out;
}

// The table maps a starting element to those it ends. Only the innermost open element is tested,
// again after each pop: with table, tr and td open, a new tr pops td and tr and stops at table. A
// nested table or list thus shields the cell or item around it.
void SafeHtmlWriter::closeImplied(const QString &name)
{
    // HTML lets these end where the next one starts; counting them as nested would use up
    // the depth on an ordinary list.
    static const QHash<QString, QStringList> endedBy = {
            {QStringLiteral("p"), {QStringLiteral("p")}},
            {QStringLiteral("li"), {QStringLiteral("li")}},
            {QStringLiteral("dt"), {QStringLiteral("dt"), QStringLiteral("dd")}},
            {QStringLiteral("dd"), {QStringLiteral("dt"), QStringLiteral("dd")}},
            {QStringLiteral("td"), {QStringLiteral("td"), QStringLiteral("th")}},
            {QStringLiteral("th"), {QStringLiteral("td"), QStringLiteral("th")}},
            {QStringLiteral("tr"),
             {QStringLiteral("td"), QStringLiteral("th"), QStringLiteral("tr")}},
    };
    const QStringList ended = endedBy.value(name);
    while (!openElements.isEmpty() && ended.contains(openElements.last()))
        pop();
}

void SafeHtmlWriter::pop()
{
    out += QStringLiteral("</%1>").arg(openElements.takeLast());
}

int SafeHtmlWriter::openTables() const
{
    return int(openElements.count(QStringLiteral("table")));
}

// While a dropped table is open, row and cell tags are ignored, but the text in the cells still
// reaches the output.
bool SafeHtmlWriter::insideDroppedTable(const QString &name) const
{
    return tableParts.contains(name) && droppedOpen.value(QStringLiteral("table")) > 0;
}

/** Where the content of the hidden element \a name that starts at \a pos ends. */
qsizetype endOfHidden(const QString &html, const QString &name, qsizetype pos)
{
    const qsizetype close = html.indexOf(QStringLiteral("</") + name, pos, Qt::CaseInsensitive);
    // A hidden element that is never closed hides the rest of the text.
    if (close < 0)
        return html.size();
    const qsizetype end = html.indexOf(QLatin1Char('>'), close);
    return end < 0 ? html.size() : end + 1;
}

/** Where the comment, doctype or processing instruction at \a pos ends. */
qsizetype endOfDeclaration(const QString &html, qsizetype pos)
{
    const bool comment = QStringView(html).mid(pos).startsWith(QLatin1String("<!--"));
    const qsizetype end = comment ? html.indexOf(QLatin1String("-->"), pos + 4)
                                  : html.indexOf(QLatin1Char('>'), pos);
    if (end < 0)
        return html.size();
    return end + (comment ? 3 : 1);
}

} // namespace

// The result, ellipsis included, has at most limit UTF-16 units, so limit must be at least 1. With
// limit 5, "abcdefg" becomes "abcd" and the ellipsis; if the fourth unit were the first half of a
// surrogate pair, only three would be kept.
QString ReleaseText::capped(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype cut = limit - 1;
    // Never split a character that takes two UTF-16 units.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

ReleaseInfo ReleaseText::capped(const ReleaseInfo &info)
{
    ReleaseInfo result = info;
    result.version = capped(info.version, lineLimit);
    result.title = capped(info.title, lineLimit);
    result.releaseDate = capped(info.releaseDate, lineLimit);
    result.md5 = capped(info.md5, lineLimit);
    result.sha256 = capped(info.sha256, lineLimit);
    result.description = capped(info.description, notesLimit);
    return result;
}

QString ReleaseText::safeHtml(const QString &html)
{
    SafeHtmlWriter writer;
    qsizetype pos = 0;
    while (pos < html.size()) {
        const qsizetype lt = html.indexOf(QLatin1Char('<'), pos);
        writer.text(QStringView(html).mid(pos, (lt < 0 ? html.size() : lt) - pos));
        if (lt < 0)
            break;
        const QChar next = lt + 1 < html.size() ? html.at(lt + 1) : QChar();
        if (next == QLatin1Char('!') || next == QLatin1Char('?')) {
            pos = endOfDeclaration(html, lt);
            continue;
        }
        const Tag tag = readTag(html, lt);
        // Only the "<" itself is consumed, so the characters after it are scanned again as
        // ordinary text and may still hold valid tags. This also covers a "<" at the very end.
        if (tag.name.isEmpty() || tag.end == 0) {
            writer.text(u"&lt;");
            pos = lt + 1;
            continue;
        }
        pos = tag.end;
        // A name in neither set loses its tag but keeps its text; a lone closing tag of a hidden
        // element is just dropped.
        if (hiddenElements.contains(tag.name)) {
            if (!tag.closing)
                pos = endOfHidden(html, tag.name, pos);
        } else if (keptElements.contains(tag.name)) {
            if (tag.closing)
                writer.close(tag.name);
            else
                writer.open(tag);
        }
    }
    return writer.finish();
}

QString ReleaseText::plainText(const QString &notes)
{
    const QString text = capped(notes, notesLimit);
    // Plain notes are returned as they are, since parsing them as HTML would fold their line
    // breaks into spaces.
    if (!Qt::mightBeRichText(text))
        return text;
    // Passed as the resource provider, so that whatever the parser looks up through it comes back
    // empty.
    ReleaseNotesDocument document;
    return QTextDocumentFragment::fromHtml(safeHtml(text), &document).toPlainText();
}

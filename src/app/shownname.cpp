#include "app/shownname.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <algorithm>

namespace {

// Characters that end or garble a line on a terminal or in a log.
bool breaksLine(QChar c)
{
    return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph;
}

bool needsQuotes(const QByteArray &name)
{
    const QString text = QString::fromUtf8(name);
    // A name that opens with a quote would read as a quoted one.
    return text.toUtf8() != name || text.startsWith(QLatin1Char('"'))
            || std::any_of(text.cbegin(), text.cend(), breaksLine);
}

// The length of the UTF-8 sequence that \a lead starts, 0 for a byte that starts none.
int sequenceLength(char lead)
{
    const auto byte = static_cast<unsigned char>(lead);
    if (byte < 0x80)
        return 1;
    if (byte >= 0xc2 && byte <= 0xdf)
        return 2;
    if (byte >= 0xe0 && byte <= 0xef)
        return 3;
    if (byte >= 0xf0 && byte <= 0xf4)
        return 4;
    return 0;
}

QString escaped(const QByteArray &bytes)
{
    QString text;
    for (const char byte : bytes) {
        switch (byte) {
        case '\n':
            text += QLatin1String("\\n");
            break;
        case '\r':
            text += QLatin1String("\\r");
            break;
        case '\t':
            text += QLatin1String("\\t");
            break;
        default:
            text += QLatin1String("\\x")
                    + QString::number(static_cast<unsigned char>(byte), 16)
                              .toUpper()
                              .rightJustified(2, QLatin1Char('0'));
        }
    }
    return text;
}

QString quoted(const QByteArray &name)
{
    QString text = QStringLiteral("\"");
    for (qsizetype i = 0; i < name.size();) {
        const int length = sequenceLength(name.at(i));
        const QByteArray sequence = name.mid(i, std::max(length, 1));
        const QString character = QString::fromUtf8(sequence);
        // Overlong forms, surrogates and cut sequences do not survive the round trip.
        const bool valid = length > 0 && character.toUtf8() == sequence;
        if (!valid || breaksLine(character.at(0))) {
            text += escaped(valid ? sequence : name.mid(i, 1));
            i += valid ? length : 1;
            continue;
        }
        if (character == QLatin1String("\"") || character == QLatin1String("\\"))
            text += QLatin1Char('\\');
        text += character;
        i += length;
    }
    return text + QLatin1Char('"');
}

} // namespace

QString shownName(const QByteArray &name)
{
    return needsQuotes(name) ? quoted(name) : QString::fromUtf8(name);
}

QString shownName(const QString &path)
{
    return shownName(QDir::toNativeSeparators(path).toUtf8());
}

/*
 * Inspects a PDF by running the poppler command line tools and parsing what they print. The object
 * keeps just the file name, and each call starts the tools again, so results follow changes to the
 * file. Every query goes through run(), which returns an empty string on failure; the methods turn
 * that into -1, an invalid size, a null image or an empty result. A caller therefore cannot tell a
 * tool that failed from a PDF without such content.
 */
#include "popplerpdf.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

PopplerPdf::PopplerPdf(const QString &fileName)
    : file(fileName)
{
}

int PopplerPdf::pageCount() const
{
    // The multiline option lets ^ and $ match at each line of the output instead of only at its
    // ends.
    const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                   QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(run(QStringLiteral("pdfinfo"), {file}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString PopplerPdf::information(const QString &key) const
{
    // Asks for UTF-8 because run() decodes the output as such.
    const QString info =
            run(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file});
    const QRegularExpression entry(
            QStringLiteral("^%1:[ ]+(.*)$").arg(QRegularExpression::escape(key)),
            QRegularExpression::MultilineOption);
    return entry.match(info).captured(1);
}

QSizeF PopplerPdf::pageSize(int page) const
{
    const QString number = QString::number(page);
    // Limiting the range to one page makes pdfinfo print a size line with that page's number,
    // which the pattern below expects.
    const QString info = run(QStringLiteral("pdfinfo"),
                             {QStringLiteral("-f"), number, QStringLiteral("-l"), number, file});
    const QRegularExpression size(
            QStringLiteral("^Page\\s+%1 size:\\s+([\\d.]+) x ([\\d.]+) pts").arg(page),
            QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = size.match(info);
    if (!match.hasMatch())
        return QSizeF();
    return QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
}

QList<QSize> PopplerPdf::imageSizes() const
{
    // pdfimages -list: two header lines, then "page num type width height ..." per image.
    QList<QSize> sizes;
    const QStringList lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file})
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // mid(2) skips the header and gives an empty list when the tool failed and there are no lines
    // at all.
    for (const QString &line : lines.mid(2)) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        // The type column also lists masks such as "smask", which are not counted. The size check
        // guards the access to field 4.
        if (fields.size() > 4 && fields.at(2) == QLatin1String("image"))
            sizes << QSize(fields.at(3).toInt(), fields.at(4).toInt());
    }
    return sizes;
}

QList<int> PopplerPdf::imageResolutions() const
{
    // pdfimages -list: "page num type width height color comp bpc enc interp object ID
    // x-ppi y-ppi size ratio" after two header lines.
    QList<int> resolutions;
    const QStringList lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file})
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines.mid(2)) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        // Field 12 is x-ppi: object and ID are two separate columns, 10 and 11. The vertical
        // resolution is not read.
        if (fields.size() > 12 && fields.at(2) == QLatin1String("image"))
            resolutions << fields.at(12).toInt();
    }
    return resolutions;
}

QStringList PopplerPdf::imageEncodings() const
{
    QStringList encodings;
    const QStringList lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file})
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines.mid(2)) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() > 8 && fields.at(2) == QLatin1String("image"))
            encodings << fields.at(8);
    }
    return encodings;
}

// Runs pdfimages twice, once for the list of types and once to extract the files, and pairs the
// two by position. Every listed type has to stay in the list, because leaving one out would shift
// the pairs after it.
QList<QImage> PopplerPdf::images(const QString &type) const
{
    // pdfimages numbers the files in the order of its list, which names each one's type.
    QStringList types;
    const QStringList lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file})
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines.mid(2))
        types << line.simplified().section(QLatin1Char(' '), 2, 2);

    // Deleted with its files on return; the images have been loaded into memory by then.
    const QTemporaryDir dir;
    run(QStringLiteral("pdfimages"),
        {QStringLiteral("-png"), file, dir.filePath(QStringLiteral("image"))});
    QList<QImage> result;
    // Sorting by name restores the order of extraction, as the numbers in the names are padded
    // with zeros.
    const QStringList names =
            QDir(dir.path()).entryList({QStringLiteral("image-*.png")}, QDir::Files, QDir::Name);
    // Stops at the shorter list, so a failed run gives no images instead of an access past the
    // end.
    for (int i = 0; i < names.size() && i < types.size(); ++i) {
        if (types.at(i) == type)
            result << QImage(dir.filePath(names.at(i)));
    }
    return result;
}

QImage PopplerPdf::renderPage(int page, int dpi) const
{
    const QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    const QString number = QString::number(page);
    // With -singlefile the tool adds no page number to the name, so the result is exactly the
    // prefix plus ".png".
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), number,
         QStringLiteral("-l"), number, QStringLiteral("-png"), QStringLiteral("-singlefile"), file,
         prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

QString PopplerPdf::text() const
{
    return run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
}

// Reads the XHTML that -bbox prints, where word elements lie inside page elements. Pages are
// counted as they open, so the first has number 1. Broken or empty output ends the loop with the
// words found so far.
QList<PopplerPdf::Word> PopplerPdf::words() const
{
    QXmlStreamReader xml(
            run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")}));
    QList<Word> words;
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page"))
            ++page;
        if (xml.name() != QLatin1String("word"))
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        // Built before readElementText(), which moves the reader on to the end of the element.
        const QRectF box(QPointF(a.value(QLatin1String("xMin")).toDouble(),
                                 a.value(QLatin1String("yMin")).toDouble()),
                         QPointF(a.value(QLatin1String("xMax")).toDouble(),
                                 a.value(QLatin1String("yMax")).toDouble()));
        words.append({xml.readElementText(), box, page});
    }
    return words;
}

QStringList PopplerPdf::fonts() const
{
    QStringList names;
    const QStringList lines =
            run(QStringLiteral("pdffonts"), {file}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Skips the two header lines and takes the text before the first space, which is the font's
    // name.
    for (const QString &line : lines.mid(2))
        names << line.section(QLatin1Char(' '), 0, 0);
    return names;
}

QString PopplerPdf::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Waits up to ten minutes. A program that cannot be started also makes waitForFinished()
    // return false, so a missing tool gives an empty string, like a crash or a nonzero exit code.
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

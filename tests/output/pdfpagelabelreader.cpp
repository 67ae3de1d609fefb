/*
 * Reads page labels straight from a PDF's structure with qpdf and turns each page's label
 * dictionary into a short text. labelsOf() walks the pages in order and labelText() joins prefix,
 * style and number.
 */
#include "pdfpagelabelreader.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageLabelDocumentHelper.hh>

#include <QFile>

#include <exception>

namespace {

QString labelText(QPDFObjectHandle label)
{
    QString text;
    if (label.getKey("/P").isString())
        text = QString::fromStdString(label.getKey("/P").getUTF8Value());
    QPDFObjectHandle start = label.getKey("/St");
    // Numbering starts at 1 when the label gives no start value.
    const long long number = start.isInteger() ? start.getIntValue() : 1;
    QPDFObjectHandle style = label.getKey("/S");
    // Decimal numbers stand alone, so prefix "A-" with start 2 gives "A-2", while style /r with
    // start 4 gives "/r 4".
    if (style.isName() && style.getName() != "/D")
        text += QString::fromStdString(style.getName()) + QLatin1Char(' ');
    // A range without a style has prefixes only.
    if (style.isName())
        text += QString::number(number);
    return text;
}

} // namespace

QStringList PdfPageLabelReader::labelsOf(const QString &fileName)
{
    QStringList labels;
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        document.processFile(QFile::encodeName(fileName).constData());
        QPDFPageLabelDocumentHelper pageLabels(document);
        if (!pageLabels.hasPageLabels())
            return labels;
        const long long pages =
                static_cast<long long>(QPDFPageDocumentHelper(document).getAllPages().size());
        for (long long page = 0; page < pages; ++page)
            labels << labelText(pageLabels.getLabelForPage(page));
    } catch (const std::exception &) {
        // Labels collected before the error are dropped, so the caller never gets a partial list.
        return QStringList();
    }
    return labels;
}

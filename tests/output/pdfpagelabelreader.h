#pragma once

#include <QString>
#include <QStringList>

/** The page labels of a PDF file as poppler reads them: the numbers a viewer shows. */
class PdfPageLabelReader
{
public:
    /**
     * The label of every page of \a fileName, first page first: empty texts for a file without
     * labels, an empty list for a file that poppler cannot read.
     */
    static QStringList labelsOf(const QString &fileName);
};

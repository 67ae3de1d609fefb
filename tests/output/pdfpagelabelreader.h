#pragma once

#include <QString>
#include <QStringList>

/**
 * The page labels of a PDF file, as its catalogue states them. poppler shows a page's number
 * where a file has no labels, so it cannot tell a labelled file from one without labels.
 */
class PdfPageLabelReader
{
public:
    /**
     * The label of every page of \a fileName, first page first: its prefix and its number,
     * in decimal ("1", "A-2") or, for any other style, after the style's name ("/r 4"). A file
     * without labels gives an empty list, as does a file that cannot be read.
     */
    static QStringList labelsOf(const QString &fileName);
};

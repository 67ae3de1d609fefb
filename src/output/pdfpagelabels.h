#pragma once

class QPDF;

/** The page labels of a PDF: the page numbers a viewer shows beside its own count. */
class PdfPageLabels
{
public:
    /**
     * Labels every page of \a document with its number in decimal, 1 to N from the first
     * page, so that a viewer's page box shows the sheet numbers; any labels the document had
     * are replaced.
     */
    static void numberFromOne(QPDF &document);
};

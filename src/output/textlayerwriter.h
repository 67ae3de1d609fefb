#pragma once

#include "output/exportresult.h"
#include "output/textrecognizer.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QTransform>

class PdfBandPrinter;
class QPDF;

/**
 * Adds an invisible text layer to the pages of a PDF that a PdfBandPrinter wrote: each page
 * image (the bands of one page of the document, one below the other) is recognised, and its
 * words are drawn as a form object of their own with the very matrix the page draws the
 * image with, in whatever layout and at whatever margin the sheet has.
 */
class TextLayerWriter
{
public:
    /** A page image found on a sheet: rows of the document's image and where they stand. */
    struct PageImage
    {
        QImage source;
        QRect rows;
        /** From the pixels of rows (y down, 0 at its top left) to the sheet's PDF space. */
        QTransform toSheet;
    };

    /**
     * \a progress counts the pages recognised; returning false stops the export. The text
     * is read in \a recognizer's languages.
     */
    TextLayerWriter(TextRecognizer recognizer, TextRecognizer::Progress progress);

    /**
     * Recognises the page images of \a document, which \a printer wrote, and adds their text.
     * Stopped: nothing is added and the result says so.
     */
    ExportResult addTo(QPDF &document, const PdfBandPrinter &printer) const;

    /** The page images of every sheet of \a document, sheet after sheet. */
    static QList<QList<PageImage>> pageImages(QPDF &document, const PdfBandPrinter &printer);

private:
    TextRecognizer recognizer;
    TextRecognizer::Progress progress;
};

#pragma once

#include "output/exportresult.h"
#include "output/pdfbandprinter.h"

#include <QPageSize>
#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QSaveFile;
class TextLayerWriter;

/**
 * Writes a portrait PDF through a high-resolution printer, all or nothing: the printer
 * writes into a temporary file beside the target, and only a complete file replaces the
 * target. A failed export leaves a PDF that was already there exactly as it was.
 */
class PdfExporter
{
public:
    /**
     * Draws the document's pages with a painter already active on the printer, which
     * encodes the bands drawn through an EncodedBandDrawer of it on all cores. Returns false
     * when the job was stopped before the last page: nothing is written then.
     */
    using PageWriter = std::function<bool(QPainter &painter, PdfBandPrinter &printer)>;

    /**
     * The PDF's information names \a title as its title (none when empty) and this program
     * as its creator; its pages are \a pageSize, portrait.
     */
    explicit PdfExporter(PageWriter writePages, QString title = QString(),
                         QPageSize pageSize = QPageSize(QPageSize::A4));

    /**
     * Adds an invisible text layer to every page through \a textLayers, which the export
     * then shares; none when null.
     */
    void setTextLayers(std::shared_ptr<const TextLayerWriter> textLayers);

    /**
     * Writes the PDF to \a path, or through the link \a path is to the file it names. A
     * failed or stopped export leaves \a path as it was and says why; a target that is not a
     * regular file (a device, FIFO or socket) or a link to nothing is refused untouched.
     */
    ExportResult write(const QString &path) const;

    /**
     * The folder of \a fileName worth remembering for the next export: everything before
     * its last "/". Empty when the name has no "/" or only a leading one.
     */
    static QString folderToRemember(const QString &fileName);

    /**
     * Replaces \a target with a copy of \a source in one step: until the copy is complete,
     * \a target stays as it was.
     */
    static ExportResult replaceFile(const QString &target, const QString &source);

private:
    ExportResult writeInto(PdfBandPrinter &printer, const QString &fileName) const;
    void setUpPrinter(QPrinter &printer, const QString &fileName) const;
    static bool isCompletePdf(const QString &fileName);
    static ExportResult whyCutShort(const QString &fileName);
    ExportResult writeWithBands(const PdfBandPrinter &printer, const QString &target,
                                const QString &source) const;
    static ExportResult committed(QSaveFile &output);

    PageWriter writePages;
    QString title;
    QPageSize pageSize;
    std::shared_ptr<const TextLayerWriter> textLayers;
};

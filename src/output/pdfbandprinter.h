#pragma once

#include "output/bandencoding.h"
#include "output/exportresult.h"

#include <QFuture>
#include <QImage>
#include <QRect>
#include <QList>
#include <QPrinter>

#include <memory>

class BandStore;
class QIODevice;
class QPDFObjectHandle;
class TextLayerWriter;
class QPainter;
class QRectF;
class QSize;

/**
 * A high-resolution PDF printer that encodes the page bands on all cores. Qt's PDF writer
 * encodes every image on the thread that draws it, one after the other; this printer takes
 * each band that BandEncoding draws, starts its encoding on a worker thread and lets Qt
 * write a tiny placeholder image in its place. The encoded bands wait in a temporary file
 * beside the printer's output, not in memory. Once the printer's file is finished,
 * substituteBands() writes it again with every placeholder replaced by its band, so the
 * pages show exactly what Qt's own encoding of the bands would show.
 */
class PdfBandPrinter : public QPrinter
{
public:
    PdfBandPrinter();
    /** Waits for encodings still running: they read the pixels of the document's image. */
    ~PdfBandPrinter() override;

    /**
     * Draws a placeholder for the rows \a rows of \a image into \a target with \a painter,
     * active on this printer, and starts encoding the rows, losslessly if \a flat. Returns
     * false, drawing nothing, for a band that Qt must encode itself, and when no temporary
     * file can be made beside the printer's output.
     */
    bool deferBand(QPainter *painter, const QRectF &target, const QImage &image, const QRect &rows,
                   bool flat);
    bool hasDeferredBands() const { return !bands.isEmpty(); }
    /** Waits until every band drawn so far is encoded. */
    void waitForBands();

    /**
     * Writes \a pdf, this printer's finished output, to \a output with the encoded bands in
     * place of their placeholders and the pages labelled with their numbers from 1. Fails when the
     * file cannot be read, a band was not stored, a placeholder is missing or \a output cannot be
     * written; the result of a failed write to the band store or to \a output (a file) says why.
     */
    ExportResult substituteBands(const QByteArray &pdf, QIODevice *output,
                                 const TextLayerWriter *textLayers = nullptr) const;

    /** A band that Qt encodes itself: the image it was cut from and its rows there. */
    struct QtBand
    {
        QImage source;
        QRect rows;
    };
    /** The bands that deferBand() left to Qt, in the order they were drawn. */
    const QList<QtBand> &bandsQtEncodes() const { return qtBands; }

    /** The image band \a index was cut from, and its rows there. */
    QImage bandSource(qsizetype index) const;
    QRect bandRows(qsizetype index) const;
    /** Whether \a object is an image stream of \a size pixels. */
    static bool isImageOfSize(QPDFObjectHandle object, const QSize &size);
    /** The band a placeholder image of this printer's output stands for, or -1. */
    static qsizetype placeholderIndex(QPDFObjectHandle object);

private:
    struct Band
    {
        QFuture<BandEncoding::Stored> stored;
        int width = 0;
        int height = 0;
        QImage source;
        QRect rows;
    };

    bool openStore();
    /** Why band \a index is not in the store, or a succeeded result when it is. */
    ExportResult bandFailure(qsizetype index) const;
    static ExportResult writeFailure(const QIODevice *output);

    std::unique_ptr<BandStore> store;
    QList<Band> bands;
    QList<QtBand> qtBands;
};

#include "output/pdfbandprinter.h"

#include "document/imageregion.h"
#include "output/bandstore.h"
#include "output/pdfpagelabels.h"
#include "output/textlayerwriter.h"
#include "output/writewhole.h"

#include <QFileDevice>
#include <QIODevice>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QThread>
#include <QtConcurrent>

#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {

// A placeholder is an image of three pixels: two that mark it as ours and the band's index.
const int placeholderWidth = 3;
const QRgb firstMark = 0xff50a6e1;
const QRgb secondMark = 0xff0e5d3b;
const qsizetype largestIndex = 0xffffff;
// Bands drawn ahead of their encoding, per core: enough to keep every core busy, few enough
// that the sheets drawn, which the export's progress counts, follow the work done.
const int bandsAheadPerCore = 2;

QImage placeholderFor(qsizetype index)
{
    QImage image(placeholderWidth, 1, QImage::Format_RGB32);
    QRgb *pixels = reinterpret_cast<QRgb *>(image.scanLine(0));
    pixels[0] = firstMark;
    pixels[1] = secondMark;
    pixels[2] = 0xff000000 | QRgb(index);
    return image;
}

// The band index a placeholder's decoded samples name, or -1 for any other image.
qsizetype placeholderIndex(const Buffer &samples)
{
    if (samples.getSize() != placeholderWidth * 3)
        return -1;
    const unsigned char *s = samples.getBuffer();
    const auto rgb = [s](int i) { return qRgb(s[3 * i], s[3 * i + 1], s[3 * i + 2]); };
    if (rgb(0) != firstMark || rgb(1) != secondMark)
        return -1;
    return qsizetype(rgb(2) & 0xffffff);
}

// Thrown through qpdf when the output takes no more bytes.
class WriteFailure : public std::runtime_error
{
public:
    WriteFailure()
        : std::runtime_error("the PDF cannot be written")
    {
    }
};

// Sends what qpdf writes to a Qt device; a failed write ends the writing.
class DevicePipeline : public Pipeline
{
public:
    explicit DevicePipeline(QIODevice *device)
        : Pipeline("PDF output", nullptr)
        , device(device)
    {
    }

    void write(unsigned char const *data, size_t length) override
    {
        if (!writeWhole(device, reinterpret_cast<const char *>(data), qint64(length)))
            throw WriteFailure();
    }
    void finish() override { }

private:
    QIODevice *device;
};

} // namespace

PdfBandPrinter::PdfBandPrinter()
    : QPrinter(QPrinter::HighResolution)
{
}

PdfBandPrinter::~PdfBandPrinter()
{
    waitForBands();
}

void PdfBandPrinter::waitForBands()
{
    for (Band &band : bands)
        band.stored.waitForFinished();
}

bool PdfBandPrinter::openStore()
{
    if (!store)
        store = std::make_unique<BandStore>(outputFileName());
    return store->isOpen();
}

bool PdfBandPrinter::deferBand(QPainter *painter, const QRectF &target, const QImage &image,
                               const QRect &rows, bool flat)
{
    const QImage band = ImageRegion::shared(image, rows);
    if (!BandEncoding::canEncode(band) || bands.size() > largestIndex || !openStore()) {
        // Qt's image of it stands on the page in its turn among Qt's own images.
        if (!band.isNull())
            qtBands.append({image, rows});
        return false;
    }
    // Qt draws the part of a band inside the image at the band's scale from the target's
    // top left, and the placeholder stands for exactly that part.
    const QRectF drawn(target.x(), target.y(), target.width() * band.width() / rows.width(),
                       target.height() * band.height() / rows.height());
    const bool wasLossless = painter->testRenderHint(QPainter::LosslessImageRendering);
    // Stored losslessly, the placeholder's samples can be read back to find it.
    painter->setRenderHint(QPainter::LosslessImageRendering, true);
    painter->drawImage(drawn, placeholderFor(bands.size()), QRectF(0, 0, placeholderWidth, 1));
    painter->setRenderHint(QPainter::LosslessImageRendering, wasLossless);
    const qsizetype ahead = qsizetype(bandsAheadPerCore) * std::max(1, QThread::idealThreadCount());
    if (bands.size() >= ahead)
        bands[bands.size() - ahead].stored.waitForFinished();
    const qsizetype index = store->addBand();
    BandStore *const bandStore = store.get();
    const auto encode = [bandStore, index, band, flat] {
        BandStore::Writer writer(bandStore, index);
        const BandEncoding::Stored stored = BandEncoding::encode(band, flat, &writer);
        return writer.finish() ? stored : BandEncoding::Stored::Failed;
    };
    bands.append({QtConcurrent::run(encode), band.width(), band.height(), image, rows});
    return true;
}

ExportResult PdfBandPrinter::bandFailure(qsizetype index) const
{
    if (bands.at(index).stored.result() != BandEncoding::Stored::Failed && store->size(index) > 0)
        return ExportResult();
    if (const ExportResult stored = store->failure(); !stored)
        return stored;
    return ExportResult(ExportResult::Failure::WriteFailed,
                        QStringLiteral("a page could not be encoded"));
}

ExportResult PdfBandPrinter::writeFailure(const QIODevice *output)
{
    const auto *file = qobject_cast<const QFileDevice *>(output);
    if (file && file->error() != QFileDevice::NoError)
        return ExportResult::fromWriteError(*file);
    return ExportResult(ExportResult::Failure::WriteFailed, output->errorString());
}

QImage PdfBandPrinter::bandSource(qsizetype index) const
{
    return index >= 0 && index < bands.size() ? bands.at(index).source : QImage();
}

QRect PdfBandPrinter::bandRows(qsizetype index) const
{
    return index >= 0 && index < bands.size() ? bands.at(index).rows : QRect();
}

bool PdfBandPrinter::isImageOfSize(QPDFObjectHandle object, const QSize &size)
{
    if (!object.isStream())
        return false;
    QPDFObjectHandle dictionary = object.getDict();
    QPDFObjectHandle width = dictionary.getKey("/Width");
    QPDFObjectHandle height = dictionary.getKey("/Height");
    return dictionary.getKey("/Subtype").isNameAndEquals("/Image") && width.isInteger()
            && width.getIntValue() == size.width() && height.isInteger()
            && height.getIntValue() == size.height();
}

qsizetype PdfBandPrinter::placeholderIndex(QPDFObjectHandle object)
{
    if (!isImageOfSize(object, QSize(placeholderWidth, 1)))
        return -1;
    return ::placeholderIndex(*object.getStreamData(qpdf_dl_generalized));
}

ExportResult PdfBandPrinter::substituteBands(const QByteArray &pdf, QIODevice *output,
                                             const TextLayerWriter *textLayers) const
{
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        document.processMemoryFile("PDF", pdf.constData(), size_t(pdf.size()));
        // Read while the placeholders still say which band they are.
        if (textLayers) {
            if (const ExportResult added = textLayers->addTo(document, *this); !added)
                return added;
        }
        int replaced = 0;
        for (QPDFObjectHandle object : document.getAllObjects()) {
            const qsizetype index = placeholderIndex(object);
            if (index < 0 || index >= bands.size())
                continue;
            if (const ExportResult stored = bandFailure(index); !stored)
                return stored;
            const Band &band = bands.at(index);
            const BandEncoding::Stored stored = band.stored.result();
            QPDFObjectHandle dictionary = object.getDict();
            dictionary.replaceKey("/Width", QPDFObjectHandle::newInteger(band.width));
            dictionary.replaceKey("/Height", QPDFObjectHandle::newInteger(band.height));
            const BandStore *source = store.get();
            object.replaceStreamData(
                    [source, index](Pipeline *pipeline) {
                        const bool whole =
                                source->read(index, [pipeline](const char *data, qint64 size) {
                                    pipeline->write(reinterpret_cast<const unsigned char *>(data),
                                                    size_t(size));
                                    return true;
                                });
                        if (!whole)
                            throw std::runtime_error("a band cannot be read back");
                        pipeline->finish();
                    },
                    QPDFObjectHandle::newName(
                            stored == BandEncoding::Stored::Jpeg ? "/DCTDecode" : "/FlateDecode"),
                    QPDFObjectHandle::newNull());
            ++replaced;
        }
        // Every band drawn must be on its page.
        if (replaced != bands.size())
            return ExportResult(ExportResult::Failure::WriteFailed,
                                QStringLiteral("a page is missing from the printer's output"));
        PdfPageLabels::numberFromOne(document);
        DevicePipeline pipeline(output);
        QPDFWriter writer(document);
        writer.setOutputPipeline(&pipeline);
        // The streams are copied as they are: Qt's compressed, the bands already encoded.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        writer.write();
        return ExportResult();
    } catch (const WriteFailure &) {
        return writeFailure(output);
    } catch (const std::exception &error) {
        // A damaged placeholder file, or a band that cannot be read back.
        return ExportResult(ExportResult::Failure::WriteFailed,
                            QString::fromLocal8Bit(error.what()));
    }
}

/*
 * Checks which files ImageLoader::load turns into a pixmap, which Failure it reports for the
 * others, and how colours and orientation come out. Small builders make the files in memory, byte
 * by byte where Qt's writers cannot produce the wanted format or damage; writeFile() puts them
 * into the directory of the shared TestEnvironment, and the test loads them by path. Expected
 * pixels come from decoding the same bytes with QImage or from fixed colours. Most tests are pairs
 * of a _data() function, which fills a table, and a function that Qt Test runs once for each row.
 * initTestCase() has to run first, as it creates the directory that the others write to.
 */
#include "document/imageloader.h"

#include "support/iccprofile.h"
#include "support/testenvironment.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <zlib.h>

class tst_ImageLoader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void allocationLimit_data();
    void allocationLimit();
    void loadsImage();
    void refusesWhatIsNoImage_data();
    void refusesWhatIsNoImage();
    void refusesDamagedImages_data();
    void refusesDamagedImages();
    void refusesPathsItCannotRead_data();
    void refusesPathsItCannotRead();
    void opensEveryCompleteFormat_data();
    void opensEveryCompleteFormat();
    void refusesSizeBombAtOnce();
    void showsColoursInSrgb_data();
    void showsColoursInSrgb();
    void appliesExifOrientation_data();
    void appliesExifOrientation();

private:
    // Returns the full path of the written file. A later row with the same name overwrites the
    // earlier file, so a test must load its file before the next row runs.
    QString writeFile(const QString &name, const QByteArray &data) const;
    // Created once in initTestCase() and shared by all rows; it owns the directory the test files
    // are written to.
    std::unique_ptr<TestEnvironment> environment;
};

// Lets the enum be a column type: QTest::addColumn() does not accept a type unknown to Qt's
// meta-type system.
Q_DECLARE_METATYPE(ImageLoader::Failure)

namespace {

using WriterSetup = std::function<void(QImageWriter &)>;

// The optional setUp runs on the finished writer just before the image is written, as options set
// later would have no effect. A format that cannot be written ends the whole test program, since
// rows built from an empty file would test nothing.
QByteArray encoded(const QImage &image, const char *format, const WriterSetup &setUp = {})
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (setUp)
        setUp(writer);
    if (!writer.write(image))
        qFatal("cannot encode %s: %s", format, qPrintable(writer.errorString()));
    return data;
}

QByteArray progressiveJpeg(const QImage &image)
{
    return encoded(image, "jpeg", [](QImageWriter &writer) {
        writer.setOptimizedWrite(true);
        writer.setProgressiveScanWrite(true);
    });
}

QByteArray losslessWebp(const QImage &image)
{
    // At quality 100 Qt's WebP writer switches to lossless coding, so the image comes back pixel
    // for pixel.
    return encoded(image, "webp", [](QImageWriter &writer) { writer.setQuality(100); });
}

QImage sample(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // One black pixel in every fourth row, moving right with the row: (0, 0), (4, 4), (8, 8) and
    // so on, wrapping at the width. A shifted or missing row therefore changes the image.
    for (int y = 0; y < height; y += 4)
        image.setPixel(y % width, y, qRgb(0, 0, 0));
    return image;
}

// Seeded noise, which no encoder packs small: files larger than any window the loader reads
// them in.
QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The start value may be any number but 0: the shifts and XORs below would turn 0 into 0 for
    // ever and the noise into flat black. Being fixed, it gives the same file in every run.
    quint32 state = 2463534242u;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // The top byte is the alpha channel, which RGB32 expects to be 0xff; the lower 24 bits
            // of the state become the colour.
            line[x] = 0xff000000 | (state & 0xffffff);
        }
    }
    return image;
}

// Lines of a few colours on a light ground: a palette holds them exactly, and a decoder that
// fills in missing rows leaves them out.
QImage fewColours(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(236, 240, 244));
    // Lines lie at rows 4, 10, 16 and so on. Along them every third pixel is red and the others
    // dark blue, which makes three colours with the ground.
    for (int y = 4; y < height; y += 6) {
        for (int x = 3; x < width - 4; ++x)
            image.setPixel(x, y, x % 3 ? qRgb(40, 60, 90) : qRgb(200, 30, 30));
    }
    return image;
}

template<typename Number>
QByteArray littleEndian(Number value)
{
    QByteArray bytes(sizeof(Number), 0);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

template<typename Number>
QByteArray bigEndian(Number value)
{
    QByteArray bytes(sizeof(Number), 0);
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &payload)
{
    const QByteArray typed = type + payload;
    // The CRC of a PNG chunk covers its type and payload but not the length in front of them,
    // hence the joined copy. The length in turn counts the payload alone.
    const auto crc = quint32(
            crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size())));
    return bigEndian<quint32>(quint32(payload.size())) + typed + bigEndian<quint32>(crc);
}

// A small, valid PNG stream whose header claims the given size.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray header = bigEndian<quint32>(width) + bigEndian<quint32>(height);
    header += QByteArray::fromHex("0806000000"); // 8-bit RGBA, no interlace
    // These 65536 zero bytes are far less than the claim: at 60000 x 60000 a single row takes
    // 60000 * 4 + 1 = 240001 bytes. The chunks themselves are well formed, so only the header is
    // out of proportion.
    QByteArray rows(64 * 1024, 0);
    // compressBound() gives the largest size the packed data could have. compress() then replaces
    // packedSize with the real one, and the buffer is cut to it; otherwise the chunk would end in
    // unused bytes.
    uLongf packedSize = compressBound(uLong(rows.size()));
    QByteArray packed(int(packedSize), 0);
    compress(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
             reinterpret_cast<const Bytef *>(rows.constData()), uLong(rows.size()));
    packed.truncate(int(packedSize));
    return QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", header)
            + pngChunk("IDAT", packed) + pngChunk("IEND", QByteArray());
}

// The PNG with a chunk added right after its header chunk.
QByteArray pngWith(const QByteArray &png, const QByteArray &chunk)
{
    // Signature 8, then length 4, type 4, payload 13 and CRC 4 of the header chunk: offset 33.
    // Because the insertion point is fixed, the chunk added last in nested calls comes first in
    // the file.
    const int afterHeader = 8 + 4 + 4 + 13 + 4;
    return png.left(afterHeader) + chunk + png.mid(afterHeader);
}

// The PNG with one byte of its pixel data changed: its framing is whole, its CRC is not.
QByteArray pngWithBadCrc(QByteArray png)
{
    // Skips the type of the first pixel data chunk, so data is where its payload starts; that
    // payload must be longer than 10 bytes. XOR with a value other than 0 is certain to change the
    // byte.
    const int data = png.indexOf("IDAT") + 4;
    png[data + 10] = char(png[data + 10] ^ 0x55);
    return png;
}

// An Exif block (a TIFF structure) whose only entry is the given orientation.
QByteArray exifBlock(quint16 orientation, bool intelOrder = false)
{
    // Both byte orders share one layout, so each number goes through these helpers, and the "II"
    // or "MM" mark at the start tells a reader which order was used.
    const auto u16 = [intelOrder](quint16 value) {
        return intelOrder ? littleEndian(value) : bigEndian(value);
    };
    const auto u32 = [intelOrder](quint32 value) {
        return intelOrder ? littleEndian(value) : bigEndian(value);
    };
    // After the order mark come the number 42, the offset 8 of the directory, one entry and no
    // further directory. The entry is tag 274 (orientation), type 3 (16 bits), count 1. Its value
    // fills the first half of a four-byte field, so the zero follows it in both byte orders. The
    // block is 26 bytes long, with the orientation at bytes 18 and 19.
    return QByteArray(intelOrder ? "II" : "MM") + u16(42) + u32(8) + u16(1) + u16(274) + u16(3)
            + u32(1) + u16(orientation) + u16(0) + u32(0);
}

// A WebP in the extended format, holding the plain WebP's image and the given Exif block.
QByteArray webpWithExif(const QByteArray &webp, const QSize &size, const QByteArray &exif)
{
    const QByteArray image = webp.mid(12); // the image chunk after "RIFF", its size, "WEBP"
    // The extended header stores each dimension less one in three bytes: a width of 48 becomes 47,
    // 0, 0. The little-endian form puts the unneeded high byte last, where left(3) drops it.
    const auto size24 = [](int value) { return littleEndian<quint32>(quint32(value - 1)).left(3); };
    // The payload of ten bytes is four of flags, whose value 08 announces Exif data, and three
    // each for width and height.
    QByteArray chunks = "VP8X" + littleEndian<quint32>(10) + QByteArray::fromHex("08000000")
            + size24(size.width()) + size24(size.height());
    chunks += image;
    // The chunk's size field counts the Exif bytes alone. A block of odd length is followed by one
    // zero byte that the field leaves out, since RIFF chunks start at even offsets.
    chunks += "EXIF" + littleEndian<quint32>(quint32(exif.size())) + exif;
    if (exif.size() % 2)
        chunks += char(0);
    // The outer size counts what follows it, so the 4 is for "WEBP", while "RIFF" and the size
    // field itself stay out.
    return "RIFF" + littleEndian<quint32>(quint32(4 + chunks.size())) + "WEBP" + chunks;
}

// A GIF of an image of at most 256 colours. Its LZW data holds only literal codes, with a
// clear code before the table would grow past 9-bit codes: simple, and valid for any decoder.
QByteArray gif(const QImage &image, bool interlaced)
{
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8);
    QByteArray out = "GIF89a" + littleEndian<quint16>(quint16(indexed.width()))
            + littleEndian<quint16>(quint16(indexed.height())) + QByteArray::fromHex("f70000");
    // The header announces a palette of 256 entries, so a shorter one is filled up with black;
    // otherwise a decoder would read the following blocks as colours.
    QList<QRgb> colours = indexed.colorTable();
    colours.resize(256, qRgb(0, 0, 0));
    // The QByteArray in the middle matters: two chars joined by + would be added as numbers
    // instead of being appended one after the other.
    for (const QRgb colour : std::as_const(colours))
        out += char(qRed(colour)) + QByteArray(1, char(qGreen(colour))) + char(qBlue(colour));
    out += QByteArray::fromHex("2c00000000") + littleEndian<quint16>(quint16(indexed.width()))
            + littleEndian<quint16>(quint16(indexed.height())) + char(interlaced ? 0x40 : 0)
            + char(8);

    QList<int> rows;
    if (interlaced) {
        // The four passes of an interlaced GIF, as first row and step. For a height of 10 the rows
        // are stored as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
        for (const auto &[first, step] : {std::pair {0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
            for (int y = first; y < indexed.height(); y += step)
                rows << y;
        }
    } else {
        for (int y = 0; y < indexed.height(); ++y)
            rows << y;
    }
    // With 8-bit pixels the codes 0 to 255 stand for themselves, 256 clears the table and 257 ends
    // the data; a decoder's own entries start at 258.
    const int clear = 256;
    QList<int> codes {clear};
    for (const int y : std::as_const(rows)) {
        for (int x = 0; x < indexed.width(); ++x) {
            // A clear code at every 250th place leaves 249 pixels between two of them. A decoder
            // adds an entry for each pixel but the first, 248 in all, which reach code 505. That
            // stays below 512, where codes would become 10 bits wide and the fixed width used
            // below would no longer fit.
            if (codes.size() % 250 == 0)
                codes << clear;
            codes << indexed.pixelIndex(x, y);
        }
    }
    codes << clear + 1;
    QByteArray packed;
    quint32 bits = 0;
    int bitCount = 0;
    for (const int code : std::as_const(codes)) {
        // Codes are packed from the lowest bit up. At most 7 bits wait from the code before, so 16
        // are in use at once. The first code, 256, gives a byte 0 and leaves a single 1 bit
        // waiting.
        bits |= quint32(code) << bitCount;
        for (bitCount += 9; bitCount >= 8; bitCount -= 8, bits >>= 8)
            packed += char(bits & 0xff);
    }
    // The last bits, fewer than eight, still need a byte of their own, or the end code would be
    // cut.
    if (bitCount > 0)
        packed += char(bits & 0xff);
    // GIF data comes in blocks with a length byte in front, which limits each to 255 bytes.
    for (int at = 0; at < packed.size(); at += 255) {
        const QByteArray block = packed.mid(at, 255);
        out += char(block.size()) + block;
    }
    // The 00 is the empty block that ends the pixel data and 3b the file's trailer. The tests
    // depend on this order: chopping one byte removes just the trailer, chopping two also removes
    // the end of the data.
    return out + QByteArray::fromHex("003b");
}

// An 8-bit BMP of an image of at most 256 colours, its rows run-length coded.
QByteArray rle8Bmp(const QImage &image)
{
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8);
    QByteArray pixels;
    // Rows go from the bottom up, which is what the positive height in the BMP header means.
    for (int y = indexed.height() - 1; y >= 0; --y) {
        for (int x = 0; x < indexed.width();) {
            const int index = indexed.pixelIndex(x, y);
            // A run is stored as its length and a palette index. The length is one byte, so 300
            // equal pixels become runs of 255 and 45. A run has at least one pixel, because a
            // length of 0 would introduce one of the codes below.
            int run = 1;
            while (x + run < indexed.width() && run < 255
                   && indexed.pixelIndex(x + run, y) == index)
                ++run;
            pixels += char(run) + QByteArray(1, char(index));
            x += run;
        }
        // 00 00 ends a row and 00 01, after the last row, ends the image. The final four bytes of
        // the file are therefore the last row's end and the end code.
        pixels += QByteArray::fromHex("0000");
    }
    pixels += QByteArray::fromHex("0001");
    QList<QRgb> colours = indexed.colorTable();
    colours.resize(256, qRgb(0, 0, 0));
    QByteArray palette;
    // BMP stores palette entries as blue, green, red and a spare zero byte, the reverse of the GIF
    // order above.
    for (const QRgb colour : std::as_const(colours))
        palette += char(qBlue(colour)) + QByteArray(1, char(qGreen(colour))) + char(qRed(colour))
                + '\0';
    // File header, info header and palette: 14 + 40 + 1024 = 1078 bytes before the first run.
    const quint32 offset = 14 + 40 + quint32(palette.size());
    // Among the fields of the info header, the 1 after the 8 bits per pixel selects run-length
    // coding; with 0 the runs would be read as plain pixels.
    return "BM" + littleEndian<quint32>(offset + quint32(pixels.size())) + littleEndian<quint32>(0)
            + littleEndian<quint32>(offset) + littleEndian<quint32>(40)
            + littleEndian<quint32>(quint32(indexed.width()))
            + littleEndian<quint32>(quint32(indexed.height())) + littleEndian<quint16>(1)
            + littleEndian<quint16>(8) + littleEndian<quint32>(1)
            + littleEndian<quint32>(quint32(pixels.size())) + littleEndian<quint32>(2835)
            + littleEndian<quint32>(2835) + littleEndian<quint32>(256) + littleEndian<quint32>(0)
            + palette + pixels;
}

// What \a work writes straight to standard error, as libpng does, bypassing Qt's messages.
QByteArray printedToStandardError(const std::function<void()> &work)
{
    QTemporaryFile capture;
    if (!capture.open())
        qFatal("cannot capture standard error");
    // Text already buffered goes to the real standard error before the descriptor is swapped, or
    // it would be counted as output of the work.
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(capture.handle(), STDERR_FILENO);
    work();
    // Flushed again while the file is still in place, so that buffered output lands in the
    // capture. Only then is the saved descriptor put back and its copy closed.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    // Writing through the duplicated descriptor moved the file offset they share to the end, so
    // reading has to start over.
    capture.seek(0);
    return capture.readAll();
}

// The JPEG with its frame header changed to claim another size.
QByteArray jpegClaiming(QByteArray jpeg, quint16 width, quint16 height)
{
    // Finds the frame header of a baseline JPEG, so a progressive file, whose marker differs, must
    // not be passed. Marker, length and precision take 2 + 2 + 1 bytes, which puts the height at
    // offset 5 and the width at 7.
    const int frame = jpeg.indexOf("\xff\xc0");
    qToBigEndian(height, jpeg.data() + frame + 5);
    qToBigEndian(width, jpeg.data() + frame + 7);
    return jpeg;
}

// The JPEG cut to \a size bytes, its end-of-image marker put back when \a withEnd is set.
QByteArray jpegCut(const QByteArray &jpeg, int size, bool withEnd)
{
    // The marker replaces the last two of the size bytes, so both variants have the same length
    // and differ just in how they end.
    return withEnd ? jpeg.left(size - 2) + "\xff\xd9" : jpeg.left(size);
}

} // namespace

void tst_ImageLoader::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
    // The variable would override the limit this class sets.
    qunsetenv("QT_IMAGEIO_MAXALLOC");
}

QString tst_ImageLoader::writeFile(const QString &name, const QByteArray &data) const
{
    const QString path = environment->dir() + QLatin1Char('/') + name;
    // The file closes when the function returns, so its data is complete before a test opens the
    // path.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void tst_ImageLoader::allocationLimit_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("refused");

    // The limits are in MB and fit four bytes per pixel, rounded up, plus 32, with a minimum of
    // 256. 1080 x 50000 needs 206 + 32 and gets the minimum; 2000 x 100000 needs 763 + 32 = 795.
    QTest::newRow("long screenshot: at least 256") << QSize(1080, 50000) << 256 << false;
    QTest::newRow("2000 x 100000") << QSize(2000, 100000) << 795 << false;
    QTest::newRow("empty") << QSize(0, 0) << 256 << false;
    // A default QSize is -1 x -1 and so invalid, unlike 0 x 0 above. An unknown size gets a limit
    // of 1024 and is not refused, and a single negative side counts as unknown too.
    QTest::newRow("reader cannot tell") << QSize() << 1024 << false;
    QTest::newRow("negative width") << QSize(-1, 500) << 1024 << false;
    // 1024 x 1016 pixels of four bytes for each of 1024 columns make 4064 MB, and with 32 added
    // exactly 4096. One row more crosses the ceiling.
    QTest::newRow("just under the ceiling") << QSize(1024, 1024 * 1016) << 4096 << false;
    QTest::newRow("just over the ceiling") << QSize(1024, 1024 * 1016 + 1) << 4096 << true;
    QTest::newRow("60000 x 60000") << QSize(60000, 60000) << 4096 << true;
    // At four bytes per pixel this is 1.6e19 bytes, more than a signed 64-bit number holds, so the
    // row also catches a product that wraps round to a harmless size.
    QTest::newRow("beyond 32 bits") << QSize(2000000000, 2000000000) << 4096 << true;
}

void tst_ImageLoader::allocationLimit()
{
    QFETCH(QSize, size);
    QFETCH(int, limit);
    QFETCH(bool, refused);
    QCOMPARE(ImageLoader::allocationLimitMb(size), limit);
    QCOMPARE(ImageLoader::exceedsAllocationCeiling(size), refused);
}

void tst_ImageLoader::loadsImage()
{
    const QImage image = sample(40, 300);
    // Starts at a wrong value on purpose: the comparison with None passes only if load() sets it.
    // The other tests also start from a value they do not expect.
    ImageLoader::Failure failure = ImageLoader::Failure::Unsupported;
    const QPixmap pixmap =
            ImageLoader::load(writeFile("long.png", encoded(image, "png")), &failure);
    QCOMPARE(failure, ImageLoader::Failure::None);
    QCOMPARE(pixmap.size(), QSize(40, 300));
    QCOMPARE(pixmap.toImage().convertToFormat(QImage::Format_RGB32), image);
    // The limit is a static setting of QImageReader, so it outlasts the load; for an image this
    // small it must stand at the minimum.
    QCOMPARE(QImageReader::allocationLimit(), 256);
}

void tst_ImageLoader::refusesWhatIsNoImage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");

    // The content is a valid PNG, so the name is all that can lead to the refusal, whatever the
    // case of its ending.
    QTest::newRow("PDF in capitals") << "long.PDF" << encoded(sample(200, 300), "png");
    QTest::newRow("not an image") << "notes.png" << QByteArray("just some text\n");
    QTest::newRow("empty file") << "empty.jpg" << QByteArray();
}

void tst_ImageLoader::refusesWhatIsNoImage()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    ImageLoader::Failure failure = ImageLoader::Failure::None;
    QVERIFY(ImageLoader::load(writeFile(name, data), &failure).isNull());
    QCOMPARE(failure, ImageLoader::Failure::Unsupported);
}

void tst_ImageLoader::refusesDamagedImages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    // How many lines the decoder prints straight to standard error: none where the file's
    // framing shows the damage, as such a file is never decoded, and never the same twice.
    QTest::addColumn<int>("printedLines");

    const QImage image = fewColours(200, 300);
    const QByteArray png = encoded(image, "png");
    const QByteArray jpeg = encoded(image, "jpeg");
    const QByteArray progressive = progressiveJpeg(image);
    const QByteArray bmp = encoded(image, "bmp");
    const QByteArray runs = rle8Bmp(image);
    const QByteArray plainGif = gif(image, false);
    const QByteArray interlacedGif = gif(image, true);
    const QByteArray webp = encoded(image, "webp");
    // The pixel data still belongs to 200 x 300, so the claimed 16000 x 65500 pixels can be
    // doubted from the number of bytes alone.
    const QByteArray claim = jpegClaiming(jpeg, 16000, 65500);

    QTest::newRow("PNG cut in half") << "half.png" << png.left(png.size() / 2) << 0;
    // The end chunk has no payload: length, type and CRC make the 12 bytes that are chopped.
    QTest::newRow("PNG without its end chunk") << "end.png" << png.chopped(12) << 0;
    // The framing gives no hint here, so the decoder does run and complains once, which is why
    // this row expects a printed line.
    QTest::newRow("PNG whose pixels fail their CRC") << "crc.png" << pngWithBadCrc(png) << 1;
    QTest::newRow("JPEG cut in its header") << "header.jpg" << jpeg.left(40) << 0;
    QTest::newRow("JPEG cut in its pixels") << "third.jpg" << jpeg.left(jpeg.size() / 3) << 0;
    QTest::newRow("JPEG without its end marker") << "end.jpg" << jpeg.chopped(2) << 0;
    QTest::newRow("progressive JPEG cut in a later scan")
            << "progressive.jpg" << progressive.left(progressive.size() * 2 / 3) << 0;
    // The cut leaves nearly the whole file in place, so it can be noticed only close to the end of
    // a long stream.
    const QByteArray large = encoded(noise(600, 800), "jpeg");
    QTest::newRow("large JPEG cut near its end") << "large.jpg" << large.chopped(100) << 0;
    QTest::newRow("JPEG claiming 16000 x 65500 in 691 bytes")
            << "claim.jpg" << jpegCut(claim, 691, true) << 0;
    QTest::newRow("the same claim without its end marker")
            << "claim-cut.jpg" << jpegCut(claim, 691, false) << 0;
    QTest::newRow("BMP cut in half") << "half.bmp" << bmp.left(bmp.size() / 2) << 0;
    // 200 pixels of 3 bytes make 600, a multiple of 4, so rows have no padding and the missing
    // byte belongs to a pixel.
    QTest::newRow("BMP short of one byte") << "byte.bmp" << bmp.chopped(1) << 0;
    // 63 pixels of 3 bytes leave 3 bytes of padding in each row; the decoder drops a row
    // without them.
    QTest::newRow("BMP short of its last row's padding")
            << "padding.bmp" << encoded(fewColours(63, 300), "bmp").chopped(1) << 0;
    QTest::newRow("run-length BMP cut in half") << "runs.bmp" << runs.left(runs.size() / 2) << 0;
    // Four bytes are the last row's end code and the end code of the image; the pixels themselves
    // are all present.
    QTest::newRow("run-length BMP without its end code") << "runs-end.bmp" << runs.chopped(4) << 0;
    QTest::newRow("GIF cut in half") << "half.gif" << plainGif.left(plainGif.size() / 2) << 0;
    // An interlaced file stores rows from all over the image first, so a cut one can still yield a
    // full-sized picture with the gaps filled in.
    QTest::newRow("interlaced GIF cut at 30 %")
            << "interlaced.gif" << interlacedGif.left(interlacedGif.size() * 3 / 10) << 0;
    QTest::newRow("GIF without the end of its pixel data") << "end.gif" << plainGif.chopped(2) << 0;
    QTest::newRow("WebP cut in half") << "half.webp" << webp.left(webp.size() / 2) << 0;
}

void tst_ImageLoader::refusesDamagedImages()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(int, printedLines);

    const QString path = writeFile(name, data);
    // A warning would be a decoder run where the framing showed the damage.
    QTest::failOnWarning(QRegularExpression("."));
    ImageLoader::Failure failure = ImageLoader::Failure::None;
    QPixmap pixmap;
    // The load runs inside the capture, and the results are checked after it, when standard error
    // is back in place and failure messages can be seen.
    const QByteArray printed =
            printedToStandardError([&] { pixmap = ImageLoader::load(path, &failure); });
    QVERIFY(pixmap.isNull());
    QCOMPARE(failure, ImageLoader::Failure::Damaged);
    QCOMPARE(printed.count('\n'), printedLines);
}

void tst_ImageLoader::refusesPathsItCannotRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<ImageLoader::Failure>("reason");

    QTest::newRow("FIFO") << "fifo" << ImageLoader::Failure::NotRegularFile;
    QTest::newRow("folder") << "folder" << ImageLoader::Failure::NotRegularFile;
    QTest::newRow("socket") << "socket" << ImageLoader::Failure::NotRegularFile;
    QTest::newRow("device") << "device" << ImageLoader::Failure::NotRegularFile;
    QTest::newRow("missing file") << "missing" << ImageLoader::Failure::Missing;
    QTest::newRow("link to nothing") << "dangling" << ImageLoader::Failure::Missing;
    QTest::newRow("link to itself") << "self" << ImageLoader::Failure::LinkLoop;
    QTest::newRow("two links to each other") << "loop" << ImageLoader::Failure::LinkLoop;
    QTest::newRow("no permission to read") << "forbidden" << ImageLoader::Failure::AccessDenied;
}

void tst_ImageLoader::refusesPathsItCannotRead()
{
    QFETCH(QString, kind);
    QFETCH(ImageLoader::Failure, reason);

    // A folder that any user may enter, for the row that reads as an unprivileged one.
    QTemporaryDir folder(environment->dir() + QStringLiteral("/paths-XXXXXX"));
    // Others may pass through the folder but not list it. The enclosing test directory needs the
    // same right, or the unprivileged row would fail on the way and not at the file.
    QVERIFY(QFile::setPermissions(folder.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          | QFile::ExeGroup | QFile::ExeOther));
    QVERIFY(QFile::setPermissions(environment->dir(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                          | QFile::ExeGroup | QFile::ExeOther));
    // The ending .png is given to every kind made in the folder, so that a refusal is due to the
    // path's nature and not to its name.
    QString path = folder.filePath(kind + QStringLiteral(".png"));
    const QString other = folder.filePath(QStringLiteral("other.png"));
    int socketHandle = -1;
    bool unprivileged = false;
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("socket")) {
        // Binding creates the socket's entry in the folder. The path must fit into sun_path, since
        // qstrncpy() cuts a longer one and the socket would appear under another name.
        socketHandle = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
        QCOMPARE(bind(socketHandle, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    } else if (kind == QLatin1String("device")) {
        path = QStringLiteral("/dev/null");
    } else if (kind == QLatin1String("dangling")) {
        // The first argument is the target and the second the link. Nothing is created at the
        // target here, so the link leads nowhere.
        QVERIFY(QFile::link(other, path));
    } else if (kind == QLatin1String("self")) {
        QVERIFY(QFile::link(path, path));
    } else if (kind == QLatin1String("loop")) {
        // Here the target becomes a link itself that points back, so following either one never
        // arrives at a file.
        QVERIFY(QFile::link(other, path));
        QVERIFY(QFile::link(path, other));
    } else if (kind == QLatin1String("forbidden")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A complete, valid image, so that the missing permission is the one thing in the way.
        file.write(encoded(sample(40, 40), "png"));
        file.close();
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        // Permissions do not stop root, so as root the row reads as nobody.
        unprivileged = geteuid() == 0;
    }

    // Only the effective user changes; the real one stays root, which is what allows the way back
    // below. The switch happens before the thread starts, so the load runs as the unprivileged
    // user.
    if (unprivileged)
        QCOMPARE(seteuid(65534), 0);
    // Reading a FIFO that nobody writes to would block this test for good, so it runs in
    // a thread of its own and the test gives up on it after a while.
    ImageLoader::Failure failure = ImageLoader::Failure::None;
    // The thread writes to the failure variable and reads the path of this function, so it must
    // have ended before either goes out of scope. The value is read after wait() has returned.
    std::unique_ptr<QThread> loading(QThread::create([&] { ImageLoader::load(path, &failure); }));
    loading->start();
    const bool finished = loading->wait(5000);
    // Root's rights come back before the checks and the cleanup, since removing the folder and the
    // rows that follow need them.
    if (unprivileged)
        QCOMPARE(seteuid(0), 0);
    if (!finished) {
        // Opening the FIFO for writing releases the reader, which then sees an empty file.
        QFile writer(path);
        writer.open(QIODevice::WriteOnly);
        writer.close();
        // The last resort for a thread that is still stuck. Destroying a running QThread aborts
        // the program, so wait() is needed after terminate() as well.
        if (!loading->wait(5000)) {
            loading->terminate();
            loading->wait();
        }
    }
    // Closed ahead of the checks, because a failing check leaves the function at once and the
    // handle would stay open.
    if (socketHandle >= 0)
        close(socketHandle);
    QVERIFY2(finished, "the path must be refused at once, without opening it");
    QCOMPARE(failure, reason);
}

void tst_ImageLoader::opensEveryCompleteFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");

    const QImage rgb = fewColours(64, 48);
    // The top row becomes fully transparent. This gives the palette variant a transparent entry
    // and the 16-bit variant an alpha channel that carries information.
    QImage transparent = rgb.convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < transparent.width(); ++x)
        transparent.setPixel(x, 0, qRgba(0, 0, 0, 0));
    const QImage palette = rgb.convertToFormat(QImage::Format_Indexed8);
    const auto row = [](const char *tag, const QString &name, const QByteArray &data) {
        QTest::newRow(tag) << name << data;
    };

    row("palette PNG", "palette.png", encoded(palette, "png"));
    row("palette PNG with a transparent entry", "transparent.png",
        encoded(transparent.convertToFormat(QImage::Format_Indexed8), "png"));
    row("grey PNG", "grey.png", encoded(rgb.convertToFormat(QImage::Format_Grayscale8), "png"));
    row("16-bit grey PNG", "grey16.png",
        encoded(rgb.convertToFormat(QImage::Format_Grayscale16), "png"));
    row("1-bit PNG", "mono.png", encoded(rgb.convertToFormat(QImage::Format_Mono), "png"));
    row("16-bit RGBA PNG", "rgba64.png",
        encoded(transparent.convertToFormat(QImage::Format_RGBA64), "png"));
    // Bytes after the end chunk do not make an image incomplete, so the file must open. The JPEG
    // row with trailing bytes checks the same for the end marker.
    row("PNG with bytes after its end", "trailing.png", encoded(rgb, "png") + "trailing");
    row("baseline JPEG", "baseline.jpg", encoded(rgb, "jpeg"));
    row("large JPEG", "large.jpg", encoded(noise(600, 800), "jpeg"));
    row("progressive JPEG", "progressive.jpg", progressiveJpeg(rgb));
    row("grey JPEG", "grey.jpg", encoded(rgb.convertToFormat(QImage::Format_Grayscale8), "jpeg"));
    row("JPEG with bytes after its end", "trailing.jpg", encoded(rgb, "jpeg") + "trailing");
    // Flat grey, optimised and progressive: as few bytes per pixel as a JPEG of Qt's takes.
    QImage flat(2000, 2000, QImage::Format_Grayscale8);
    // The counterpart of the size claims that are refused: very many pixels in few bytes can be
    // genuine, so a check on that ratio must let this file through.
    flat.fill(Qt::white);
    row("the flattest JPEG", "flat.jpg", progressiveJpeg(flat));
    row("8-bit BMP", "palette.bmp", encoded(palette, "bmp"));
    row("24-bit BMP", "rgb.bmp", encoded(rgb, "bmp"));
    row("run-length BMP", "runs.bmp", rle8Bmp(rgb));
    row("GIF", "plain.gif", gif(rgb, false));
    row("interlaced GIF", "interlaced.gif", gif(rgb, true));
    // All pixels and the end of the data are there and just the final byte is gone. Chopping one
    // byte more makes the file count as damaged in refusesDamagedImages_data().
    row("GIF without its trailer", "trailer.gif", gif(rgb, false).chopped(1));
    row("lossy WebP", "lossy.webp", encoded(rgb, "webp"));
    row("lossless WebP", "lossless.webp", losslessWebp(rgb));
    row("TIFF", "rgb.tiff", encoded(rgb, "tiff"));
}

void tst_ImageLoader::opensEveryCompleteFormat()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);

    // The reference is the same bytes decoded by Qt, not the image they were made from, so losses
    // in JPEG or WebP coding do not matter and the comparison can be exact.
    const QImage decoded = QImage::fromData(data);
    QVERIFY(!decoded.isNull());
    ImageLoader::Failure failure = ImageLoader::Failure::Damaged;
    const QPixmap pixmap = ImageLoader::load(writeFile(name, data), &failure);
    QCOMPARE(failure, ImageLoader::Failure::None);

    // A band copied out of the pixmap, as page drawing copies it, holds the image's colours.
    const QRect band(0, 10, decoded.width(), 20);
    // Both sides are brought to one format first, as the reference may be indexed, grey or 16 bits
    // deep and would differ by format alone.
    QCOMPARE(pixmap.copy(band).toImage().convertToFormat(QImage::Format_ARGB32),
             decoded.copy(band).convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(pixmap.toImage().convertToFormat(QImage::Format_ARGB32),
             decoded.convertToFormat(QImage::Format_ARGB32));
    // Checked on the unconverted pixmap image, since the conversions above would hide a palette,
    // grey or premultiplied format.
    const QImage::Format format = pixmap.toImage().format();
    QVERIFY2(format == QImage::Format_RGB32 || format == QImage::Format_ARGB32,
             "the program sees true colour only");
}

namespace {

// The red and the grey of the colour fixture, as its file holds them.
const QPoint redAt(1, 1);
// Both points lie in row 1, which the lines at rows 4, 10, 16 and so on leave alone; x = 1 is in
// the red half and x = 40 in the grey one, which begins at 32.
const QPoint greyAt(40, 1);
const QRgb fileRed = qRgb(200, 60, 40);
const QRgb fileGrey = qRgb(100, 100, 100);

// Red on the left, mid grey on the right, and with \a lines lines of two other colours across
// both.
QImage colourFixture(bool lines = true)
{
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgb colour = x < 32 ? fileRed : fileGrey;
            if (lines && y % 6 == 4)
                colour = x % 3 ? qRgb(40, 60, 90) : qRgb(236, 240, 244);
            image.setPixel(x, y, colour);
        }
    }
    return image;
}

QImage tagged(QImage image, const QColorSpace &colourSpace)
{
    // This only labels the pixels and converts nothing, so the stored numbers stay 200/60/40
    // whatever profile the file gets.
    image.setColorSpace(colourSpace);
    return image;
}

// The pixels alone, whatever colour space they are tagged with.
QImage pixelsOf(const QImage &image)
{
    QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    // With the tag removed, two images can be compared by pixels even if one file carried a
    // profile and the other did not.
    pixels.setColorSpace(QColorSpace());
    return pixels;
}

// The tolerance applies to each channel by itself, so a sum of small errors does not fail and a
// large error in one channel does.
bool isNear(QRgb actual, QRgb expected, int tolerance)
{
    return std::abs(qRed(actual) - qRed(expected)) <= tolerance
            && std::abs(qGreen(actual) - qGreen(expected)) <= tolerance
            && std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

QString rgbText(QRgb colour)
{
    return QStringLiteral("%1/%2/%3").arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour));
}

} // namespace

void tst_ImageLoader::showsColoursInSrgb_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    // Where the file holds 200/60/40 and 100/100/100, the colours an image viewer shows.
    QTest::addColumn<QRgb>("red");
    QTest::addColumn<QRgb>("grey");
    QTest::addColumn<int>("tolerance");
    // Whether every pixel must stay as the file holds it.
    QTest::addColumn<bool>("untouched");

    const QImage image = colourFixture();
    const QImage greyImage = image.convertToFormat(QImage::Format_Grayscale8);
    // Read from the converted image, as the grey depends on how Qt weighs the channels. For the
    // gamma 1.8 row the path of the mid grey is (100 / 255) ^ 1.8 = 0.185 in linear light, which
    // sRGB's curve encodes as 119.
    const QRgb greyRed = greyImage.pixel(redAt);
    const QColorSpace adobe(QColorSpace::AdobeRgb);
    const QColorSpace p3(QColorSpace::DisplayP3);
    // The same colour space given as tables instead of a formula. It must be recognised as sRGB,
    // since its row demands untouched pixels.
    const QColorSpace srgbTables = QColorSpace::fromIccProfile(IccProfile::srgbAsTables());
    const auto row = [](const char *tag, const QString &name, const QByteArray &data, QRgb red,
                        QRgb grey, int tolerance, bool untouched) {
        QTest::newRow(tag) << name << data << red << grey << tolerance << untouched;
    };
    // The same stored numbers mean a stronger red in a wider colour space, so red rises and green
    // and blue fall in sRGB. The neutral grey stays within one level.
    row("Adobe RGB", "adobe.png", encoded(tagged(image, adobe), "png"), qRgb(231, 57, 34), fileGrey,
        1, false);
    row("Display P3", "p3.png", encoded(tagged(image, p3), "png"), qRgb(217, 42, 23), fileGrey, 1,
        false);
    // Flat colours, which JPEG keeps within a level or two.
    row("Display P3 JPEG", "p3.jpg", encoded(tagged(colourFixture(false), p3), "jpeg"),
        qRgb(217, 42, 23), fileGrey, 4, false);
    row("Adobe RGB palette", "adobe-palette.png",
        encoded(tagged(image.convertToFormat(QImage::Format_Indexed8), adobe), "png"),
        qRgb(231, 57, 34), fileGrey, 1, false);
    // A tolerance of 0 together with the untouched flag: a needless conversion that shifts a
    // single pixel by one level fails the row.
    row("sRGB", "srgb.png", encoded(tagged(image, QColorSpace(QColorSpace::SRgb)), "png"), fileRed,
        fileGrey, 0, true);
    row("sRGB as curve tables", "srgb-tables.png", encoded(tagged(image, srgbTables), "png"),
        fileRed, fileGrey, 0, true);
    row("untagged", "untagged.png", encoded(image, "png"), fileRed, fileGrey, 0, true);
    // PNG's own chunks: sRGB's primaries with gamma 1 / 2.2 stand for sRGB in older files.
    QByteArray primaries;
    // White point, red, green and blue, each as x and y times 100000: 31270 is 0.3127.
    for (const quint32 value : {31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000})
        primaries += bigEndian<quint32>(value);
    // 45455 is 1 / 2.2 times 100000. As each call inserts right after the header, the gamma chunk
    // ends up ahead of the primaries, and both come before the pixel data, as PNG requires.
    row("sRGB as PNG's gamma and primaries", "gama-chrm.png",
        pngWith(pngWith(encoded(image, "png"), pngChunk("cHRM", primaries)),
                pngChunk("gAMA", bigEndian<quint32>(45455))),
        fileRed, fileGrey, 0, true);
    row("grey, grey profile with sRGB's curve", "grey-srgb.png",
        encoded(tagged(greyImage, QColorSpace::fromIccProfile(IccProfile::grey(0))), "png"),
        greyRed, fileGrey, 0, true);
    // A darker curve in the file: lighter greys on screen (112 and 100 become 131 and 119),
    // and grey still.
    row("grey, grey profile of gamma 1.8", "grey-18.png",
        encoded(tagged(greyImage, QColorSpace::fromIccProfile(IccProfile::grey(1.8))), "png"),
        qRgb(131, 131, 131), qRgb(119, 119, 119), 1, false);
}

void tst_ImageLoader::showsColoursInSrgb()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(QRgb, red);
    QFETCH(QRgb, grey);
    QFETCH(int, tolerance);
    QFETCH(bool, untouched);

    const QImage file = QImage::fromData(data);
    QVERIFY(!file.isNull());
    // Guards the fixtures: if the writer had dropped a profile, the row would pass or fail for the
    // wrong reason.
    QCOMPARE(file.colorSpace().isValid(), name != QLatin1String("untagged.png"));
    const QImage shown = ImageLoader::load(writeFile(name, data)).toImage();
    QVERIFY(!shown.isNull());
    // The message shows the colour found, which the plain condition would not reveal.
    QVERIFY2(isNear(shown.pixel(redAt), red, tolerance), qPrintable(rgbText(shown.pixel(redAt))));
    QVERIFY2(isNear(shown.pixel(greyAt), grey, tolerance),
             qPrintable(rgbText(shown.pixel(greyAt))));
    // Compares all pixels, where the checks above look at just two of them.
    if (untouched)
        QCOMPARE(pixelsOf(shown), pixelsOf(file));
    if (file.isGrayscale())
        QVERIFY2(shown.isGrayscale(), "a grey image stays grey");
}

void tst_ImageLoader::refusesSizeBombAtOnce()
{
    const QString path = writeFile("bomb.png", pngClaiming(60000, 60000));
    // Makes sure the reader accepts the header and reports the claimed size; otherwise the load
    // could fail for a reason other than size.
    QCOMPARE(QImageReader(path).size(), QSize(60000, 60000));
    QElapsedTimer timer;
    timer.start();
    ImageLoader::Failure failure = ImageLoader::Failure::None;
    QVERIFY(ImageLoader::load(path, &failure).isNull());
    QCOMPARE(failure, ImageLoader::Failure::TooLarge);
    // Decoding the claim would take a minute and gigabytes; refusing it takes nothing.
    QVERIFY2(timer.elapsed() < 5000, "the claimed size must be refused before decoding");
}

namespace {

// Four quadrants of four colours, told apart even through JPEG's losses.
const QList<QPair<char, QRgb>> quadrantColours {{'R', qRgb(220, 20, 20)},
                                                {'G', qRgb(20, 200, 20)},
                                                {'B', qRgb(20, 20, 220)},
                                                {'Y', qRgb(230, 220, 20)}};

QImage quadrants()
{
    QImage image(48, 32, QImage::Format_RGB32);
    // The index adds 2 for the lower half and 1 for the right half: pixel (30, 20) gives 2 + 1 =
    // 3, the yellow entry. Read in rows, the quadrants spell RGBY. The sides differ, 48 and 32, so
    // that a quarter turn shows in the size too.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, quadrantColours[(y < 16 ? 0 : 2) + (x < 24 ? 0 : 1)].second);
    }
    return image;
}

char nearestQuadrantColour(QRgb pixel)
{
    const auto distance = [pixel](QRgb colour) {
        return qAbs(qRed(pixel) - qRed(colour)) + qAbs(qGreen(pixel) - qGreen(colour))
                + qAbs(qBlue(pixel) - qBlue(colour));
    };
    char nearest = '?';
    // One more than the largest possible distance of 3 * 255, so the first colour is always taken
    // and the question mark does not survive. On a tie the earlier colour stays.
    int best = 3 * 255 + 1;
    for (const auto &[name, colour] : quadrantColours) {
        if (distance(colour) < best) {
            best = distance(colour);
            nearest = name;
        }
    }
    return nearest;
}

// The JPEG with an Exif segment right after its start marker.
QByteArray jpegWithExif(const QByteArray &jpeg, const QByteArray &exif)
{
    // The length is given because the text holds zero bytes, at which a plain conversion from a C
    // string would stop.
    const QByteArray payload = QByteArray("Exif\0\0", 6) + exif;
    // The segment's length counts its own two bytes but not the marker: with the 26-byte block it
    // is 6 + 26 + 2 = 34.
    return jpeg.left(2) + "\xff\xe1" + bigEndian<quint16>(quint16(payload.size() + 2)) + payload
            + jpeg.mid(2);
}

} // namespace

void tst_ImageLoader::appliesExifOrientation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    // The colours at the upright image's top left, top right, bottom left and bottom right.
    QTest::addColumn<QByteArray>("corners");

    const QImage image = quadrants();
    const QByteArray png = encoded(image, "png");
    const QByteArray jpeg = encoded(image, "jpeg");
    const QByteArray webp = losslessWebp(image);
    // Indexed by orientation; entry 0 is a filler. Orientation 6 asks for a quarter turn
    // clockwise: the stored bottom left B moves to the top left and R to the top right, then Y and
    // G follow below, which gives BRYG.
    const char *upright[9] = {"RGBY", "RGBY", "GRYB", "YBGR", "BYRG",
                              "RBGY", "BRYG", "YGBR", "GYRB"};

    QTest::newRow("PNG without Exif") << "plain.png" << png << QByteArray(upright[1]);
    for (quint16 orientation = 1; orientation <= 8; ++orientation) {
        QTest::addRow("PNG, orientation %d", orientation)
                << "exif.png" << pngWith(png, pngChunk("eXIf", exifBlock(orientation)))
                << QByteArray(upright[orientation]);
    }
    // Read in the wrong byte order, the 6 would be 1536 and the image would stay unturned.
    QTest::newRow("PNG, little-endian Exif")
            << "little.png" << pngWith(png, pngChunk("eXIf", exifBlock(6, true)))
            << QByteArray(upright[6]);
    // A value outside 1 to 8 is ignored and the image is shown as stored, without being refused.
    QTest::newRow("PNG, orientation 9 does not exist")
            << "nine.png" << pngWith(png, pngChunk("eXIf", exifBlock(9))) << QByteArray(upright[1]);
    // 16 bytes end in the middle of the entry's count, before the orientation at byte 18, so there
    // is nothing to apply and the image must still open.
    QTest::newRow("PNG, Exif cut short")
            << "short.png" << pngWith(png, pngChunk("eXIf", exifBlock(6).left(16)))
            << QByteArray(upright[1]);
    QTest::newRow("WebP, orientation 6")
            << "exif.webp" << webpWithExif(webp, image.size(), exifBlock(6))
            << QByteArray(upright[6]);
    QTest::newRow("WebP, orientation 7 after a JPEG-style prefix")
            << "prefix.webp"
            << webpWithExif(webp, image.size(), QByteArray("Exif\0\0", 6) + exifBlock(7, true))
            << QByteArray(upright[7]);
    // The quarter turns suffice to tell, by corners and by size, that the orientation was applied,
    // and applied once.
    for (quint16 orientation = 5; orientation <= 8; ++orientation) {
        QTest::addRow("JPEG, orientation %d", orientation)
                << "exif.jpg" << jpegWithExif(jpeg, exifBlock(orientation))
                << QByteArray(upright[orientation]);
    }
    QTest::newRow("TIFF, orientation 8")
            << "exif.tiff"
            << encoded(image, "tiff",
                       [](QImageWriter &w) {
                           // Written into the file as an orientation tag. A turn by 270 degrees
                           // clockwise is what orientation 8 asks for.
                           w.setTransformation(QImageIOHandler::TransformationRotate270);
                       })
            << QByteArray(upright[8]);
}

void tst_ImageLoader::appliesExifOrientation()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, corners);

    ImageLoader::Failure failure = ImageLoader::Failure::Damaged;
    const QImage image = ImageLoader::load(writeFile(name, data), &failure).toImage();
    QCOMPARE(failure, ImageLoader::Failure::None);
    const int w = image.width();
    const int h = image.height();
    QByteArray found;
    // Samples the middle of each quadrant, far from the borders where JPEG mixes neighbouring
    // colours. For 48 x 32 the first point is (12, 8) and the last (36, 24).
    for (const QPoint &centre : {QPoint(w / 4, h / 4), QPoint(3 * w / 4, h / 4),
                                 QPoint(w / 4, 3 * h / 4), QPoint(3 * w / 4, 3 * h / 4)})
        found += nearestQuadrantColour(image.pixel(centre));
    QCOMPARE(found, corners);
    // The orientations 5 to 8 turn the image a quarter: its width and height trade places.
    const QByteArray quarterTurns[] = {"RBGY", "BRYG", "YGBR", "GYRB"};
    // Whether the image is turned is derived from the expected corners and not from the result.
    // The four texts repeat entries 5 to 8 of the table in appliesExifOrientation_data() and must
    // change along with them.
    const bool turned = std::find(std::begin(quarterTurns), std::end(quarterTurns), corners)
            != std::end(quarterTurns);
    QCOMPARE(image.size(), turned ? QSize(32, 48) : QSize(48, 32));
}

// Provides main() with the application object that QPixmap needs. The moc output is included below
// it because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(tst_ImageLoader)
#include "tst_imageloader.moc"

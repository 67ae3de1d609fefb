#include "document/imageloader.h"

#include "support/testenvironment.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QThread>
#include <QtEndian>
#include <QtTest>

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
    void refusesBadFiles_data();
    void refusesBadFiles();
    void refusesWhatIsNotARegularFile_data();
    void refusesWhatIsNotARegularFile();
    void keepsColoursOfEveryFormat_data();
    void keepsColoursOfEveryFormat();
    void keepsWhatATruncatedJpegHolds();
    void refusesSizeBombAtOnce();
    void appliesExifOrientation();

private:
    QString writeFile(const QString &name, const QByteArray &data) const;
    std::unique_ptr<TestEnvironment> environment;
};

namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return data;
}

QImage sample(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < height; y += 4)
        image.setPixel(y % width, y, qRgb(0, 0, 0));
    return image;
}

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, 0);
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &payload)
{
    const QByteArray typed = type + payload;
    const auto crc = quint32(
            crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size())));
    return bigEndian32(quint32(payload.size())) + typed + bigEndian32(crc);
}

// A small, valid PNG stream whose header claims the given size.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray header = bigEndian32(width) + bigEndian32(height);
    header += QByteArray::fromHex("0806000000"); // 8-bit RGBA, no interlace
    QByteArray rows(64 * 1024, 0);
    uLongf packedSize = compressBound(uLong(rows.size()));
    QByteArray packed(int(packedSize), 0);
    compress(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
             reinterpret_cast<const Bytef *>(rows.constData()), uLong(rows.size()));
    packed.truncate(int(packedSize));
    return QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", header)
            + pngChunk("IDAT", packed) + pngChunk("IEND", QByteArray());
}

// The JPEG with an Exif segment whose only entry is Orientation = 6 (rotate 90° clockwise).
QByteArray withExifOrientation6(const QByteArray &jpeg)
{
    QByteArray tiff = QByteArray::fromHex("4d4d002a00000008"); // big endian, IFD at 8
    tiff += QByteArray::fromHex("0001"); // one entry
    tiff += QByteArray::fromHex("0112"
                                "0003"
                                "00000001"
                                "00060000");
    tiff += QByteArray::fromHex("00000000"); // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment = QByteArray::fromHex("ffe1");
    segment += char((payload.size() + 2) >> 8);
    segment += char((payload.size() + 2) & 0xff);
    segment += payload;
    return jpeg.left(2) + segment + jpeg.mid(2); // right after SOI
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

    QTest::newRow("long screenshot: at least 256") << QSize(1080, 50000) << 256 << false;
    QTest::newRow("2000 x 100000") << QSize(2000, 100000) << 795 << false;
    QTest::newRow("empty") << QSize(0, 0) << 256 << false;
    QTest::newRow("reader cannot tell") << QSize() << 1024 << false;
    QTest::newRow("negative width") << QSize(-1, 500) << 1024 << false;
    QTest::newRow("just under the ceiling") << QSize(1024, 1024 * 1016) << 4096 << false;
    QTest::newRow("just over the ceiling") << QSize(1024, 1024 * 1016 + 1) << 4096 << true;
    QTest::newRow("60000 x 60000") << QSize(60000, 60000) << 4096 << true;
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
    ImageLoader::Failure failure = ImageLoader::Failure::Unreadable;
    const QPixmap pixmap =
            ImageLoader::load(writeFile("long.png", encoded(image, "png")), &failure);
    QCOMPARE(failure, ImageLoader::Failure::None);
    QCOMPARE(pixmap.size(), QSize(40, 300));
    QCOMPARE(pixmap.toImage().convertToFormat(QImage::Format_RGB32), image);
    QCOMPARE(QImageReader::allocationLimit(), 256);
}

void tst_ImageLoader::refusesBadFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");

    const QByteArray png = encoded(sample(200, 300), "png");
    const QByteArray jpeg = encoded(sample(200, 300), "jpeg");
    QTest::newRow("damaged PNG") << "damaged.png" << png.left(png.size() / 2);
    QTest::newRow("JPEG cut in its header") << "header.jpg" << jpeg.left(40);
    QTest::newRow("PDF in capitals") << "long.PDF" << png;
    QTest::newRow("not an image") << "notes.png" << QByteArray("just some text\n");
    QTest::newRow("empty file") << "empty.jpg" << QByteArray();
}

void tst_ImageLoader::refusesBadFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    ImageLoader::Failure failure = ImageLoader::Failure::None;
    QVERIFY(ImageLoader::load(writeFile(name, data), &failure).isNull());
    QCOMPARE(failure, ImageLoader::Failure::Unreadable);
}

void tst_ImageLoader::refusesWhatIsNotARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<ImageLoader::Failure>("reason");

    QTest::newRow("FIFO") << "fifo" << ImageLoader::Failure::NotRegularFile;
    QTest::newRow("folder") << "folder" << ImageLoader::Failure::NotRegularFile;
    QTest::newRow("socket") << "socket" << ImageLoader::Failure::NotRegularFile;
    QTest::newRow("device") << "device" << ImageLoader::Failure::NotRegularFile;
    QTest::newRow("missing file") << "missing" << ImageLoader::Failure::Unreadable;
}

void tst_ImageLoader::refusesWhatIsNotARegularFile()
{
    QFETCH(QString, kind);
    QFETCH(ImageLoader::Failure, reason);

    QString path = environment->dir() + QStringLiteral("/not-a-file-") + kind + ".png";
    int socketHandle = -1;
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("socket")) {
        socketHandle = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
        QCOMPARE(bind(socketHandle, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    } else if (kind == QLatin1String("device")) {
        path = QStringLiteral("/dev/null");
    }

    // Reading a FIFO that nobody writes to would block this test for good, so it runs in
    // a thread of its own and the test gives up on it after a while.
    ImageLoader::Failure failure = ImageLoader::Failure::None;
    std::unique_ptr<QThread> loading(QThread::create([&] { ImageLoader::load(path, &failure); }));
    loading->start();
    const bool finished = loading->wait(5000);
    if (!finished) {
        // Opening the FIFO for writing releases the reader, which then sees an empty file.
        QFile writer(path);
        writer.open(QIODevice::WriteOnly);
        writer.close();
        if (!loading->wait(5000)) {
            loading->terminate();
            loading->wait();
        }
    }
    if (socketHandle >= 0)
        close(socketHandle);
    QVERIFY2(finished, "the path must be refused at once, without opening it");
    QCOMPARE(failure, reason);
}

void tst_ImageLoader::keepsColoursOfEveryFormat_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QByteArray>("fileFormat");

    // Few colours, so that a palette holds them exactly; the lines are what a palette
    // copy would turn into its indices.
    QImage rgb(64, 48, QImage::Format_RGB32);
    rgb.fill(qRgb(236, 240, 244));
    for (int y = 4; y < rgb.height(); y += 6) {
        for (int x = 3; x < 60; ++x)
            rgb.setPixel(x, y, x % 3 ? qRgb(40, 60, 90) : qRgb(200, 30, 30));
    }
    QImage transparent = rgb.convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < transparent.width(); ++x)
        transparent.setPixel(x, 0, qRgba(0, 0, 0, 0));

    QTest::newRow("palette") << rgb.convertToFormat(QImage::Format_Indexed8) << QByteArray("png");
    QTest::newRow("palette with a transparent entry")
            << transparent.convertToFormat(QImage::Format_Indexed8) << QByteArray("png");
    QTest::newRow("grey") << rgb.convertToFormat(QImage::Format_Grayscale8) << QByteArray("png");
    QTest::newRow("16-bit grey") << rgb.convertToFormat(QImage::Format_Grayscale16)
                                 << QByteArray("png");
    QTest::newRow("1-bit") << rgb.convertToFormat(QImage::Format_Mono) << QByteArray("png");
    QTest::newRow("16-bit RGBA") << transparent.convertToFormat(QImage::Format_RGBA64)
                                 << QByteArray("png");
    QTest::newRow("8-bit BMP") << rgb.convertToFormat(QImage::Format_Indexed8) << QByteArray("bmp");
}

void tst_ImageLoader::keepsColoursOfEveryFormat()
{
    QFETCH(QImage, image);
    QFETCH(QByteArray, fileFormat);

    const QString path = writeFile(QStringLiteral("colours.") + QString::fromLatin1(fileFormat),
                                   encoded(image, fileFormat.constData()));
    const QImage decoded(path);
    QVERIFY(!decoded.isNull());
    const QPixmap pixmap = ImageLoader::load(path);

    // A band copied out of the pixmap, as page drawing copies it, holds the image's colours.
    const QRect band(0, 10, 64, 20);
    QCOMPARE(pixmap.copy(band).toImage().convertToFormat(QImage::Format_ARGB32),
             decoded.copy(band).convertToFormat(QImage::Format_ARGB32));
    const QImage::Format format = pixmap.toImage().format();
    QVERIFY2(format == QImage::Format_RGB32 || format == QImage::Format_ARGB32,
             "the program sees true colour only");
}

void tst_ImageLoader::keepsWhatATruncatedJpegHolds()
{
    // Qt's JPEG decoder keeps the rows that arrived and fills in the rest, as viewers do.
    const QByteArray jpeg = encoded(sample(200, 300), "jpeg");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Corrupt JPEG data"));
    const QPixmap pixmap =
            ImageLoader::load(writeFile("truncated.jpg", jpeg.left(jpeg.size() / 3)));
    QCOMPARE(pixmap.size(), QSize(200, 300));
}

void tst_ImageLoader::refusesSizeBombAtOnce()
{
    const QString path = writeFile("bomb.png", pngClaiming(60000, 60000));
    QCOMPARE(QImageReader(path).size(), QSize(60000, 60000));
    QElapsedTimer timer;
    timer.start();
    ImageLoader::Failure failure = ImageLoader::Failure::None;
    QVERIFY(ImageLoader::load(path, &failure).isNull());
    QCOMPARE(failure, ImageLoader::Failure::TooLarge);
    // Decoding the claim would take a minute and gigabytes; refusing it takes nothing.
    QVERIFY2(timer.elapsed() < 5000, "the claimed size must be refused before decoding");
}

void tst_ImageLoader::appliesExifOrientation()
{
    const QByteArray jpeg = withExifOrientation6(encoded(sample(40, 300), "jpeg"));
    QCOMPARE(QImageReader(writeFile("probe.jpg", jpeg)).transformation(),
             QImageIOHandler::TransformationRotate90);
    const QPixmap pixmap = ImageLoader::load(writeFile("rotated.jpg", jpeg));
    QCOMPARE(pixmap.size(), QSize(300, 40));
}

QTEST_MAIN(tst_ImageLoader)
#include "tst_imageloader.moc"

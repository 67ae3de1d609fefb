/*
 * Builds a set of test images once, runs the program on a fresh copy of them for each row, and
 * checks the exit status, the printed text, the PDFs and what else is left on disk. initTestCase()
 * fills imagesDir, which stays the untouched reference; init() then gives the row its copy in
 * rowDir. run() starts the program through start() and waits for it, while the interruption test
 * calls start() itself because it has to act during the export. The expected page counts rest on
 * the image sizes chosen in initTestCase(), so a size changed there changes rows throughout the
 * tests.
 */
#include "app/buildconfig.h"
#include "app/programsandbox.h"
#include "output/popplerpdf.h"
#include "support/chatimage.h"
#include "support/filecontents.h"
#include "support/smallfilesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocalServer>
#include <QPainter>
#include <QProcess>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <numeric>

namespace {

// Begins and ends as a PDF does but has no pages, so finding exactly these bytes after a run shows
// that the export left the file alone, and finding two pages shows that it was replaced.
const QByteArray earlierPdf = "%PDF-1.4 the user's earlier export\n%%EOF\n";

} // namespace

// The real program's export mode, run the way a script runs it: no display, no
// QT_QPA_PLATFORM, a home of its own, and the PDFs read back with poppler.
class tst_BatchExporter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void commandLines_data();
    void commandLines();
    void marginsPlaceTheImage_data();
    void marginsPlaceTheImage();
    void defaultsComeFromUserIniAndStayThere();
    void noSnapKeepsNominalBreaks();
    void paperFromOptionOrUserIni();
    void smartBreaksFallInDarkGaps_data();
    void smartBreaksFallInDarkGaps();
    void trimCutsBorders();
    void joinWithAPipeIsRefusedAtOnce();
    void joinedPdfHoldsTheRows_data();
    void joinedPdfHoldsTheRows();
    void pdfNamesImageAndProgram_data();
    void pdfNamesImageAndProgram();
    void pageNumbersOnEverySheet_data();
    void pageNumbersOnEverySheet();
    void fourUpSheetsShareOneScale();
    void outputTargets_data();
    void outputTargets();
    void interruptedExportKeepsEarlierPdf_data();
    void interruptedExportKeepsEarlierPdf();

private:
    // The status stays -1 and the output empty when the program does not start, crashes or
    // overruns the time limit. A normal exit gives 0 to 255, so -1 matches no status a row
    // expects.
    struct Run
    {
        int status = -1;
        QString output;
    };
    /**
     * Runs the program in the row's folder; \a fileSizeLimit > 0 caps every file it writes,
     * as ulimit -f does.
     */
    Run run(const QStringList &arguments, qint64 fileSizeLimit = 0) const;
    /** Starts the program in the row's folder as run() does, without waiting for it. */
    void start(QProcess &process, const QStringList &arguments, qint64 fileSizeLimit = 0) const;
    /** "name:pages" for every file in the row's out folder, by name. */
    QStringList pdfsWritten() const;
    // An absolute path, for the test's own look at a file. The program is mostly given paths
    // relative to its working folder, such as out/long.pdf, so that its messages can be compared
    // with fixed texts.
    QString out(const QString &name) const { return rowDir + QStringLiteral("/out/") + name; }
    /** Horizontal resolution of the first page image: higher when it is drawn smaller. */
    static int firstImagePpi(const QString &pdf);
    // With one image on each page, as in a plain export, the running sum of these heights gives
    // the rows at which the long image was cut: 1000, 1000, 500 means breaks at rows 1000 and
    // 2000.
    static QList<int> imageHeights(const QString &pdf);
    static QImage textImage(int width, int height, int border);
    void writeUserIni(const QByteArray &contents) const;

    ProgramSandbox sandbox;
    // The reference copy: the program is never run on these files, so a row can compare its own
    // images with them afterwards.
    QString imagesDir;
    // Absolute, set anew by init() for every row; the program's working folder and the base of
    // out().
    QString rowDir;
};

// A failed check in here makes Qt Test skip all the test functions, so none of them runs on half a
// set of images.
void tst_BatchExporter::initTestCase()
{
    QVERIFY(sandbox.install(QStringLiteral(PAGIVO_BINARY)));
    // A session folder is expected to be open to its owner alone, and Qt warns on stderr when it
    // looks up one that is not. Such a line would end up in the output that the rows compare.
    QVERIFY(QDir().mkpath(sandbox.filePath(QStringLiteral("runtime"))));
    QFile(sandbox.filePath(QStringLiteral("runtime")))
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // 700 px wide pages are 1000 rows tall.
    imagesDir = sandbox.filePath(QStringLiteral("images"));
    QVERIFY(QDir().mkpath(imagesDir));
    const auto save = [this](const QImage &image, const QString &name) {
        return image.save(imagesDir + QLatin1Char('/') + name);
    };
    // 8500 rows make eight pages of 1000 and a ninth of 500; the 1500 rows of short.png make two
    // pages.
    QVERIFY(save(textImage(700, 8500, 0), QStringLiteral("long.png")));
    QVERIFY(save(textImage(700, 1500, 0), QStringLiteral("short.png")));
    // Page height grows with the width: at 1400 px a page takes 2000 rows, so 3000 rows make two
    // pages.
    QVERIFY(save(textImage(1400, 3000, 0), QStringLiteral("wide.jpg")));
    QVERIFY(save(textImage(700, 1500, 0), QStringLiteral("a.png")));
    QVERIFY(save(textImage(700, 3500, 0), QStringLiteral("a.jpg")));
    QVERIFY(save(textImage(10, 5000, 0), QStringLiteral("tiny.png")));
    // The border of 50 px on each side leaves content 700 px wide, the width that trimming must
    // arrive at.
    QVERIFY(save(textImage(800, 5000, 50), QStringLiteral("bordered.png")));
    const QImage chat = makeChatImage(700, 12000);
    QVERIFY(save(chat, QStringLiteral("chat.png")));
    // Four screens of 1400 rows scrolled by half a screen: 3500 rows of chat in all.
    for (int screen = 0; screen < 4; ++screen)
        QVERIFY(save(chat.copy(0, 700 * screen, 700, 1400),
                     QStringLiteral("shot-%1.png").arg(screen + 1)));
    // Inverting turns the white gaps black and the ink (47, 79, 111) into the light (208, 176,
    // 144), so here the lightest rows are the ones with text.
    QImage dark = textImage(700, 8500, 0);
    dark.invertPixels();
    QVERIFY(save(dark, QStringLiteral("dark.png")));
    // A folder whose name ends like an image's, so its name alone does not give it away.
    QVERIFY(QDir().mkpath(imagesDir + QStringLiteral("/folder.png")));
    // A GIF whose header claims 60000 x 60000 pixels, 14 GB decoded, in 29 bytes.
    QFile bomb(imagesDir + QStringLiteral("/bomb.gif"));
    QVERIFY(bomb.open(QIODevice::WriteOnly));
    bomb.write(QByteArray::fromHex("47494638396160ea60ea0000002c0000000060ea60ea0002024401003b"));
    bomb.close();
    // The first half of a real PNG: its header is whole and still tells the size, but the pixel
    // data breaks off.
    QFile png(imagesDir + QStringLiteral("/short.png"));
    QFile damaged(imagesDir + QStringLiteral("/damaged.png"));
    QVERIFY(png.open(QIODevice::ReadOnly) && damaged.open(QIODevice::WriteOnly));
    damaged.write(png.read(png.size() / 2));
}

// Qt Test calls this before every data row, not just once for each test function, so no row sees
// what another one wrote to its folder.
void tst_BatchExporter::init()
{
    // Every row works in a folder of its own holding the images and an empty out folder.
    rowDir = sandbox.makeRowFolder(imagesDir);
    QVERIFY(!rowDir.isEmpty());
    // The program's copy is shared by all rows, and so is the user.ini beside it: one left behind
    // would change the next row's defaults. There is often none to remove, hence the unchecked
    // result.
    QFile::remove(sandbox.filePath(QStringLiteral("bin/user.ini")));
}

// Draws bars 12 rows high that start every 30 rows from border + 40, which leaves gaps of 18 rows
// between them. Tests calculate with this grid: without a border, row 1000 is the first row of a
// bar, because 1000 - 40 = 960 is a multiple of 30.
QImage tst_BatchExporter::textImage(int width, int height, int border)
{
    // Dark text-like lines on white; a frame marks the content when there is a border.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QColor ink(47, 79, 111);
    // The bar's length varies with y from 260 to 579 px, so that neighbouring lines differ, and is
    // capped to stay 20 px inside the content on both sides.
    for (int y = border + 40; y < height - border - 40; y += 30)
        painter.fillRect(border + 20, y, std::min(260 + (y * 7) % 320, width - 2 * border - 40), 12,
                         ink);
    if (border > 0) {
        painter.setPen(ink);
        // A one-pixel pen covers one pixel more than the rectangle's width, hence the - 1: for 800
        // px and a border of 50 the frame covers columns 50 to 749, exactly 700.
        painter.drawRect(border, border, width - 2 * border - 1, height - 2 * border - 1);
    }
    return image;
}

// Everything is set on the process before it starts, as the settings have no effect on one already
// running. The caller owns the process and must keep it alive until the program has ended, because
// destroying a QProcess kills what it runs.
void tst_BatchExporter::start(QProcess &process, const QStringList &arguments,
                              qint64 fileSizeLimit) const
{
    QProcessEnvironment environment = sandbox.environment();
    // The sandbox's environment drops the session folder of the user running the tests; the
    // program gets this private one in its place.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                       sandbox.filePath(QStringLiteral("runtime")));

    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(rowDir);
    // Errors and normal messages arrive as one text, so a row expecting no output also proves that
    // nothing went to stderr.
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (fileSizeLimit > 0) {
        // The limit a shell sets, with the signal it sends left at its default: unless the
        // program guards against it, it ends the program at the first write past the limit.
        process.setChildProcessModifier([fileSizeLimit] {
            // This runs in the child between fork and exec. An ignored signal stays ignored across
            // exec, so without this line the program could inherit that from whatever started the
            // tests.
            std::signal(SIGXFSZ, SIG_DFL);
            // Soft and hard limit are equal, so a program without privileges cannot raise its
            // limit again. The test's own process is not limited.
            const rlimit limit {rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
    process.start(sandbox.program(), arguments);
}

// Runs the program to its end and returns its status and merged output. The two minutes are a
// bound for a program that hangs; the process object then kills it on leaving this function.
tst_BatchExporter::Run tst_BatchExporter::run(const QStringList &arguments,
                                              qint64 fileSizeLimit) const
{
    QProcess process;
    start(process, arguments, fileSizeLimit);
    Run result;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.status = process.exitCode();
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

QStringList tst_BatchExporter::pdfsWritten() const
{
    return ProgramSandbox::pdfsIn(rowDir + QStringLiteral("/out"));
}

// Gives the horizontal resolution of the first image that pdfimages lists, or -1 when it lists
// none or cannot be run.
int tst_BatchExporter::firstImagePpi(const QString &pdf)
{
    // pdfimages -list: "page num type width height color comp bpc enc interp object ID
    // x-ppi y-ppi size ratio" after two header lines.
    QProcess process;
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    process.waitForFinished();
    const QStringList lines = QString::fromLocal8Bit(process.readAllStandardOutput())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Two header lines and at least one image are needed; blank lines have been dropped already.
    if (lines.size() < 3)
        return -1;
    // simplified() shrinks the column padding to single spaces, after which x-ppi is field 12,
    // counted from 0. A line with fewer fields gives an empty text and so 0.
    return lines.at(2).simplified().split(QLatin1Char(' ')).value(12).toInt();
}

QList<int> tst_BatchExporter::imageHeights(const QString &pdf)
{
    QList<int> heights;
    for (const QSize &size : PopplerPdf(pdf).imageSizes())
        heights << size.height();
    return heights;
}

// Has to be called from the test's body: init() deletes the file before each row. The file is
// closed on return, so the program started next reads all of it.
void tst_BatchExporter::writeUserIni(const QByteArray &contents) const
{
    QFile file(sandbox.filePath(QStringLiteral("bin/user.ini")));
    // A failed QVERIFY would leave just this helper, and the test would go on with the wrong
    // settings; qFatal() ends the whole test program.
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        qFatal("cannot write user.ini");
}

// Paths are relative to the row's folder. In these rows status 0 means that everything asked for
// was done, 1 that something could not be done, and 2 that the command line was refused with
// nothing written. The PDFs are listed in name order, since the folder is read that way.
void tst_BatchExporter::commandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("written");
    // Must appear in the program's output; an empty text means it prints nothing at all.
    QTest::addColumn<QString>("message");

    const QString o = QStringLiteral("-o");
    QTest::newRow("one image to a file")
            << QStringList {o, "out/long.pdf", "long.png"} << 0 << QStringList {"long.pdf:9"}
            << "long.png -> out/long.pdf: 9 pages\n";
    QTest::newRow("one image to a folder")
            << QStringList {"--output", "out", "long.png"} << 0 << QStringList {"long.pdf:9"}
            << "long.png -> out/long.pdf: 9 pages\n";
    // The message joins two lines of output, so it also fixes the order of the images and that
    // nothing is printed between them.
    QTest::newRow("three images to a folder")
            << QStringList {o, "out", "long.png", "short.png", "wide.jpg"} << 0
            << QStringList {"long.pdf:9", "short.pdf:2", "wide.pdf:2"}
            << "short.png -> out/short.pdf: 2 pages\nwide.jpg -> out/wide.pdf: 2 pages\n";
    // Nine pages, four to a sheet, fill two sheets and put the last page on a third.
    QTest::newRow("four-up") << QStringList {"--four-up", o, "out", "long.png"} << 0
                             << QStringList {"long.pdf:3"} << "long.png -> out/long.pdf: 3 pages";
    const QStringList shots = {"shot-1.png", "shot-2.png", "shot-3.png", "shot-4.png"};
    // Each shot repeats the last 700 rows of the one before: 4 x 1400 = 5600 rows less 3 x 700 =
    // 2100 leave 3500, which take four pages. With the overlaps kept, 5600 rows take six.
    QTest::newRow("joined")
            << QStringList {o, "out/chat.pdf", "--join"} + shots << 0 << QStringList {"chat.pdf:4"}
            << "shot-1.png, shot-2.png, shot-3.png, shot-4.png -> out/chat.pdf: 4 pages; removed 3 "
               "repeated parts, 2100 rows\n";
    QTest::newRow("joined, overlaps kept")
            << QStringList {"--keep-overlaps", o, "out/chat.pdf", "--join"} + shots << 0
            << QStringList {"chat.pdf:6"} << "-> out/chat.pdf: 6 pages; stacked whole\n";
    // The end of shot-2 (chat rows 1400 to 2099) does not match the start of shot-1 (rows 0 to
    // 699), so nothing is removed and 2800 rows take three pages. The PDF is named after the first
    // image given, not the first by name.
    QTest::newRow("joined into a folder, in the order given")
            << QStringList {o, "out", "--join", "shot-2.png", "shot-1.png"} << 0
            << QStringList {"shot-2.pdf:3"}
            << "shot-2.png, shot-1.png -> out/shot-2.pdf: 3 pages; no repeated parts found";
    // One unreadable image stops the whole join, whereas separate exports go on with the next
    // image, as the row "damaged among good" expects.
    QTest::newRow("joined with a damaged image")
            << QStringList {o, "out/chat.pdf", "--join", "shot-1.png", "damaged.png", "shot-2.png"}
            << 1 << QStringList()
            << "damaged.png: damaged image, its data is incomplete or broken; nothing written\n";
    QTest::newRow("joined with a folder")
            << QStringList {o, "out/chat.pdf", "--join", "shot-1.png", "folder.png"} << 1
            << QStringList() << "folder.png: not a regular file; nothing written\n";
    // The output names the second input, so the check has to cover every image of the join and not
    // just the first.
    QTest::newRow("joined into one of its images")
            << QStringList {o, "shot-2.png", "--join", "shot-1.png", "shot-2.png"} << 1
            << QStringList() << "not written, that is the image itself";
    // The empty message demands that the program print nothing at all.
    QTest::newRow("quiet") << QStringList {"-q", o, "out", "long.png"} << 0
                           << QStringList {"long.pdf:9"} << QString();
    // Qt's own option comes first and must not be taken for an image or an unknown option.
    QTest::newRow("platform named") << QStringList {"-platform", "offscreen", o, "out", "short.png"}
                                    << 0 << QStringList {"short.pdf:2"} << "2 pages";
    // The failure in the middle neither stops short.png nor undoes long.pdf, but it still decides
    // the exit status.
    QTest::newRow("damaged among good")
            << QStringList {o, "out", "long.png", "damaged.png", "short.png"} << 1
            << QStringList {"long.pdf:9", "short.pdf:2"}
            << "damaged.png: damaged image, its data is incomplete or broken\n";
    QTest::newRow("quiet still reports failures")
            << QStringList {"-q", o, "out", "damaged.png", "short.png"} << 1
            << QStringList {"short.pdf:2"} << "damaged.png: damaged image";
    QTest::newRow("image too small") << QStringList {o, "out", "tiny.png"} << 1 << QStringList()
                                     << "tiny.png: image too small";
    QTest::newRow("missing image") << QStringList {o, "out", "gone.png"} << 1 << QStringList()
                                   << "gone.png: no such file\n";
    QTest::newRow("folder") << QStringList {o, "out", "folder.png"} << 1 << QStringList()
                            << "folder.png: not a regular file\n";
    QTest::newRow("size bomb") << QStringList {o, "out", "bomb.gif", "short.png"} << 1
                               << QStringList {"short.pdf:2"} << "bomb.gif: image too large\n";
    // a.png has two pages and a.jpg four: the PDF keeps the first one's two.
    QTest::newRow("same PDF twice")
            << QStringList {o, "out", "a.png", "a.jpg"} << 1 << QStringList {"a.pdf:2"}
            << "a.jpg -> out/a.pdf: not written, an earlier image of this run already wrote that PDF";
    // The same file is spelled in two ways, so comparing the two paths as texts would not catch
    // it.
    QTest::newRow("output is the image")
            << QStringList {o, "./short.png", "short.png"} << 1 << QStringList()
            << "short.png -> ./short.png: not written, that is the image itself";
    QTest::newRow("missing output folder")
            << QStringList {o, "missing", "long.png", "short.png"} << 2 << QStringList()
            << "pagivo: output folder missing does not exist\n";
    // For a PDF path it is the parent folder that must exist, and the message names that folder
    // rather than the whole path.
    QTest::newRow("missing folder of the output file")
            << QStringList {o, "missing/long.pdf", "long.png"} << 2 << QStringList()
            << "output folder missing does not exist";
    // With more than one image the output has to be a folder, so even a name ending in .pdf is
    // looked up as one.
    QTest::newRow("two inputs, file output")
            << QStringList {o, "out/both.pdf", "long.png", "short.png"} << 2 << QStringList()
            << "output folder out/both.pdf does not exist";
    QTest::newRow("margin off the grid") << QStringList {"--margin", "7", o, "out", "long.png"} << 2
                                         << QStringList() << "steps of 5, not '7'";
    // 35 is a multiple of 5, so the upper bound alone can refuse it; 30 is accepted elsewhere in
    // these tests.
    QTest::newRow("margin too large") << QStringList {"--margin", "35", o, "out", "long.png"} << 2
                                      << QStringList() << "not '35'";
    QTest::newRow("unknown option") << QStringList {"--bogus", o, "out", "long.png"} << 2
                                    << QStringList() << "Unknown option 'bogus'";
    QTest::newRow("smart breaks without snapping")
            << QStringList {"--smart-breaks", "--no-snap", o, "out", "long.png"} << 2
            << QStringList() << "--no-snap and --smart-breaks exclude each other";
    QTest::newRow("smart breaks without output")
            << QStringList {"--smart-breaks", "long.png"} << 2 << QStringList()
            << "--smart-breaks applies only with -o";
    QTest::newRow("export option without output")
            << QStringList {"--four-up", "long.png"} << 2 << QStringList()
            << "--four-up applies only with -o";
    // The word out is taken as the value of -o, which leaves no image on the command line.
    QTest::newRow("output without images")
            << QStringList {o, "out"} << 2 << QStringList() << "needs at least one image";
    // Without -o the program wants to open its window. The command line itself is valid, hence
    // status 1 and not 2.
    QTest::newRow("window without a display")
            << QStringList {"long.png"} << 1 << QStringList()
            << "pagivo: no display to show the window on; to write PDFs without one, use\n"
               "  pagivo -o PATH FILE...\n";
    QTest::newRow("help") << QStringList {"--help"} << 0 << QStringList()
                          << "pagivo -o PATH [OPTIONS] FILE...  write PDFs and exit";
    // Of the two languages asked for, the message must name just the one that is missing, and the
    // export must stop before it leaves a PDF without the text layer.
    QTest::newRow("text layer without its language")
            << QStringList {"--ocr", "--ocr-lang", "eng+xyz", o, "out/long.pdf", "long.png"} << 1
            << QStringList()
            << "long.png -> out/long.pdf: not written, the text layer's language data for xyz is "
               "not installed (Debian package tesseract-ocr-xyz)\n";
    QTest::newRow("text layer without an export")
            << QStringList {"--ocr", "long.png"} << 2 << QStringList()
            << "--ocr applies only with -o, --output";
    // The number is written out here, unlike in the Creator check, which takes appVersion, so it
    // has to be changed by hand along with the version.
    QTest::newRow("version") << QStringList {"--version"} << 0 << QStringList() << "pagivo 2.7.1\n";
}

// Checks the status first, then the PDFs with their page counts, the text and the row's folder, so
// that an export cannot pass on its message alone.
void tst_BatchExporter::commandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, written);
    QFETCH(QString, message);

    const Run result = run(arguments);

    QCOMPARE(result.status, status);
    QCOMPARE(pdfsWritten(), written);
    // An empty text is contained in any output, so a row that expects silence needs an exact
    // comparison.
    if (message.isEmpty())
        QCOMPARE(result.output, QString());
    else
        QVERIFY2(result.output.contains(message), qPrintable(result.output));
    // The images as they were, and nothing but the out folder beside them: no stray PDF,
    // no temporary file.
    const QStringList images = QDir(imagesDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString &image : images)
        QCOMPARE(contentsOf(rowDir + QLatin1Char('/') + image),
                 contentsOf(imagesDir + QLatin1Char('/') + image));
    // The one entry more than the images is the out folder. Hidden names are counted too, so a
    // temporary file starting with a dot would fail the row.
    QCOMPARE(QDir(rowDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
             images.size() + 1);
}

// The pipe is named like an image, so the program has to look at the kind of file before it opens
// it. If it did open the pipe, run() would give up after two minutes with status -1.
void tst_BatchExporter::joinWithAPipeIsRefusedAtOnce()
{
    // Nobody writes to the pipe: opening it would wait for ever.
    QCOMPARE(::mkfifo(QFile::encodeName(rowDir + QStringLiteral("/pipe.png")).constData(), 0666),
             0);
    const Run result = run({"-o", "out/chat.pdf", "--join", "shot-1.png", "pipe.png"});
    QCOMPARE(result.status, 1);
    QCOMPARE(result.output, QStringLiteral("pipe.png: not a regular file; nothing written\n"));
    QCOMPARE(pdfsWritten(), QStringList());
}

// Four shots of 1400 rows are 5600; without the three repeats of 700 rows they are 3500.
void tst_BatchExporter::joinedPdfHoldsTheRows_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("rows");
    QTest::newRow("repeats removed") << QStringList() << 3500;
    QTest::newRow("overlaps kept") << QStringList {"--keep-overlaps"} << 5600;
}

void tst_BatchExporter::joinedPdfHoldsTheRows()
{
    QFETCH(QStringList, options);
    QFETCH(int, rows);
    const Run result = run(options
                           + QStringList {"-o", "out/chat.pdf", "--no-snap", "--join", "shot-1.png",
                                          "shot-2.png", "shot-3.png", "shot-4.png"});
    QCOMPARE(result.status, 0);
    // The pages' images together: every row of the join once.
    const QList<int> heights = imageHeights(out(QStringLiteral("chat.pdf")));
    // The sum does not depend on where the breaks fall, but a row lost or drawn twice at a break
    // would change it.
    QCOMPARE(std::accumulate(heights.begin(), heights.end(), 0), rows);
    QCOMPARE(PopplerPdf(out(QStringLiteral("chat.pdf"))).information(QStringLiteral("Title")),
             QStringLiteral("shot-1"));
}

void tst_BatchExporter::marginsPlaceTheImage_data()
{
    // The sheet keeps its size, so the page drawn in it shrinks as the margin grows: the
    // page area is 1.2, 1.0 and 0.6 image widths wide for 0, 10 and 30 %. Poppler rounds
    // the resolution to whole pixels per inch, hence the tolerance of 3 %.
    QTest::addColumn<QStringList>("margin");
    // The ratio of the two resolutions is the inverse ratio of the drawn widths: 1.2 / 1.0 = 1.2
    // for the default margin and 1.2 / 0.6 = 2.0 for 30 %.
    QTest::addColumn<double>("scaleAgainstNoMargin");

    QTest::newRow("default 10 %") << QStringList() << 1.2;
    QTest::newRow("30 %") << QStringList {"--margin", "30"} << 2.0;
}

// Exports the same image twice within the row, so the result is a ratio and does not depend on the
// paper's absolute size.
void tst_BatchExporter::marginsPlaceTheImage()
{
    QFETCH(QStringList, margin);
    QFETCH(double, scaleAgainstNoMargin);

    QCOMPARE(run({"--margin", "0", "-o", "out/none.pdf", "short.png"}).status, 0);
    QCOMPARE(run(margin + QStringList {"-o", "out/margin.pdf", "short.png"}).status, 0);

    const double none = firstImagePpi(out(QStringLiteral("none.pdf")));
    const double chosen = firstImagePpi(out(QStringLiteral("margin.pdf")));
    // Catches the -1 or 0 of a failed reading before it is used as a divisor.
    QVERIFY(none > 0);
    QVERIFY2(qAbs(chosen / none - scaleAgainstNoMargin) < 0.03,
             qPrintable(QStringLiteral("%1 ppi against %2").arg(chosen).arg(none)));
}

// Settings in user.ini must act as defaults, yield to an option and come out of both runs byte for
// byte unchanged. The stored image folder does not exist, which must not disturb an export.
void tst_BatchExporter::defaultsComeFromUserIniAndStayThere()
{
    const QByteArray stored = "[config]\nmarginsc=30\nautopage=FALSE\nimagedir=/nowhere\n";
    writeUserIni(stored);

    QCOMPARE(run({"-o", "out/stored.pdf", "long.png"}).status, 0);
    // The option overrides the stored 30 for this run, and the comparison of user.ini below shows
    // that the 0 was not saved.
    QCOMPARE(run({"--margin", "0", "-o", "out/none.pdf", "long.png"}).status, 0);

    // autopage=FALSE: every break stays at its nominal row.
    QCOMPARE(imageHeights(out(QStringLiteral("stored.pdf"))),
             (QList<int> {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 500}));
    const double stored30 = firstImagePpi(out(QStringLiteral("stored.pdf")));
    const double none = firstImagePpi(out(QStringLiteral("none.pdf")));
    // Stored margin against none: 1.2 / 0.6 image widths gives 2.0.
    QVERIFY2(qAbs(stored30 / none - 2.0) < 0.03, qPrintable(QString::number(stored30 / none)));

    QCOMPARE(contentsOf(sandbox.filePath(QStringLiteral("bin/user.ini"))), stored);
    // No window state, no update settings: the home holds nothing the program wrote.
    const QDir home(sandbox.filePath(QStringLiteral("home")));
    // Nobody creates the home beforehand, so its absence is the normal case. All rows share it, so
    // something written during an earlier row would show up here as well.
    QVERIFY2(!home.exists() || home.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty(),
             qPrintable(home.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ')));
}

// Cuts one image with and without snapping; the default run is there to prove that the option
// makes a difference.
void tst_BatchExporter::noSnapKeepsNominalBreaks()
{
    QCOMPARE(run({"-o", "out/snapped.pdf", "long.png"}).status, 0);
    QCOMPARE(run({"--no-snap", "-o", "out/nominal.pdf", "long.png"}).status, 0);

    QCOMPARE(imageHeights(out(QStringLiteral("nominal.pdf"))),
             (QList<int> {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 500}));
    // Row 1000 starts a line of text, so snapping moves at least that break.
    QVERIFY(imageHeights(out(QStringLiteral("snapped.pdf"))).first() != 1000);
}

// Three sources compete: the environment says A4, user.ini says legal and the option says Letter.
// The stored size must win over the environment, and the option over both; its capitals show that
// the case of the name does not matter.
void tst_BatchExporter::paperFromOptionOrUserIni()
{
    writeUserIni("[config]\npapersize=legal\n");
    QCOMPARE(run({"--no-snap", "-o", "out/stored.pdf", "long.png"}).status, 0);
    QCOMPARE(run({"--no-snap", "--paper", "LETTER", "-o", "out/letter.pdf", "long.png"}).status, 0);

    // Legal pages are 1164 rows for a 700 px image, Letter pages 915.
    QCOMPARE(PopplerPdf(out(QStringLiteral("stored.pdf"))).pageSize(), QSizeF(612, 1008));
    QCOMPARE(imageHeights(out(QStringLiteral("stored.pdf"))).first(), 1164);
    // Page sizes are in points, 72 to the inch: Letter is 8.5 x 11 inches, so 612 x 792, and Legal
    // at 14 inches is 1008 high.
    QCOMPARE(PopplerPdf(out(QStringLiteral("letter.pdf"))).pageSize(), QSizeF(612, 792));
    QCOMPARE(imageHeights(out(QStringLiteral("letter.pdf"))).first(), 915);
    QCOMPARE(contentsOf(sandbox.filePath(QStringLiteral("bin/user.ini"))),
             QByteArray("[config]\npapersize=legal\n"));
}

// The first row must fail to hit the gaps. It proves that the image tells the two rules apart,
// without which the other two rows would show nothing.
void tst_BatchExporter::smartBreaksFallInDarkGaps_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("userIni");
    QTest::addColumn<bool>("inGaps");

    // On a dark screenshot the light rows are the text itself.
    QTest::newRow("light-row rule") << QStringList() << QByteArray() << false;
    QTest::newRow("option") << QStringList {"--smart-breaks"} << QByteArray() << true;
    QTest::newRow("user.ini") << QStringList() << QByteArray("[config]\nsmartbreaks=true\n")
                              << true;
}

void tst_BatchExporter::smartBreaksFallInDarkGaps()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, userIni);
    QFETCH(bool, inGaps);
    if (!userIni.isEmpty())
        writeUserIni(userIni);

    QCOMPARE(run(options + QStringList {"-o", "out/dark.pdf", "dark.png"}).status, 0);

    // The text lines are rows 40 + 30 k to 51 + 30 k; every other row is a gap.
    bool allInGaps = true;
    // Row at which the next page starts, as the sum of the page heights so far.
    int top = 0;
    const QList<int> heights = imageHeights(out(QStringLiteral("dark.pdf")));
    QCOMPARE(heights.size(), 9);
    // The last page ends with the image and not at a break, so its height is left out: nine pages
    // have eight breaks.
    for (int height : heights.mid(0, heights.size() - 1)) {
        // A break at 1000 gives 960 % 30 = 0, which is inside a text line; one at 1012 gives 972 %
        // 30 = 12, the first row of a gap.
        top += height;
        allInGaps = allInGaps && (top < 40 || (top - 40) % 30 >= 12);
    }
    QCOMPARE(allInGaps, inGaps);
}

// The width shows whether trimming took place: 800 px as stored, and 800 - 2 x 50 = 700 px once
// both side borders are gone.
void tst_BatchExporter::trimCutsBorders()
{
    QCOMPARE(run({"-o", "out/whole.pdf", "bordered.png"}).status, 0);
    QCOMPARE(run({"--trim", "-o", "out/trimmed.pdf", "bordered.png"}).status, 0);

    for (const QSize &size : PopplerPdf(out(QStringLiteral("whole.pdf"))).imageSizes())
        QCOMPARE(size.width(), 800);
    const QList<QSize> trimmed = PopplerPdf(out(QStringLiteral("trimmed.pdf"))).imageSizes();
    // Without any images the loop below would check nothing and pass.
    QVERIFY(!trimmed.isEmpty());
    for (const QSize &size : trimmed)
        QCOMPARE(size.width(), 700);
}

void tst_BatchExporter::pdfNamesImageAndProgram_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<QStringList>("output");
    QTest::addColumn<QString>("pdf");
    QTest::addColumn<QString>("title");

    // The title is the image's name, whatever the PDF is called.
    QTest::newRow("Chinese name with a space, to a file")
            << QStringLiteral("长图 截屏.png") << QStringList {"-o", "out/export.pdf"}
            << QStringLiteral("export.pdf") << QStringLiteral("长图 截屏");
    // Just the last suffix is cut off, so the first dot stays in both the PDF's name and its
    // title.
    QTest::newRow("two dots, to a folder")
            << QStringLiteral("a.b.png") << QStringList {"--output", "out"}
            << QStringLiteral("a.b.pdf") << QStringLiteral("a.b");
}

void tst_BatchExporter::pdfNamesImageAndProgram()
{
    QFETCH(QString, image);
    QFETCH(QStringList, output);
    QFETCH(QString, pdf);
    QFETCH(QString, title);

    // Saved to the row's folder and not to imagesDir, so the image does not turn up in later rows.
    QVERIFY(textImage(700, 1500, 0).save(rowDir + QLatin1Char('/') + image));
    QCOMPARE(run(output + QStringList {image}).status, 0);

    const PopplerPdf written(out(pdf));
    QCOMPARE(written.information(QStringLiteral("Title")), title);
    QCOMPARE(written.information(QStringLiteral("Creator")),
             QStringLiteral("澜栩长图阅读器 %1").arg(QLatin1String(appVersion)));
}

// Numbers count sheets, not pages: four-up puts the nine pages on three sheets and must give three
// numbers.
void tst_BatchExporter::pageNumbersOnEverySheet_data()
{
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<int>("sheets");

    QTest::newRow("single") << QStringList() << 9;
    QTest::newRow("four-up") << QStringList {"--four-up"} << 3;
}

void tst_BatchExporter::pageNumbersOnEverySheet()
{
    QFETCH(QStringList, layout);
    QFETCH(int, sheets);

    QCOMPARE(run(layout + QStringList {"-o", "out/plain.pdf", "long.png"}).status, 0);
    QCOMPARE(run(layout + QStringList {"--page-numbers", "-o", "out/numbered.pdf", "long.png"})
                     .status,
             0);

    // A page number is drawn as a 180 x 60 picture of its text in the sheet's corner.
    const QSize numberSize(180, 60);
    // Makes sure that no page image happens to have the number's size, since the count below
    // recognises numbers by size alone.
    QCOMPARE(PopplerPdf(out(QStringLiteral("plain.pdf"))).imageSizes().count(numberSize), 0);
    const PopplerPdf numbered(out(QStringLiteral("numbered.pdf")));
    QCOMPARE(numbered.pageCount(), sheets);
    QCOMPARE(numbered.imageSizes().count(numberSize), sheets);
}

void tst_BatchExporter::fourUpSheetsShareOneScale()
{
    QCOMPARE(run({"--four-up", "-o", "out/chat.pdf", "chat.png"}).status, 0);

    // Snapped chat pages differ in height, and so do the sheets' columns; the tallest of the
    // document sets one scale for all, as poppler shows it, rounded to within one ppi.
    const QList<int> resolutions = PopplerPdf(out(QStringLiteral("chat.pdf"))).imageResolutions();
    // Also guards the next step: on an empty list minmax_element() returns the end, which must not
    // be dereferenced.
    QCOMPARE(resolutions.size(), 12);
    const auto [lowest, highest] = std::minmax_element(resolutions.begin(), resolutions.end());
    QVERIFY2(*highest - *lowest <= 1,
             qPrintable(QStringLiteral("%1 to %2 ppi").arg(*lowest).arg(*highest)));
}

// The fixture text selects the branch in outputTargets() that prepares the target, so both
// spellings must agree; "none" matches no branch and leaves the out folder empty.
void tst_BatchExporter::outputTargets_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    // The suffix takes 4 of the bytes: 246 + 4 = 250 and 251 + 4 = 255, the longest name common
    // Linux file systems allow. The export first writes to .NAME.*.part, which for 250 bytes would
    // already be at least 1 + 250 + 1 + 5 = 257, so these rows need a shorter temporary name.
    const QString name250 = QString(246, QLatin1Char('n')) + QStringLiteral(".pdf");
    const QString name255 = QString(251, QLatin1Char('n')) + QStringLiteral(".pdf");
    // Each target is refused untouched, with the reason the export met.
    QTest::newRow("character device")
            << "device"
            << "out/nul" << 1
            << "short.png -> out/nul: not written, that is not a regular file (a device, FIFO or "
               "socket)\n";
    QTest::newRow("FIFO") << "fifo"
                          << "out/pipe" << 1
                          << "short.png -> out/pipe: not written, that is not a regular file";
    QTest::newRow("socket") << "socket"
                            << "out/socket" << 1
                            << "short.png -> out/socket: not written, that is not a regular file";
    QTest::newRow("link to the image")
            << "link to image"
            << "link.pdf" << 1 << "short.png -> link.pdf: not written, that is the image itself\n";
    QTest::newRow("link in the output folder to the image")
            << "folder link to image"
            << "out" << 1 << "short.png -> out/short.pdf: not written, that is the image itself\n";
    // A hard link has no target to follow: the path differs, and just the file's identity shows
    // that it is the image.
    QTest::newRow("second hard link of the image")
            << "hard link to image"
            << "out" << 1 << "short.png -> out/short.pdf: not written, that is the image itself\n";
    // The test fills in %1, because this function runs before init() has made the row's folder.
    QTest::newRow("dangling link")
            << "dangling link"
            << "out/new.pdf" << 1
            << "short.png -> out/new.pdf: not written, that is a link to %1, which does not exist\n";
    // A link to an earlier PDF is followed: the PDF is replaced, the link stays.
    QTest::newRow("link to an earlier PDF")
            << "link to earlier PDF"
            << "out/current.pdf" << 0 << "short.png -> out/current.pdf: 2 pages\n";
    QTest::newRow("250-byte name") << "none"
                                   << "out/" + name250 << 0 << "2 pages\n";
    QTest::newRow("255-byte name") << "none"
                                   << "out/" + name255 << 0 << "2 pages\n";
    // 252 + 4 = 256 bytes, one more than the file system takes, so the system's own error must
    // reach the user.
    QTest::newRow("256-byte name")
            << "none"
            << "out/" + QString(252, QLatin1Char('n')) + ".pdf" << 1 << "(File name too long)\n";
    QTest::newRow("read-only folder")
            << "read-only folder"
            << "out/ro/short.pdf" << 1
            << "short.png -> out/ro/short.pdf: no file can be made in folder out/ro (Read-only "
               "file system)\n";
    QTest::newRow("full disk") << "full disk"
                               << "out/full/long.pdf" << 1
                               << "long.png -> out/full/long.pdf: disk full\n";
    QTest::newRow("file-size limit")
            << "file-size limit"
            << "out/long.pdf" << 1
            << "long.png -> out/long.pdf: the PDF could not be written (File too large)\n";
}

// Prepares the target, runs one export and then checks the message, the status, the input image
// and the folder's contents. The branches set listed, expected and earlierAfterwards for the
// checks at the end.
void tst_BatchExporter::outputTargets()
{
    QFETCH(QString, fixture);
    QFETCH(QString, output);
    QFETCH(int, status);
    QFETCH(QString, message);

    const QString outDir = rowDir + QStringLiteral("/out");
    QString input = QStringLiteral("short.png");
    qint64 fileSizeLimit = 0;
    // Declared out here to outlive the run: a QLocalServer removes its socket file when it is
    // destroyed.
    std::unique_ptr<QLocalServer> socket;
    std::unique_ptr<SmallFileSystem> fileSystem;
    // What the out folder (or the small file system in it) holds afterwards.
    QString listed = outDir;
    // In name order, as the folder is listed that way.
    QStringList expected;
    // Empty when no earlier PDF has to survive, which turns that check off.
    QByteArray earlierAfterwards;
    // Making a device node needs root rights on Linux.
    if (fixture == "device") {
        // The system's /dev/null, under another name: replacing it would harm nothing.
        QCOMPARE(::mknod(QFile::encodeName(out("nul")).constData(), S_IFCHR | 0666, makedev(1, 3)),
                 0);
        expected << "nul";
    } else if (fixture == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(out("pipe")).constData(), 0666), 0);
        expected << "pipe";
    } else if (fixture == "socket") {
        socket = std::make_unique<QLocalServer>();
        socket->setSocketOptions(QLocalServer::UserAccessOption);
        QVERIFY(socket->listen(out("socket")));
        expected << "socket";
    } else if (fixture == "link to image") {
        QVERIFY(QFile::link(QStringLiteral("short.png"), rowDir + QStringLiteral("/link.pdf")));
        // The row's folder holds all the images too, so the listing check further down is turned
        // off by this value.
        listed = rowDir;
    } else if (fixture == "folder link to image") {
        // A relative link is resolved from the folder it lies in, here out, hence the step up.
        QVERIFY(QFile::link(QStringLiteral("../short.png"), out("short.pdf")));
        expected << "short.pdf";
    } else if (fixture == "hard link to image") {
        QCOMPARE(::link(QFile::encodeName(rowDir + "/short.png").constData(),
                        QFile::encodeName(out("short.pdf")).constData()),
                 0);
        expected << "short.pdf";
    } else if (fixture == "dangling link") {
        QVERIFY(QFile::link(rowDir + QStringLiteral("/nowhere.pdf"), out("new.pdf")));
        message = message.arg(rowDir + QStringLiteral("/nowhere.pdf"));
        expected << "new.pdf";
    } else if (fixture == "link to earlier PDF") {
        QVERIFY(writeFile(out("earlier.pdf"), earlierPdf));
        QVERIFY(QFile::link(QStringLiteral("earlier.pdf"), out("current.pdf")));
        expected << "current.pdf"
                 << "earlier.pdf";
    } else if (fixture == "read-only folder" || fixture == "full disk") {
        // Mounting needs root; without it these two rows are skipped instead of failing.
        if (!SmallFileSystem::canMount())
            QSKIP("mounting a small file system needs root");
        const bool full = fixture == "full disk";
        listed = out(full ? "full" : "ro");
        fileSystem = std::make_unique<SmallFileSystem>(listed, full ? "40k" : "1m");
        QVERIFY(fileSystem->isMounted());
        const QString earlier = listed + (full ? "/long.pdf" : "/short.pdf");
        QVERIFY(writeFile(earlier, earlierPdf));
        // The earlier PDF has to be in place before the file system turns read-only. For the full
        // disk this step is left out.
        QVERIFY(full || fileSystem->makeReadOnly());
        earlierAfterwards = earlierPdf;
        expected << QFileInfo(earlier).fileName();
        // The PDF already there decides which image is exported: out/full/long.pdf takes long.png,
        // so the output meets the earlier file by name.
        input = QFileInfo(earlier).completeBaseName() + QStringLiteral(".png");
    } else if (fixture == "file-size limit") {
        QVERIFY(writeFile(out("long.pdf"), earlierPdf));
        earlierAfterwards = earlierPdf;
        expected << "long.pdf";
        input = QStringLiteral("long.png");
        // 4096 bytes, far less than the nine-page PDF needs. The limit applies to the program
        // alone, so the test could still write the earlier PDF above.
        fileSizeLimit = 4096;
    }
    const QByteArray image = contentsOf(rowDir + QLatin1Char('/') + input);
    // The name rows expect their new PDF in the out folder; the 256-byte name fails, and there the
    // folder must stay empty.
    if (status == 0 && fixture == "none")
        expected << QFileInfo(output).fileName();

    const Run result = run({QStringLiteral("-o"), output, input}, fileSizeLimit);

    // Checked before the status, so that a failure shows the program's own words.
    QVERIFY2(result.output.contains(message), qPrintable(result.output));
    QCOMPARE(result.status, status);
    QCOMPARE(contentsOf(rowDir + QLatin1Char('/') + input), image);
    if (listed != rowDir) {
        // QDir::System is needed to see devices, FIFOs, sockets and dangling links at all, and
        // QDir::Hidden to see a temporary file left behind.
        QCOMPARE(QDir(listed).entryList(QDir::AllEntries | QDir::System | QDir::Hidden
                                        | QDir::NoDotAndDotDot),
                 expected);
    }
    // In these rows the earlier PDF is the first entry expected, and a failed export must leave
    // its bytes as they were.
    if (!earlierAfterwards.isEmpty())
        QCOMPARE(contentsOf(listed + QLatin1Char('/') + expected.first()), earlierAfterwards);
    const QFileInfo target(rowDir + QLatin1Char('/') + output);
    if (fixture == "device")
        QVERIFY(target.exists() && !target.isFile() && !target.isSymLink());
    if (fixture == "fifo")
        QVERIFY(target.exists() && !target.isFile());
    // Writing through the dangling link would have created the file it points to.
    if (fixture == "dangling link")
        QVERIFY(!QFileInfo::exists(rowDir + QStringLiteral("/nowhere.pdf")));
    // The new two pages must be in earlier.pdf, while current.pdf is still a link to it; replacing
    // the link itself would leave the old PDF unchanged.
    if (fixture == "link to earlier PDF") {
        QVERIFY(target.isSymLink());
        QCOMPARE(PopplerPdf(out("earlier.pdf")).pageCount(), 2);
    }
    if (status == 0 && fixture == "none")
        QCOMPARE(PopplerPdf(target.filePath()).pageCount(), 2);
}

void tst_BatchExporter::interruptedExportKeepsEarlierPdf_data()
{
    QTest::addColumn<int>("signal");

    QTest::newRow("Ctrl+C") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

// Interrupts an export while it writes over an earlier PDF. The program must remove its temporary
// file, keep the old PDF and still die by the signal it was sent.
void tst_BatchExporter::interruptedExportKeepsEarlierPdf()
{
    QFETCH(int, signal);

    // 60000 rows with an alpha channel, 43 pages each put on white before it is encoded: the
    // write phase lasts long enough to be interrupted in.
    const QString slow = rowDir + QStringLiteral("/slow.png");
    QImage image = textImage(1000, 60000, 0).convertToFormat(QImage::Format_ARGB32);
    // The conversion leaves every pixel opaque; this one at half opacity makes the transparency
    // real, so it cannot be dropped as unused.
    image.setPixel(0, 0, qRgba(255, 255, 255, 128));
    QVERIFY(image.save(slow));
    QVERIFY(writeFile(out("slow.pdf"), earlierPdf));

    QProcess process;
    // start() and not run(), which would return only after the export had ended.
    start(process, {QStringLiteral("-o"), QStringLiteral("out"), slow});
    QVERIFY(process.waitForStarted());
    const QDir outDir(rowDir + QStringLiteral("/out"));
    const auto writing = [&outDir] {
        return !outDir.entryList({QStringLiteral(".slow.pdf.*.part")}, QDir::Files | QDir::Hidden)
                        .isEmpty();
    };
    // The hidden .part file is the sign that writing has begun. A signal sent earlier could hit
    // the program before there was anything to clean up.
    QVERIFY2(QTest::qWaitFor(writing, 60000), "the export never began to write");
    QCOMPARE(::kill(pid_t(process.processId()), signal), 0);

    QVERIFY(process.waitForFinished(60000));
    // Ended by the signal itself, as a shell expects of a program it interrupts.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    // Hidden names are included, so a .part file left behind would fail this.
    QCOMPARE(outDir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList {"slow.pdf"});
    QCOMPARE(contentsOf(out("slow.pdf")), earlierPdf);
}

// A QCoreApplication is enough, since the images are drawn in memory and no window opens; the
// tests themselves therefore need no display either.
QTEST_GUILESS_MAIN(tst_BatchExporter)
#include "tst_batchexporter.moc"

#include "app/commandline.h"
#include "app/programsandbox.h"
#include "output/popplerpdf.h"
#include "support/textimage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A file name in Latin-1, as an old archive or file system gives it: not valid UTF-8.
const QByteArray latin1Name("caf\xe9.png");
const QByteArray missingLatin1Name("gone\xe9.png");

QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Writes \a contents to the file whose name is the bytes \a name, which Qt could not spell.
bool writeByName(const QByteArray &name, const QByteArray &contents)
{
    const int file = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0)
        return false;
    const bool written =
            ::write(file, contents.constData(), size_t(contents.size())) == contents.size();
    return ::close(file) == 0 && written;
}

QByteArray contentsOf(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes of \a argument as printf(1) writes them back, so that a shell hands the program
// exactly these bytes: QProcess can only pass arguments it can spell.
QString printfEscaped(const QByteArray &argument)
{
    QString format;
    for (const char byte : argument)
        format += QStringLiteral("\\%1").arg(static_cast<unsigned char>(byte), 3, 8,
                                             QLatin1Char('0'));
    return format;
}

} // namespace

/**
 * The command line of the real program, read before any window or display exists: what is a
 * usage error, what Qt gets, and how the report names the files.
 */
class tst_CommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void usageErrors_data();
    void usageErrors();
    void reports_data();
    void reports();
    void onlyItsOwnLines();
    void qtOptions_data();
    void qtOptions();
    void windowOpensNameQtCannotSpell();

private:
    struct Run
    {
        int status = -1;
        QByteArray standardOutput;
        QByteArray standardError;
    };
    /** Runs the program in the row's folder with no display, no platform, no session folder. */
    Run run(const QByteArrayList &arguments) const;
    QStringList pdfsWritten() const;

    ProgramSandbox sandbox;
    QString imagesDir;
    QString rowDir;
};

void tst_CommandLine::initTestCase()
{
    QVERIFY(sandbox.install(QStringLiteral(PAGIVO_BINARY)));

    // 700 px wide pages are 1000 rows tall: each image gives two pages.
    imagesDir = sandbox.filePath(QStringLiteral("images"));
    QVERIFY(QDir().mkpath(imagesDir));
    const QByteArray png = pngOf(makeTextImage(700, 1500));
    for (const QByteArray &name :
         {QByteArray("long.png"), QByteArray("-leading.png"), QByteArray("a\nb.png"), latin1Name})
        QVERIFY(writeByName(QFile::encodeName(imagesDir) + '/' + name, png));
}

void tst_CommandLine::init()
{
    // Every row works in a folder of its own holding the images and an empty out folder.
    rowDir = sandbox.makeRowFolder(imagesDir);
    QVERIFY(!rowDir.isEmpty());
}

void tst_CommandLine::cleanupTestCase()
{
    // QDir cannot remove what it cannot spell either.
    QCOMPARE(QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), sandbox.path()}), 0);
}

tst_CommandLine::Run tst_CommandLine::run(const QByteArrayList &arguments) const
{
    QString script = QStringLiteral("exec \"$0\"");
    for (const QByteArray &argument : arguments)
        script += QStringLiteral(" \"$(printf '%1')\"").arg(printfEscaped(argument));

    QProcess process;
    process.setProcessEnvironment(sandbox.environment());
    process.setWorkingDirectory(rowDir);
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), script, sandbox.program()});
    Run result;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.status = process.exitCode();
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    return result;
}

QStringList tst_CommandLine::pdfsWritten() const
{
    return ProgramSandbox::pdfsIn(rowDir + QStringLiteral("/out"));
}

void tst_CommandLine::usageErrors_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    // Standard error without its last line, "Try 'pagivo --help' for more information."
    QTest::addColumn<QByteArray>("message");

    // Without a display these were once reported as "no display".
    QTest::newRow("unknown option") << QByteArrayList {"--bogus", "long.png"}
                                    << QByteArray("pagivo: Unknown option 'bogus'.\n");
    QTest::newRow("--join without -o")
            << QByteArrayList {"--join", "long.png", "long.png"}
            << QByteArray("pagivo: --join applies only with -o, --output\n");
    QTest::newRow("--keep-overlaps without --join")
            << QByteArrayList {"--keep-overlaps", "-o", "out", "long.png", "long.png"}
            << QByteArray("pagivo: --keep-overlaps applies only with --join\n");
    // Qt itself would abort the program.
    QTest::newRow("-platform without a value")
            << QByteArrayList {"long.png", "-platform"}
            << QByteArray("pagivo: Missing value after '-platform'.\n");
    QTest::newRow("--platform without a value")
            << QByteArrayList {"-o", "out", "long.png", "--platform"}
            << QByteArray("pagivo: Missing value after '--platform'.\n");

    QTest::newRow("empty -o") << QByteArrayList {"-o", "", "long.png"}
                              << QByteArray("pagivo: -o, --output needs a PATH\n");
    QTest::newRow("-o twice") << QByteArrayList {"-o", "out/a.pdf", "--output", "out/b.pdf",
                                                 "long.png"}
                              << QByteArray("pagivo: -o, --output given more than once\n");
    QTest::newRow("--margin twice")
            << QByteArrayList {"--margin", "5", "--margin", "10", "-o", "out", "long.png"}
            << QByteArray("pagivo: --margin takes 0 to 30 in steps of 5, not '5', '10'\n");
    QTest::newRow("negative margin")
            << QByteArrayList {"--margin", "-5", "-o", "out", "long.png"}
            << QByteArray("pagivo: --margin takes 0 to 30 in steps of 5, not '-5'\n");
    QTest::newRow("paper not offered")
            << QByteArrayList {"--paper", "b5", "-o", "out", "long.png"}
            << QByteArray("pagivo: --paper takes a4, letter, legal, a3 or a5, not 'b5'\n");
    QTest::newRow("paper without -o")
            << QByteArrayList {"--paper", "letter", "long.png"}
            << QByteArray("pagivo: --paper applies only with -o, --output\n");
    QTest::newRow("folder output that is missing")
            << QByteArrayList {"-o", "missing/", "long.png"}
            << QByteArray("pagivo: output folder missing/ does not exist\n");
    QTest::newRow("folder output that is a file")
            << QByteArrayList {"-o", "long.png/", "long.png"}
            << QByteArray("pagivo: long.png/ is a file, not a folder\n");
    QTest::newRow("output name not UTF-8")
            << QByteArrayList {"-o", "out/caf\xe9.pdf", "long.png"}
            << QByteArray("pagivo: cannot write \"out/caf\\xE9.pdf\": the name is not valid "
                          "UTF-8\n");

    // A file whose name starts with "-" reads as an option; the message says how to name it.
    QTest::newRow("file named like an option")
            << QByteArrayList {"-o", "out", "-leading.png"}
            << QByteArray("pagivo: Unknown option 'leading.png'.\n"
                          "pagivo: to open the file -leading.png, put -- before it or write "
                          "./-leading.png\n");
    QTest::newRow("unknown option naming no file")
            << QByteArrayList {"-o", "out", "-missing.png"}
            << QByteArray("pagivo: Unknown option 'missing.png'.\n");
}

void tst_CommandLine::usageErrors()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(QByteArray, message);

    const Run result = run(arguments);

    QCOMPARE(result.status, CommandLine::usageErrorStatus);
    QCOMPARE(result.standardError,
             message + QByteArray("Try 'pagivo --help' for more information.\n"));
    QCOMPARE(result.standardOutput, QByteArray());
    QCOMPARE(pdfsWritten(), QStringList());
}

void tst_CommandLine::reports_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("written");
    // All of standard error: the report's own lines and nothing of Qt's.
    QTest::addColumn<QByteArray>("report");

    const QByteArray o("-o");
    QTest::newRow("no session folder")
            << QByteArrayList {o, "out", "long.png"} << 0 << QStringList {"long.pdf:2"}
            << QByteArray("long.png -> out/long.pdf: 2 pages\n");
    QTest::newRow("Qt's own options")
            << QByteArrayList {"-platform", "offscreen", "-style=fusion", "-reverse",
                               o,           "out",       "long.png"}
            << 0 << QStringList {"long.pdf:2"} << QByteArray("long.png -> out/long.pdf: 2 pages\n");
    QTest::newRow("file named like an option, after --")
            << QByteArrayList {o, "out", "--", "-leading.png"} << 0
            << QStringList {"-leading.pdf:2"}
            << QByteArray("-leading.png -> out/-leading.pdf: 2 pages\n");
    QTest::newRow("name with a newline")
            << QByteArrayList {o, "out", "a\nb.png"} << 0 << QStringList {"a\nb.pdf:2"}
            << QByteArray("\"a\\nb.png\" -> \"out/a\\nb.pdf\": 2 pages\n");
    QTest::newRow("newline in a missing name")
            << QByteArrayList {o, "out", "x\ny.png", "long.png"} << 1 << QStringList {"long.pdf:2"}
            << QByteArray("\"x\\ny.png\": no such file\nlong.png -> out/long.pdf: 2 pages\n");
    // The PDF named after such an image takes the name's nearest spelling.
    QTest::newRow("name not UTF-8, to a folder")
            << QByteArrayList {o, "out", latin1Name} << 0
            << QStringList {QStringLiteral("caf\uFFFD.pdf:2")}
            << QByteArray("\"caf\\xE9.png\" -> out/caf\xEF\xBF\xBD.pdf: 2 pages\n");
    QTest::newRow("name not UTF-8, to a file")
            << QByteArrayList {o, "out/x.pdf", latin1Name} << 0 << QStringList {"x.pdf:2"}
            << QByteArray("\"caf\\xE9.png\" -> out/x.pdf: 2 pages\n");
    QTest::newRow("missing name not UTF-8")
            << QByteArrayList {o, "out", missingLatin1Name} << 1 << QStringList()
            << QByteArray("\"gone\\xE9.png\": no such file\n");
}

void tst_CommandLine::reports()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, written);
    QFETCH(QByteArray, report);

    const Run result = run(arguments);

    QCOMPARE(result.standardError, report);
    QCOMPARE(result.status, status);
    QCOMPARE(pdfsWritten(), written);
}

void tst_CommandLine::onlyItsOwnLines()
{
    // The JPEG decoder complains about a cut file through Qt's log; whatever the export makes
    // of the image, its report is the one line about it.
    QFile jpeg(rowDir + QStringLiteral("/cut.jpg"));
    QVERIFY(jpeg.open(QIODevice::WriteOnly));
    QByteArray whole;
    QBuffer buffer(&whole);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(makeTextImage(700, 1500).save(&buffer, "JPEG"));
    jpeg.write(whole.left(whole.size() / 2));
    jpeg.close();

    const Run result = run({"-o", "out", "cut.jpg"});

    QVERIFY2(result.standardError.startsWith("cut.jpg") && result.standardError.count('\n') == 1,
             result.standardError);
}

void tst_CommandLine::qtOptions_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    // What the application object is given after the program's name.
    QTest::addColumn<QByteArrayList>("forQt");
    QTest::addColumn<bool>("namesPlatform");
    QTest::addColumn<QString>("fileToOpen");

    QTest::newRow("none") << QByteArrayList {"long.png"} << QByteArrayList() << false << "long.png";
    QTest::newRow("-platform") << QByteArrayList {"-platform", "minimal", "long.png"}
                               << QByteArrayList {"-platform", "minimal"} << true << "long.png";
    QTest::newRow("--platform") << QByteArrayList {"long.png", "--platform", "minimal"}
                                << QByteArrayList {"-platform", "minimal"} << true << "long.png";
    QTest::newRow("-platform=") << QByteArrayList {"-platform=minimal", "long.png"}
                                << QByteArrayList {"-platform", "minimal"} << true << "long.png";
    QTest::newRow("style and reverse")
            << QByteArrayList {"-reverse", "long.png", "--style", "fusion"}
            << QByteArrayList {"-style", "fusion", "-reverse"} << false << "long.png";
    // After "--" everything is a file, also what Qt would read as its own option.
    QTest::newRow("files after --")
            << QByteArrayList {"--", "-reverse"} << QByteArrayList() << false << "-reverse";
}

void tst_CommandLine::qtOptions()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(QByteArrayList, forQt);
    QFETCH(bool, namesPlatform);
    QFETCH(QString, fileToOpen);

    arguments.prepend("pagivo");
    std::vector<char *> argv;
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    CommandLine commandLine;
    QVERIFY(commandLine.process(int(argv.size()), argv.data()));

    QByteArrayList given;
    for (int i = 1; i < commandLine.applicationArgc(); ++i)
        given << QByteArray(commandLine.applicationArgv()[i]);
    QCOMPARE(given, forQt);
    QCOMPARE(QByteArray(commandLine.applicationArgv()[0]), QByteArray("pagivo"));
    QVERIFY(commandLine.applicationArgv()[commandLine.applicationArgc()] == nullptr);
    QCOMPARE(commandLine.namesPlatform(), namesPlatform);
    QCOMPARE(commandLine.exports(), false);
    QCOMPARE(commandLine.fileToOpen(), QDir::current().absoluteFilePath(fileToOpen));
}

void tst_CommandLine::windowOpensNameQtCannotSpell()
{
    // The window reads the file the bytes name, not the one their nearest spelling names.
    const QString startedIn = QDir::currentPath();
    QVERIFY(QDir::setCurrent(rowDir));
    QVERIFY(writeByName(QFile::encodeName(QStringLiteral("caf\uFFFD.png")), "decoy"));
    QByteArray name = latin1Name;
    QByteArray programName("pagivo");
    char *argv[] = {programName.data(), name.data()};

    CommandLine commandLine;
    const bool processed = commandLine.process(2, argv);
    QVERIFY(QDir::setCurrent(startedIn));

    QVERIFY(processed);
    QVERIFY(!commandLine.fileToOpenHasItsName());
    QCOMPARE(contentsOf(commandLine.fileToOpen()), contentsOf(imagesDir + "/long.png"));
}

QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"

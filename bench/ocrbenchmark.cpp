/*
 * Measures the searchable text layer for speed, memory, size and accuracy, next to ocrmypdf
 * working on the same pages. Pages are drawn from seeded random text, so the words they show are
 * known exactly and can be compared with what is read back out of the PDFs. For each chosen input,
 * run draws a page, saves it and hands it to measureInput, which starts the programs as child
 * processes and scores their output. A separate part calls the recognition engine directly to
 * compare enlargements. Results gather as table rows and are printed together at the end.
 */
#include "ocrbenchmark.h"

#include "output/ocrengine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// Words are drawn from this list with equal chance per entry, so one that is listed twice, such as
// "am", comes up twice as often.
const QStringList vocabulary =
        QStringLiteral(
                "the of and to in is that for it as was with be by on not he this are or his from at "
                "which but have an they you were her she there been one all we their has would when "
                "what more will if no out so said up about into than them can only other new some "
                "could time these two may then do first any my now such like our over man me even "
                "most made after also did many before must through back years where much your way "
                "well down should because each just those people how too little state good very make "
                "world still own see men work long get here between both life being under never day "
                "same another know while last might us great old year off come since against go came "
                "right used take three himself few house use during without again place American "
                "around however home small found Mrs thought went say part once general high upon "
                "school every don does got united left number course war until always away something "
                "fact though water less public put think almost hand enough far took head yet "
                "government system better set told nothing night end why called didn eyes find going "
                "look asked later knew point next program city business give group toward young days "
                "let room president side social present given several order national possible rather "
                "second face per among form important often things looked early white case John "
                "become large big need four within felt children along saw best church ever least "
                "power development light thing seemed family interest want members mind country area "
                "others done turned although open God service certain kind problem began different "
                "door thus help sense means whole matter perhaps itself York times law human line "
                "above name example action company hands local show five history gave today either "
                "act feet across taken past quite anything seen having death week experience body "
                "word half really field am car words already themselves information tell together "
                "college shall money period held keep sure free seems political real behind cannot "
                "miss question air office making brought whose special heard major problems ago "
                "became federal moment study available known result street economic boy position "
                "reason change south board individual job areas society west close turn love community "
                "true court force full seem am front")
                .split(QLatin1Char(' '), Qt::SkipEmptyParts);

// Characters are picked by index, one UTF-16 unit at a time. An addition must fit in one unit, or
// the pick could cut a surrogate pair in half.
const QString chineseCharacters = QStringLiteral(
        "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工"
        "也能下过子说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小"
        "物现实加量都两体制机当使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形"
        "相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建"
        "月公无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长"
        "求老头基资边流路级少图山统接知较将组见计别她手角期根论运农指几九区强放决西被干做必战"
        "先回则任取据处队南给色光门即保治北造百规热领七海口东导器压志世金增争济阶油思术极交受"
        "联什认六共权收证改清己美再采转更单风切打白教速花带安场身车例真务具万每目至达走积示议"
        "声报斗完类八离华名确才科张信马节话米整空元况今集温传土许步群广石记需段研界拉林律叫且"
        "究观越织装影算低持音众书布复容儿须际商非验连断深难近矿千周委素技备半办青省列习响约支"
        "般史感劳便团往酸历市克何除消构府称太准精值号率族维划选标写存候毛亲快效斯院查江型眼王"
        "按格养易置派层片始却专状育厂京识适属圆包火住调满县局照参红细引听该铁价严");

// Draws with replacement, so a word can repeat within a sentence; the order of the draws fixes the
// text for a given seed.
QString randomSentence(QRandomGenerator &random, int words)
{
    QStringList sentence;
    for (int i = 0; i < words; ++i)
        sentence << vocabulary.at(int(random.bounded(vocabulary.size())));
    return sentence.join(QLatin1Char(' '));
}

/** Lines of words on a page of \a height rows: the picture and the words it shows. */
std::pair<QImage, QString> textPage(int height, const QColor &ground, const QColor &ink,
                                    const QString &family, int pixelSize, quint32 seed)
{
    QImage image(1080, height, QImage::Format_RGB32);
    image.fill(ground);
    QPainter painter(&image);
    QFont font(family);
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(ink);
    const QFontMetrics metrics(font);
    // A fixed seed gives the same words on each run, which keeps figures from different runs
    // comparable.
    QRandomGenerator random(seed);
    QStringList truth;
    // One and a half font heights per line: a font 18 rows high gives a step of 27.
    const int step = metrics.height() * 3 / 2;
    for (int top = 40; top + step < height - 40; top += step) {
        // A blank line now and then, as between paragraphs.
        if (random.bounded(8) == 0)
            continue;
        // Six to thirteen words, as bounded(8) gives 0 to 7.
        QString line = randomSentence(random, 6 + int(random.bounded(8)));
        // Drops words from the end until the line fits between margins of 60 pixels, here 960
        // wide. The truth takes the shortened line, so no word is expected that isn't on the page.
        while (metrics.horizontalAdvance(line) > image.width() - 120)
            line = line.section(QLatin1Char(' '), 0, -2);
        // drawText takes the baseline, so the ascent is added to place the top of the line at top.
        painter.drawText(60, top + metrics.ascent(), line);
        truth << line;
    }
    return {image, truth.join(QLatin1Char('\n'))};
}

/** A chat of one-line bubbles: the picture and the bubbles' lines. */
std::pair<QImage, QStringList> chatPage(int height, quint32 seed)
{
    QImage image(1080, height, QImage::Format_RGB32);
    image.fill(QColor(237, 237, 237));
    QPainter painter(&image);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(30);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    QRandomGenerator random(seed);
    QStringList lines;
    // One bubble per 110 rows: avatars are 90 high and bubbles 80, so neighbours don't touch. A
    // page of 30000 rows holds 272 bubbles, one of 3086 rows holds 27.
    for (int top = 30; top + 120 < height - 30; top += 110) {
        QString line;
        // Six to seventeen characters. Staying above four matters, because phraseShare looks for
        // the first four of a line.
        const int length = 6 + int(random.bounded(12));
        for (int i = 0; i < length; ++i)
            line += chineseCharacters.at(int(random.bounded(chineseCharacters.size())));
        const bool mine = random.bounded(2) == 0;
        const int width = metrics.horizontalAdvance(line) + 40;
        const int avatarX = mine ? 1080 - 110 : 20;
        // Leaves 16 pixels between avatar and bubble on both sides. With text 300 wide the bubble
        // is 340: on the right it runs from 614 to 954, before the avatar at 970; on the left it
        // starts at 126, after the avatar's end at 110.
        const int bubbleX = mine ? avatarX - 16 - width : avatarX + 106;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromHsv(int(random.bounded(360)), 120, 200));
        painter.drawRect(avatarX, top, 90, 90);
        painter.setBrush(mine ? QColor(149, 236, 105) : QColor(Qt::white));
        painter.drawRoundedRect(QRectF(bubbleX, top, width, 80), 12, 12);
        painter.setPen(QColor(0x19, 0x19, 0x19));
        // Puts the baseline half an ascent below the bubble's middle, less 4 pixels, so the
        // characters look centred.
        painter.drawText(bubbleX + 20, top + 40 + metrics.ascent() / 2 - 4, line);
        lines << line;
    }
    return {image, lines};
}

// Anything but letters, digits and apostrophes separates words, so punctuation doesn't affect a
// score while "it's" stays whole. Case is kept, so "The" and "the" are different words.
QStringList wordsOf(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}']+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

// The resident memory of \a pid and of every process descended from it.
qint64 treeResidentBytes(qint64 pid)
{
    // Reads parent and memory of all processes first and sums afterwards, because a process may be
    // listed before its parent.
    QHash<qint64, qint64> parents;
    QHash<qint64, qint64> resident;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 id = entry.toLongLong(&isPid);
        // Names in /proc that aren't numbers don't belong to processes.
        if (!isPid)
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(id));
        // A process may end between the listing and this point; it is then left out.
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("PPid:"))
                parents.insert(id, line.mid(5).trimmed().toLongLong());
            else if (line.startsWith("VmRSS:"))
                resident.insert(id, line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024);
        }
    }
    qint64 total = 0;
    for (auto it = resident.cbegin(); it != resident.cend(); ++it) {
        // Climbs from each process through its parents until it meets pid. If 520 has parent 510
        // and that has parent 500, all three count towards 500. An unknown parent reads as 0,
        // which ends the climb. Memory shared between processes is counted in each of them.
        for (qint64 id = it.key(); id > 1; id = parents.value(id, 0)) {
            if (id == pid) {
                total += it.value();
                break;
            }
        }
    }
    return total;
}

// A negative value marks a run without a time and is shown as a word, not as a number.
QString seconds(double value)
{
    return value < 0 ? QStringLiteral("failed") : QString::number(value, 'f', 1) + " s";
}

// Counts 1048576 bytes to the megabyte and rounds to whole ones, so a file below half a megabyte
// shows as 0 MB.
QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 0) + " MB";
}

// Takes a share from 0 to 1: 0.987 becomes "98.7 %".
QString percent(double share)
{
    return QString::number(share * 100.0, 'f', 1) + " %";
}

QString ratio(double value)
{
    return QString::number(value, 'f', 2) + " x";
}

// The "-" sends the text to standard output. The wait is capped at ten minutes; if the tool can't
// be started, the text is empty and scores zero.
QString pdfText(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    process.waitForFinished(600000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

OcrBenchmark::OcrBenchmark(QString program, QString folder)
    : program(std::move(program))
    , folder(std::move(folder))
{
}

void OcrBenchmark::run(const QString &only)
{
    // An empty filter selects all inputs, and so does "ocr" or a part of it. Otherwise the filter
    // has to occur in the input's name, with case: "dark" picks just the dark page.
    const auto wanted = [&only](const QString &name) {
        return only.isEmpty() || name.contains(only) || QStringLiteral("ocr").contains(only);
    };
    const QString sans = QStringLiteral("Liberation Sans");
    if (wanted(QStringLiteral("light web page"))) {
        const auto [image, truth] =
                textPage(30000, Qt::white, QColor(0x33, 0x33, 0x33), sans, 16, 1);
        image.save(folder + "/web.png");
        measureInput(QStringLiteral("light web page 1080 x 30000"), folder + "/web.png", truth, {},
                     {});
    }
    if (wanted(QStringLiteral("dark-theme page"))) {
        const auto [image, truth] =
                textPage(30000, QColor(0x1e, 0x1f, 0x22), QColor(0xd4, 0xd4, 0xd4), sans, 16, 2);
        image.save(folder + "/dark.png");
        measureInput(QStringLiteral("dark-theme page 1080 x 30000, smart breaks"),
                     folder + "/dark.png", truth, {}, {QStringLiteral("--smart-breaks")});
    }
    if (wanted(QStringLiteral("text document"))) {
        const auto [image, truth] =
                textPage(100000, Qt::white, Qt::black, QStringLiteral("Liberation Serif"), 20, 3);
        image.save(folder + "/document.png");
        measureInput(QStringLiteral("text document 1080 x 100000"), folder + "/document.png", truth,
                     {}, {});
    }
    if (wanted(QStringLiteral("Chinese chat"))) {
        // The chat hands over its lines in place of a truth text, which makes measureInput score
        // by phrases and not by words.
        const auto [image, lines] = chatPage(30000, 4);
        image.save(folder + "/chat.png");
        measureInput(QStringLiteral("Chinese chat log 1080 x 30000"), folder + "/chat.png",
                     QString(), lines, {});
    }
    if (wanted(QStringLiteral("upscaling")))
        scaleRows();
    // Printed after all measurements, so the table comes out in one piece; progress goes to stderr
    // meanwhile.
    std::printf(
            "\n| Input | Task | Pagivo | ocrmypdf | Ratio | Target |\n|---|---|---|---|---|---|\n");
    for (const QString &row : std::as_const(rows))
        std::printf("%s\n", qPrintable(row));
    std::fflush(stdout);
}

// Exports the picture without and with the text layer, lets ocrmypdf add a layer to the plain
// export, and turns the three runs into rows. The plain export has to come first, since it is the
// input of the reference run.
void OcrBenchmark::measureInput(const QString &name, const QString &png, const QString &truth,
                                const QStringList &chineseLines, const QStringList &options)
{
    std::fprintf(stderr, "measuring the text layer on %s\n", qPrintable(name));
    const QString plain = folder + "/plain.pdf";
    const QString ours = folder + "/searchable.pdf";
    const QString theirs = folder + "/ocrmypdf.pdf";
    // Removed beforehand so that a run that writes nothing can't be scored on the PDF of the
    // previous input.
    QFile::remove(ours);
    QFile::remove(theirs);
    const Process without = measure(program, options + QStringList {"-o", plain, png});
    const Process with = measure(program, options + QStringList {"--ocr", "-o", ours, png});
    const int cores = QThread::idealThreadCount();
    // Gets as many jobs as there are cores and both languages. Plain PDF output and optimisation
    // level 0 leave out the PDF/A conversion and the image optimisation, which would add to its
    // time.
    const Process other =
            measure(QStringLiteral("ocrmypdf"),
                    {"-l", "chi_sim+eng", "--jobs", QString::number(cores), "--output-type", "pdf",
                     "--optimize", "0", "--quiet", plain, theirs});
    // A ratio below 1 means less time than the reference: 12 s against 30 s gives 0.40 x.
    addRow(name, "export with the text layer: time, all cores", seconds(with.seconds),
           seconds(other.seconds), ratio(with.seconds / other.seconds), "<= 0.5 x");
    addRow(name, "peak memory of all processes", megabytes(with.peakBytes),
           megabytes(other.peakBytes), ratio(double(with.peakBytes) / double(other.peakBytes)),
           "<= 0.5 x");
    // CPU time over wall time gives the average number of cores at work: 80 s of CPU time within
    // 10 s is 8.0.
    addRow(name, QStringLiteral("cores busy (CPU time / wall time, of %1)").arg(cores),
           QString::number(with.cpuSeconds / with.seconds, 'f', 1),
           QString::number(other.cpuSeconds / other.seconds, 'f', 1), QString(), "all");
    // The reference column of this row holds the plain export and not the other tool's PDF, so the
    // ratio shows what the text layer adds to the size.
    const qint64 plainSize = QFileInfo(plain).size();
    addRow(name, "PDF size, against the export without the layer",
           megabytes(QFileInfo(ours).size()), megabytes(plainSize),
           ratio(double(QFileInfo(ours).size()) / double(plainSize)), "<= 1.05 x");
    addRow(name, "export without the layer: time", seconds(without.seconds), QString(), QString(),
           "as today");
    const QString ourText = pdfText(ours);
    const QString theirText = pdfText(theirs);
    if (!truth.isEmpty()) {
        const Score mine = wordScore(truth, ourText);
        // A score that hides the process result of the same name within this block.
        const Score other = wordScore(truth, theirText);
        addRow(name, "word recall", percent(mine.recall), percent(other.recall), QString(),
               ">= 99 %");
        addRow(name, "word precision", percent(mine.precision), percent(other.precision), QString(),
               ">= 99 %");
    }
    // Chinese is written without spaces, so wordsOf would take a whole bubble for one word and a
    // single misread character would lose it. Phrases are searched for instead.
    if (!chineseLines.isEmpty())
        addRow(name, "bubble lines found by their first four characters",
               percent(phraseShare(chineseLines, ourText)),
               percent(phraseShare(chineseLines, theirText)), QString(), ">= 95 %");
}

void OcrBenchmark::scaleRows()
{
    // The engine's own reading of the same page of text, as given and enlarged.
    std::fprintf(stderr, "measuring upscaling\n");
    // The engine is built once and reused for all fonts, outside the timers, so the times cover
    // recognition and not its construction.
    const OcrEngine engine(QStringLiteral("eng"));
    for (const auto &[family, size] : {std::pair(QStringLiteral("Liberation Sans"), 14),
                                       std::pair(QStringLiteral("Liberation Sans"), 16),
                                       std::pair(QStringLiteral("Liberation Serif"), 20)})
        scaleRows(engine, family, size);
    // Chat text is large: enlarged, the engine loses whole bubbles.
    const auto [chat, lines] = chatPage(3086, 6);
    const OcrEngine chinese(QStringLiteral("chi_sim+eng"));
    // The enlargement the engine picks for this picture; its row is marked, to show whether the
    // choice is the one that reads best.
    const int chatChosen = OcrEngine::scaleFor(chat.convertToFormat(QImage::Format_Grayscale8));
    for (int scale : {1, 2}) {
        QElapsedTimer timer;
        timer.start();
        const TextLayer layer = chinese.recognize(chat, OcrEngine::Cancelled(), scale);
        // Read before the text is put together, so the time is that of the recognition.
        const double took = double(timer.elapsed()) / 1000.0;
        // The words of a line are joined without spaces. A bubble may come back as several words,
        // and a space among its first four characters would make the search miss it. With 27
        // bubbles on this page, each is worth about 3.7 %.
        QStringList read;
        for (const TextLayer::Line &line : layer.lines) {
            QString text;
            for (const TextLayer::Word &word : line.words)
                text += word.text;
            read << text;
        }
        addRow(QStringLiteral("chat text of 30 px (lines of %1 rows), two pages")
                       .arg(OcrEngine::typicalLineHeight(
                               chat.convertToFormat(QImage::Format_Grayscale8))),
               QStringLiteral("bubble lines found by their first four characters, read at %1 x")
                       .arg(scale),
               percent(phraseShare(lines, read.join(QLatin1Char('\n')))), seconds(took) + " (time)",
               QString(), scale == chatChosen ? "chosen" : "");
    }
}

// Reads one page at three enlargements and adds a row for each. The picture stays the same
// throughout, so differences between the rows come from the enlargement. The size doubles as the
// seed, so pages of different sizes show different words.
void OcrBenchmark::scaleRows(const OcrEngine &engine, const QString &family, int size)
{
    const auto [image, truth] =
            textPage(1543, Qt::white, QColor(0x33, 0x33, 0x33), family, size, quint32(size));
    const int chosen = OcrEngine::scaleFor(image.convertToFormat(QImage::Format_Grayscale8));
    for (int scale : {1, 2, 3}) {
        QElapsedTimer timer;
        timer.start();
        const TextLayer layer = engine.recognize(image, OcrEngine::Cancelled(), scale);
        const double took = double(timer.elapsed()) / 1000.0;
        // Collected as one flat list, as the word score ignores order and line breaks.
        QStringList words;
        for (const TextLayer::Line &line : layer.lines)
            for (const TextLayer::Word &word : line.words)
                words << word.text;
        const Score score = wordScore(truth, words.join(QLatin1Char(' ')));
        addRow(QStringLiteral("%1 text of %2 px (lines of %3 rows), one page")
                       .arg(family)
                       .arg(size)
                       .arg(OcrEngine::typicalLineHeight(
                               image.convertToFormat(QImage::Format_Grayscale8))),
               QStringLiteral("word recall / precision read at %1 x").arg(scale),
               percent(score.recall) + " / " + percent(score.precision), seconds(took) + " (time)",
               QString(), scale == chosen ? "chosen" : "");
    }
}

void OcrBenchmark::addRow(const QString &input, const QString &task, const QString &pagivo,
                          const QString &reference, const QString &ratioText, const QString &target)
{
    // All values go into one arg call, which fills the places in a single pass. Chained calls
    // would also search the values already inserted for place markers. An empty value leaves its
    // cell blank.
    rows << QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 |")
                    .arg(input, task, pagivo, reference, ratioText, target);
}

// Runs a program to its end and reports wall time, CPU time and peak memory. A program that
// doesn't start gives an untouched result; one that exits with an error keeps the memory seen so
// far but gets no times.
OcrBenchmark::Process OcrBenchmark::measure(const QString &program, const QStringList &arguments,
                                            const QStringList &environment)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Settings have the form NAME=value. The value is everything after the first equals sign, so
    // "A=b=c" sets A to "b=c".
    for (const QString &setting : environment)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    // Messages on stderr go straight to the terminal, which keeps them out of the output parsed
    // below.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The time of the whole tree, from the kernel's accounts of the waited-for children.
    process.setProgram(QStringLiteral("/usr/bin/time"));
    // Asks for user and system seconds, written to standard output. They appear once the program
    // has ended, hence after anything it printed itself.
    process.setArguments(QStringList {"-f", "%U %S", "-o", "/dev/stdout", program} + arguments);
    Process result;
    QElapsedTimer timer;
    timer.start();
    process.start();
    if (!process.waitForStarted())
        return result;
    // Each wait that times out, after 100 ms, takes one sample of the process tree, so the peak is
    // the highest of these samples. The tree includes the timing tool itself.
    while (!process.waitForFinished(100))
        result.peakBytes = std::max(result.peakBytes, treeResidentBytes(process.processId()));
    if (process.exitCode() != 0)
        return result;
    result.seconds = double(timer.elapsed()) / 1000.0;
    // The last line holds the two times: "41.20 2.30" gives 43.5 s of CPU time. A missing field
    // counts as 0.
    const QStringList times = QString::fromUtf8(process.readAllStandardOutput())
                                      .trimmed()
                                      .split(QLatin1Char('\n'))
                                      .last()
                                      .split(QLatin1Char(' '));
    result.cpuSeconds = times.value(0).toDouble() + times.value(1).toDouble();
    return result;
}

// Counts matches regardless of order, each expected word being used up once found. For the truth
// "the cat the dog" and the text "the the the cat sat", three words match: recall is 3 / 4 and
// precision 3 / 5.
OcrBenchmark::Score OcrBenchmark::wordScore(const QString &truth, const QString &text)
{
    QHash<QString, int> expected;
    const QStringList truthWords = wordsOf(truth);
    for (const QString &word : truthWords)
        ++expected[word];
    const QStringList found = wordsOf(text);
    int matched = 0;
    for (const QString &word : found) {
        auto it = expected.find(word);
        // A count of zero means all copies of the word are matched; further ones then lower the
        // precision.
        if (it != expected.end() && it.value() > 0) {
            --it.value();
            ++matched;
        }
    }
    Score score;
    // Without words there is nothing to divide by, so the score is set to 0.
    score.recall = truthWords.isEmpty() ? 0 : double(matched) / double(truthWords.size());
    score.precision = found.isEmpty() ? 0 : double(matched) / double(found.size());
    return score;
}

// A line counts as found when its first four characters stand together anywhere in the text, so
// neither the order of bubbles nor errors further along a line matter. Of 272 bubbles, 259 must be
// found to reach 95 %.
double OcrBenchmark::phraseShare(const QStringList &lines, const QString &text)
{
    int found = 0;
    for (const QString &line : lines)
        found += text.contains(line.left(4)) ? 1 : 0;
    return lines.isEmpty() ? 0 : double(found) / double(lines.size());
}

/*
 * Checks ImageJoiner::join against captures cut from generated pages. A page is scrolled by a list
 * of steps, each top gives one screen between optional bars, and the same page, tops and bars give
 * the image the join must return. joined_data() builds such rows, together with series that must
 * be stacked whole, and joined() runs them with repeats removed, comparing exactly or, after JPEG,
 * by row difference. keepingRepeats() passes false instead and expects the plain stack.
 */
#include "document/imagejoiner.h"

#include "support/chatimage.h"
#include "support/testenvironment.h"
#include "support/textimage.h"

#include <QBuffer>
#include <QPainter>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

const int width = 540;
const int screenContent = 900;

// The bars around the content of a phone screen: a status bar with a clock that may
// change from capture to capture, and an input box with a send button.
struct Bars
{
    // Heights are in pixels; 0 leaves the bar out, which captures() and scrolled() both test for.
    int header = 0;
    int footer = 0;
    bool clockChanges = false;
};

QImage bar(int height, QRgb colour, QRgb ink, int clock)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    // Icons at the right, the same in every capture.
    for (int icon = 0; icon < 4; ++icon)
        painter.fillRect(width - 40 - icon * 36, height / 3, 24, height / 3, ink);
    // The clock at the left: each minute draws other digits.
    for (int digit = 0; digit < 4; ++digit) {
        // A digit's top moves with the value while its foot stays at height / 4 + height / 2.
        // Clock 0 gives the values 0, 3, 6, 2 and clock 1 gives 1, 4, 0, 3, so all four digits
        // differ between neighbouring captures.
        const int value = (clock + digit * 3) % 7;
        painter.fillRect(16 + digit * 18, height / 4 + value, 12, height / 2 - value, ink);
    }
    return image;
}

QImage header(const Bars &bars, int index)
{
    return bar(bars.header, qRgb(40, 60, 90), qRgb(255, 255, 255), bars.clockChanges ? index : 0);
}

QImage footer(const Bars &bars)
{
    // Mirroring puts the icons at the left and the digits at the right, so the footer is not just
    // a recoloured header. The clock argument stays 0, which keeps the footer alike in every
    // capture.
    return bar(bars.footer, qRgb(250, 250, 250), qRgb(60, 60, 60), 0).mirrored(true, false);
}

QImage stacked(const QList<QImage> &parts)
{
    // The width is taken from the first part, so the list must not be empty, and a wider part
    // would lose its right edge.
    int height = 0;
    for (const QImage &part : parts)
        height += part.height();
    QImage whole(parts.first().width(), height, QImage::Format_RGB32);
    QPainter painter(&whole);
    int y = 0;
    for (const QImage &part : parts) {
        painter.drawImage(0, y, part);
        y += part.height();
    }
    return whole;
}

// The screens of a scroll through \a page, one at each of \a tops.
QList<QImage> captures(const QImage &page, const QList<int> &tops, const Bars &bars)
{
    QList<QImage> screens;
    for (int index = 0; index < tops.size(); ++index) {
        QList<QImage> parts;
        if (bars.header > 0)
            parts.append(header(bars, index));
        parts.append(page.copy(0, tops[index], width, screenContent));
        if (bars.footer > 0)
            parts.append(footer(bars));
        screens.append(stacked(parts));
    }
    return screens;
}

// What the scroll shows once: the first capture's header, the page from the first top to
// the bottom of the last screen, the footer.
QImage scrolled(const QImage &page, const QList<int> &tops, const Bars &bars)
{
    QList<QImage> parts;
    if (bars.header > 0)
        parts.append(header(bars, 0));
    // Tops 100, 865, 1630 and 2395 give 2395 + 900 - 100 = 3195 rows. This holds while no step
    // exceeds screenContent; beyond that the copy would contain rows that no capture shows.
    parts.append(page.copy(0, tops.first(), width, tops.last() + screenContent - tops.first()));
    if (bars.footer > 0)
        parts.append(footer(bars));
    return stacked(parts);
}

QImage throughJpeg(const QImage &image, int quality)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return QImage::fromData(buffer.data(), "JPEG").convertToFormat(QImage::Format_RGB32);
}

// The largest mean difference of a row of \a a from the same row of \a b.
double worstRowDifference(const QImage &a, const QImage &b)
{
    // Taking the worst row instead of a mean over the whole image keeps one misplaced row from
    // vanishing among thousands of good ones. Both images need the same size and 32-bit pixels.
    double worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        qint64 sum = 0;
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qGray(rowA[x]) - qGray(rowB[x]));
        worst = std::max(worst, double(sum) / a.width());
    }
    return worst;
}

QList<int> scrollTops(const QList<int> &steps)
{
    // The first screen starts below the top of the page. Steps 600, 450, 700 become tops 100, 700,
    // 1150, 1850.
    QList<int> tops = {100};
    for (int step : steps)
        tops.append(tops.last() + step);
    return tops;
}

} // namespace

class tst_ImageJoiner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void joined_data();
    void joined();
    void keepingRepeats();

private:
    std::unique_ptr<TestEnvironment> environment;
};

void tst_ImageJoiner::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
}

void tst_ImageJoiner::joined_data()
{
    QTest::addColumn<QList<QImage>>("series");
    QTest::addColumn<QImage>("expected");
    QTest::addColumn<int>("repeatedParts");
    QTest::addColumn<bool>("lossy");

    const QImage chat = makeChatImage(width, 12000, 7);
    const Bars none;
    const Bars phone {120, 150, false};
    const Bars clock {120, 150, true};
    const auto scroll = [&](const char *name, const QList<int> &steps, const Bars &bars) {
        const QList<int> tops = scrollTops(steps);
        QTest::newRow(name) << captures(chat, tops, bars) << scrolled(chat, tops, bars)
                            << int(steps.size()) << false;
    };
    // Of 900 rows a step of 765 leaves 135 in common, which is 15 %; the step of 820 further down
    // leaves just 80.
    scroll("overlap 15 %", {765, 765, 765}, none);
    scroll("overlap 50 %", {450, 450}, none);
    scroll("overlap 90 %", {90, 90, 90, 90}, none);
    scroll("overlaps 15 to 90 %", {765, 90, 500, 300, 620}, none);
    scroll("almost no overlap", {820}, none);
    const QImage article = makeTextImage(width, 6000, 12);
    const QList<int> articleTops = scrollTops({780, 700, 820});
    QTest::newRow("small text, little overlap")
            << captures(article, articleTops, phone) << scrolled(article, articleTops, phone) << 3
            << false;
    scroll("fixed header and footer", {600, 450, 700}, phone);
    scroll("header whose clock changes", {600, 450, 700}, clock);

    const QList<int> tops = scrollTops({600, 450, 700});
    for (const int quality : {80, 60}) {
        // Each capture is compressed on its own, so the same page row can differ slightly from
        // screen to screen, while the expected image stays uncompressed.
        QList<QImage> jpeg = captures(chat, tops, phone);
        for (QImage &capture : jpeg)
            capture = throughJpeg(capture, quality);
        QTest::addRow("JPEG captures at %d %%", quality)
                << jpeg << scrolled(chat, tops, phone) << 3 << true;
    }

    // A step of 1200 skips 300 rows between the two screens, so no content repeats and both must
    // be kept whole.
    const QList<int> farTops = scrollTops({1200});
    const QList<QImage> far = captures(chat, farTops, none);
    QTest::newRow("scrolled further than a screen") << far << stacked(far) << 0 << false;
    // The bars, alike to the last pixel, are still kept once.
    const QList<QImage> farWithBars = captures(chat, farTops, phone);
    // One repeated part is expected here although the content does not overlap: repeated bars
    // count as well.
    const QImage farJoined =
            stacked({header(phone, 0), chat.copy(0, farTops[0], width, screenContent),
                     chat.copy(0, farTops[1], width, screenContent), footer(phone)});
    QTest::newRow("scrolled further, fixed bars") << farWithBars << farJoined << 1 << false;

    const QList<QImage> unrelated = {makeChatImage(width, 1500, 3), makeTextImage(width, 1100, 4)};
    QTest::newRow("two unrelated images") << unrelated << stacked(unrelated) << 0 << false;
    // Both begin and end with rows of the same grey: a margin, not a bar.
    const QList<QImage> chats = {makeChatImage(width, 1500, 3), makeChatImage(width, 1200, 8)};
    QTest::newRow("two unrelated chats") << chats << stacked(chats) << 0 << false;

    // Stripes repeat every 60 rows: every scroll by a multiple of 60 fits alike.
    QImage stripes(width, 4000, QImage::Format_RGB32);
    stripes.fill(Qt::white);
    for (int y = 0; y < stripes.height(); y += 60)
        QPainter(&stripes).fillRect(40, y + 20, width - 80, 24, QColor(30, 30, 30));
    // Steps of 300 are multiples of 60, so the true overlap cannot be told and the screens are
    // expected whole.
    const QList<QImage> repeating = captures(stripes, scrollTops({300, 300}), none);
    QTest::newRow("repeating pattern") << repeating << stacked(repeating) << 0 << false;

    // At twice the width this image must come out scaled to the first one's 540 columns, and so to
    // 800 rows.
    const QImage wide = makeTextImage(2 * width, 1600, 5);
    const QList<QImage> widths = {makeChatImage(width, 1200, 6), wide};
    QTest::newRow("different widths")
            << widths
            << stacked({widths.first(), wide.scaledToWidth(width, Qt::SmoothTransformation)}) << 0
            << false;
}

void tst_ImageJoiner::joined()
{
    QFETCH(QList<QImage>, series);
    QFETCH(QImage, expected);
    QFETCH(int, repeatedParts);
    QFETCH(bool, lossy);

    ImageJoiner::Plan plan;
    const QImage joined = ImageJoiner::join(series, true, &plan);
    // The size comes first: a failed QCOMPARE leaves the function, and the row comparison below
    // relies on equal sizes.
    QCOMPARE(joined.size(), expected.size());
    QCOMPARE(plan.repeatedParts(), repeatedParts);
    if (lossy)
        QVERIFY2(worstRowDifference(joined, expected) < 6, "a row lost or repeated");
    else
        QCOMPARE(joined.convertToFormat(QImage::Format_RGB32), expected);
}

void tst_ImageJoiner::keepingRepeats()
{
    const QImage chat = makeChatImage(width, 4000, 2);
    const Bars phone {120, 150, true};
    // Tops 100, 550 and 1000 leave neighbours 450 rows in common, and the footer repeats too, so
    // there is plenty that a join could remove.
    const QList<QImage> series = captures(chat, scrollTops({450, 450}), phone);
    ImageJoiner::Plan plan;
    QCOMPARE(ImageJoiner::join(series, false, &plan), stacked(series));
    QCOMPARE(plan.removedRows(), 0);
}

QTEST_MAIN(tst_ImageJoiner)
#include "tst_imagejoiner.moc"

/*
 * Renders the toolbar icons and checks their sizes and chosen pixels, then checks that MainWindow
 * uses them. The screen's DPI picks one expected pair of sizes in initTestCase, and the later
 * tests read it from the shared member screen. The rules for sizes and frames are tested apart
 * from the screen with plain numbers. Drawings are probed at single points, with one set of
 * coordinates per pixmap size, and each point is judged by a Look that allows for antialiasing.
 */
#include "mainwindow/toolbaricons.h"

#include "mainwindow/mainwindow.h"
#include "support/testenvironment.h"

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolBar>

#include <memory>
#include <optional>

namespace {

using IconFunction = QIcon (*)();

// Expected sizes in pixels. The pixmap is one pixel larger than the toolbar's icon size, which
// makes its side odd and gives it a true centre pixel: 33 pixels have their centre at 16.
struct ScreenSizes
{
    int pixmap;
    int toolbar;
};

/** The icon sizes the suite expects on each screen it runs on. */
std::optional<ScreenSizes> expectedForScreen()
{
    // Compared exactly: the pixel coordinates below exist for 33 and 41 pixels only, so another
    // DPI gives no sizes and initTestCase fails.
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    if (dpi == 96)
        return ScreenSizes {33, 32};
    if (dpi == 144)
        return ScreenSizes {41, 40};
    return std::nullopt;
}

// Turns an icon into an image at its own size. An icon with no size or with several gives a null
// image, which then fails the size checks. The fixed format lets two results be compared with each
// other.
QImage render(const QIcon &icon)
{
    const QList<QSize> sizes = icon.availableSizes();
    if (sizes.size() != 1)
        return QImage();
    return icon.pixmap(sizes.first()).toImage().convertToFormat(QImage::Format_ARGB32);
}

// How a probed pixel should appear. Stroke and Partial share a colour and differ in the least
// alpha they accept; Tint is the same colour at an alpha near 80.
enum class Look { Clear, Stroke, Secondary, Tint, Partial };

const QColor stroke(0x6c, 0x6c, 0x6c);
const QColor secondary(0x9c, 0x9c, 0x9c);

// Compares the colour channels with a tolerance of 2 and ignores alpha, which looksLike checks
// itself. For the stroke's 0x6c, which is 108, values from 106 to 110 pass. The secondary grey is
// 156, so the two cannot be confused.
bool sameColour(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2
            && qAbs(a.blue() - b.blue()) <= 2;
}

bool looksLike(const QColor &pixel, Look look)
{
    switch (look) {
    case Look::Clear:
        // The colour is not checked, because it means nothing in a fully transparent pixel.
        return pixel.alpha() == 0;
    case Look::Stroke:
        // An antialiased edge may be partly transparent, so 160 is enough here, while Secondary
        // has to be fully opaque.
        return pixel.alpha() >= 160 && sameColour(pixel, stroke);
    case Look::Secondary:
        return pixel.alpha() == 255 && sameColour(pixel, secondary);
    case Look::Tint:
        // Accepts alpha from 77 to 83, so neither a solid stroke nor an empty pixel passes as the
        // tint.
        return qAbs(pixel.alpha() - 80) <= 3 && sameColour(pixel, stroke);
    case Look::Partial:
        // A thin line may cover only part of a pixel, so a much lower alpha than for Stroke is
        // accepted.
        return pixel.alpha() > 40 && sameColour(pixel, stroke);
    }
    // Reached only by a value outside the enumerators; a new Look without a case fails its rows
    // here.
    return false;
}

// One probe: the row's name, the function that makes the icon, the point for each pixmap size and
// the expected look. The points are listed separately because the drawings do not scale evenly: a
// margin of 4 stays 4 at both sizes.
struct StrokePixel
{
    const char *name;
    IconFunction icon;
    QPoint at33;
    QPoint at41;
    Look look;
};

// A few pixels that only the intended drawing gets right, at both pixmap sizes.
const StrokePixel strokePixels[] = {
        {"open: frame", ToolbarIcons::openIcon, {4, 16}, {4, 20}, Look::Stroke},
        {"open: mountain top", ToolbarIcons::openIcon, {13, 20}, {16, 26}, Look::Stroke},
        {"open: sun", ToolbarIcons::openIcon, {21, 10}, {27, 12}, Look::Stroke},
        {"open: sky", ToolbarIcons::openIcon, {8, 8}, {8, 8}, Look::Clear},
        {"export: left half of the top",
         ToolbarIcons::exportPdfIcon,
         {10, 4},
         {12, 4},
         Look::Stroke},
        {"export: gap in the top", ToolbarIcons::exportPdfIcon, {19, 4}, {24, 4}, Look::Clear},
        {"export: gap in the side", ToolbarIcons::exportPdfIcon, {28, 12}, {36, 16}, Look::Clear},
        {"export: lower side", ToolbarIcons::exportPdfIcon, {28, 22}, {36, 28}, Look::Stroke},
        {"export: arrow", ToolbarIcons::exportPdfIcon, {22, 10}, {28, 12}, Look::Stroke},
        {"export: arrow head", ToolbarIcons::exportPdfIcon, {25, 4}, {32, 4}, Look::Stroke},
        {"print: body", ToolbarIcons::printIcon, {4, 15}, {4, 19}, Look::Stroke},
        {"print: no frame above the body", ToolbarIcons::printIcon, {4, 6}, {4, 7}, Look::Clear},
        {"print: paper top", ToolbarIcons::printIcon, {16, 4}, {20, 4}, Look::Stroke},
        {"print: paper side", ToolbarIcons::printIcon, {9, 7}, {11, 8}, Look::Stroke},
        {"print: paper bottom", ToolbarIcons::printIcon, {16, 28}, {20, 36}, Look::Stroke},
        {"print: inside the paper", ToolbarIcons::printIcon, {16, 24}, {20, 31}, Look::Clear},
        {"print: status light", ToolbarIcons::printIcon, {21, 16}, {29, 18}, Look::Stroke},
        {"two columns: frame", ToolbarIcons::twoColumnsIcon, {4, 16}, {4, 20}, Look::Stroke},
        {"two columns: inside the frame",
         ToolbarIcons::twoColumnsIcon,
         {6, 16},
         {6, 20},
         Look::Clear},
        {"two columns: top left page",
         ToolbarIcons::twoColumnsIcon,
         {10, 10},
         {12, 12},
         Look::Stroke},
        {"two columns: bottom right page",
         ToolbarIcons::twoColumnsIcon,
         {20, 20},
         {26, 26},
         Look::Stroke},
        {"two columns: gap after the left column",
         ToolbarIcons::twoColumnsIcon,
         {15, 10},
         {19, 10},
         Look::Clear},
        {"two columns: gap before the right column",
         ToolbarIcons::twoColumnsIcon,
         {17, 10},
         {21, 10},
         Look::Clear},
        {"two columns: between the rows",
         ToolbarIcons::twoColumnsIcon,
         {10, 16},
         {12, 20},
         Look::Clear},
        {"page number: frame", ToolbarIcons::pageNumberIcon, {4, 16}, {4, 20}, Look::Stroke},
        {"page number: inside the frame",
         ToolbarIcons::pageNumberIcon,
         {8, 8},
         {8, 8},
         Look::Clear},
        {"auto trim: page", ToolbarIcons::autoTrimIcon, {16, 16}, {20, 20}, Look::Tint},
        {"auto trim: top left cut", ToolbarIcons::autoTrimIcon, {7, 10}, {7, 10}, Look::Stroke},
        {"auto trim: top left cut side",
         ToolbarIcons::autoTrimIcon,
         {10, 7},
         {10, 7},
         Look::Stroke},
        {"auto trim: top right cut", ToolbarIcons::autoTrimIcon, {25, 10}, {33, 10}, Look::Stroke},
        {"auto trim: bottom left cut", ToolbarIcons::autoTrimIcon, {7, 22}, {7, 30}, Look::Stroke},
        {"auto trim: cut corner", ToolbarIcons::autoTrimIcon, {6, 6}, {6, 6}, Look::Clear},
        {"auto trim: around the page", ToolbarIcons::autoTrimIcon, {6, 16}, {6, 20}, Look::Clear},
        {"decrease margins: sheet",
         ToolbarIcons::decreaseMarginsIcon,
         {4, 16},
         {4, 20},
         Look::Stroke},
        {"decrease margins: large page",
         ToolbarIcons::decreaseMarginsIcon,
         {7, 16},
         {8, 20},
         Look::Secondary},
        {"decrease margins: inside the page",
         ToolbarIcons::decreaseMarginsIcon,
         {11, 16},
         {13, 20},
         Look::Clear},
        {"increase margins: small page",
         ToolbarIcons::increaseMarginsIcon,
         {11, 16},
         {13, 20},
         Look::Secondary},
        {"increase margins: wide margin",
         ToolbarIcons::increaseMarginsIcon,
         {7, 16},
         {8, 20},
         Look::Clear},
        {"zoom in: frame", ToolbarIcons::zoomInIcon, {4, 16}, {4, 20}, Look::Stroke},
        {"zoom in: horizontal bar", ToolbarIcons::zoomInIcon, {12, 16}, {14, 20}, Look::Stroke},
        {"zoom in: vertical bar", ToolbarIcons::zoomInIcon, {16, 12}, {20, 14}, Look::Stroke},
        {"zoom in: beyond the bar", ToolbarIcons::zoomInIcon, {7, 16}, {8, 20}, Look::Clear},
        {"zoom out: horizontal bar", ToolbarIcons::zoomOutIcon, {12, 16}, {14, 20}, Look::Stroke},
        {"zoom out: no vertical bar", ToolbarIcons::zoomOutIcon, {16, 12}, {20, 14}, Look::Clear},
        {"guide: top of the dial", ToolbarIcons::guideIcon, {16, 4}, {20, 5}, Look::Stroke},
        {"guide: left of the dial", ToolbarIcons::guideIcon, {4, 16}, {5, 20}, Look::Stroke},
        {"guide: base", ToolbarIcons::guideIcon, {12, 32}, {14, 40}, Look::Stroke},
        {"guide: thin vertical ray", ToolbarIcons::guideIcon, {16, 11}, {20, 14}, Look::Partial},
        {"guide: between the rays", ToolbarIcons::guideIcon, {12, 14}, {16, 18}, Look::Clear},
        {"guide: outside the dial", ToolbarIcons::guideIcon, {4, 4}, {5, 5}, Look::Clear},
};

// The icons whose size follows the screen. updateIcon is left out because its size is fixed at 20
// pixels and it has a test of its own.
const IconFunction toolbarIcons[] = {
        ToolbarIcons::openIcon,
        ToolbarIcons::exportPdfIcon,
        ToolbarIcons::printIcon,
        ToolbarIcons::twoColumnsIcon,
        ToolbarIcons::pageNumberIcon,
        ToolbarIcons::autoTrimIcon,
        ToolbarIcons::decreaseMarginsIcon,
        ToolbarIcons::increaseMarginsIcon,
        ToolbarIcons::zoomInIcon,
        ToolbarIcons::zoomOutIcon,
        ToolbarIcons::guideIcon,
};

} // namespace

// QTest columns need both types as metatypes. The macro has to stand outside the unnamed namespace
// and before the first use in a test.
Q_DECLARE_METATYPE(IconFunction)
Q_DECLARE_METATYPE(Look)

class tst_ToolbarIcons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sizeRules_data();
    void sizeRules();
    void frame_data();
    void frame();
    void iconsFollowTheScreen();
    void strokes_data();
    void strokes();
    void pageNumberShowsOne();
    void paintIconHandsOverTheFrame();
    void updateIconIsAnOrangeArrow();
    void mainWindowShowsTheIcons();

private:
    std::unique_ptr<TestEnvironment> environment;
    // Zero until initTestCase fills it. Data functions run after that, so strokes_data() can rely
    // on it.
    ScreenSizes screen {};
};

void tst_ToolbarIcons::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
    const std::optional<ScreenSizes> sizes = expectedForScreen();
    // A failure in initTestCase stops the remaining tests, so none of them runs with sizes of
    // zero. The check also has to precede the dereference below.
    QVERIFY2(sizes, "no expected icon sizes for this screen's DPI");
    screen = *sizes;
}

// Places rows on and around both thresholds of the scale, 1.15 and 1.4. A scale equal to a
// threshold already takes the larger size, and from 1.4 on the size stays at 41.
void tst_ToolbarIcons::sizeRules_data()
{
    QTest::addColumn<bool>("hasScreen");
    QTest::addColumn<double>("s");
    QTest::addColumn<int>("pixmap");
    QTest::addColumn<int>("toolbar");

    // The scale in this row is ignored; sizeRules() passes an empty optional instead, which must
    // give the same sizes as 96 dpi.
    QTest::newRow("no screen") << false << 0.0 << 33 << 32;
    QTest::newRow("96 dpi") << true << 1.0 << 33 << 32;
    // 110 / 96 is about 1.146, just short of 1.15, so the smallest size still applies.
    QTest::newRow("110 dpi") << true << 110 / 96.0 << 33 << 32;
    QTest::newRow("1.15 is inclusive") << true << 1.15 << 37 << 36;
    QTest::newRow("120 dpi") << true << 1.25 << 37 << 36;
    QTest::newRow("just below 1.4") << true << 1.399 << 37 << 36;
    QTest::newRow("1.4 is inclusive") << true << 1.4 << 41 << 40;
    QTest::newRow("144 dpi") << true << 1.5 << 41 << 40;
    QTest::newRow("1.6") << true << 1.6 << 41 << 40;
    QTest::newRow("168 dpi") << true << 1.75 << 41 << 40;
    QTest::newRow("192 dpi") << true << 2.0 << 41 << 40;
}

void tst_ToolbarIcons::sizeRules()
{
    QFETCH(bool, hasScreen);
    QFETCH(double, s);
    const std::optional<double> scale = hasScreen ? std::optional<double>(s) : std::nullopt;

    // QTEST compares with the data column of the given name, so the expected values need no
    // QFETCH.
    QTEST(ToolbarIcons::iconPixelSize(scale), "pixmap");
    QTEST(ToolbarIcons::toolbarIconSize(scale), "toolbar");
}

// The corners are inclusive, as in QRect(QPoint, QPoint). With side 33 and margin 4 the last
// column is 33 - 1 - 4 = 28, and 4 to 28 makes 25 columns.
void tst_ToolbarIcons::frame_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("margin");
    QTest::addColumn<QRect>("frame");

    QTest::newRow("96 dpi") << QSize(33, 33) << 4 << QRect(QPoint(4, 4), QPoint(28, 28));
    QTest::newRow("144 dpi") << QSize(41, 41) << 4 << QRect(QPoint(4, 4), QPoint(36, 36));
    QTest::newRow("guide margin") << QSize(33, 33) << 2 << QRect(QPoint(2, 2), QPoint(30, 30));
    // Here the last column would be 32 - 1 - 4 = 27, giving 24 columns. Dropping one ends the
    // frame at 26 with 23 columns, an odd number.
    QTest::newRow("even side loses a column")
            << QSize(32, 32) << 4 << QRect(QPoint(4, 4), QPoint(26, 26));
    // The width would run from 4 to 35, which is 32 columns, and is cut to 34. The height runs
    // from 4 to 28, is odd already and stays.
    QTest::newRow("only the even direction shrinks")
            << QSize(40, 33) << 4 << QRect(QPoint(4, 4), QPoint(34, 28));
}

void tst_ToolbarIcons::frame()
{
    QFETCH(QSize, size);
    QFETCH(int, margin);

    const QRect frame = ToolbarIcons::iconFrame(size, margin);
    QTEST(frame, "frame");
    // An odd side has a middle pixel, so a centred line can lie exactly on it. This must hold for
    // each row, whatever its input.
    QCOMPARE(frame.width() % 2, 1);
    QCOMPARE(frame.height() % 2, 1);
}

void tst_ToolbarIcons::iconsFollowTheScreen()
{
    for (IconFunction icon : toolbarIcons) {
        const QImage image = render(icon());
        QCOMPARE(image.size(), QSize(screen.pixmap, screen.pixmap));
        // Pixel coordinates start at 0, so the last column of 33 is 32.
        const int last = screen.pixmap - 1;
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)})
            QCOMPARE(image.pixelColor(corner).alpha(), 0);
        // Painting keeps no state: a second call gives the same picture.
        QCOMPARE(render(icon()), image);
    }
}

void tst_ToolbarIcons::strokes_data()
{
    QTest::addColumn<IconFunction>("icon");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<Look>("look");

    // Adds one row per probe, with the coordinates for this screen's pixmap. initTestCase allows
    // 33 or 41 only, so anything but 33 means 41.
    for (const StrokePixel &pixel : strokePixels)
        QTest::newRow(pixel.name) << pixel.icon << (screen.pixmap == 33 ? pixel.at33 : pixel.at41)
                                  << pixel.look;
}

void tst_ToolbarIcons::strokes()
{
    QFETCH(IconFunction, icon);
    QFETCH(QPoint, point);
    QFETCH(Look, look);

    const QColor pixel = render(icon()).pixelColor(point);
    // The message gives the point and the colour with its alpha in front, since many failures are
    // a matter of alpha alone.
    QVERIFY2(looksLike(pixel, look),
             qPrintable(QStringLiteral("pixel (%1, %2) is %3")
                                .arg(point.x())
                                .arg(point.y())
                                .arg(pixel.name(QColor::HexArgb))));
}

// Finds the digit by its bounding box instead of by fixed pixels, because its exact shape depends
// on the font. The box must be taller than wide, large enough and near the centre.
void tst_ToolbarIcons::pageNumberShowsOne()
{
    const QImage image = render(ToolbarIcons::pageNumberIcon());
    // Look inside the frame's stroke for the digit.
    const QRect inside = ToolbarIcons::iconFrame(image.size()).adjusted(3, 3, -3, -3);
    // Starts empty and grows by each pixel of at least half alpha. Fainter antialiased edges are
    // skipped so that they do not widen the box.
    QRect digit;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (image.pixelColor(x, y).alpha() >= 128)
                digit |= QRect(x, y, 1, 1);

    // An empty box means that nothing was drawn inside the frame; the checks below would then say
    // little.
    QVERIFY(!digit.isEmpty());
    QVERIFY(digit.height() > digit.width());
    // At 33 pixels the digit has to be at least 11 high, at 41 at least 13 because of the integer
    // division.
    QVERIFY(digit.height() >= screen.pixmap / 3);
    const QPoint centre = ToolbarIcons::iconFrame(image.size()).center();
    // With a 33 pixel icon the centre is 16, so the digit's centre may lie from 14 to 18. The
    // slack covers the font's side bearings and the rounding of center() for even sizes.
    QVERIFY(qAbs(digit.center().x() - centre.x()) <= 2);
    QVERIFY(qAbs(digit.center().y() - centre.y()) <= 2);
}

// Calls paintIcon with a callback that records what it is given and draws one point. This covers
// the frame, the render hints and the pen that the drawings start from.
void tst_ToolbarIcons::paintIconHandsOverTheFrame()
{
    QPixmap pixmap(33, 33);
    // A new pixmap has undefined content, so without this the alpha check at the end could pass by
    // chance.
    pixmap.fill(Qt::transparent);
    QRect seen;
    QPen pen;
    QPainter::RenderHints hints;
    ToolbarIcons::paintIcon(pixmap, Qt::red, 6, [&](QPainter &painter, const QRect &frame) {
        // The values are copied out and compared after the call, so a mismatch does not leave the
        // callback early.
        seen = frame;
        pen = painter.pen();
        hints = painter.renderHints();
        painter.drawPoint(frame.center());
    });

    // The last column and row are 33 - 1 - 6 = 26, so the frame's centre is (16, 16).
    QCOMPARE(seen, QRect(QPoint(6, 6), QPoint(26, 26)));
    QVERIFY(hints.testFlag(QPainter::Antialiasing));
    QVERIFY(hints.testFlag(QPainter::SmoothPixmapTransform));
    QVERIFY(hints.testFlag(QPainter::TextAntialiasing));
    QCOMPARE(pen.color(), QColor(Qt::red));
    QCOMPARE(pen.widthF(), 3.0);
    QCOMPARE(pen.capStyle(), Qt::RoundCap);
    // The callback's point at the centre has to show up in the caller's pixmap.
    QVERIFY(pixmap.toImage().pixelColor(16, 16).alpha() > 0);
}

void tst_ToolbarIcons::updateIconIsAnOrangeArrow()
{
    const QImage image = render(ToolbarIcons::updateIcon());
    // This size is the same on every screen, so fixed coordinates will do.
    QCOMPARE(image.size(), QSize(20, 20));
    const QColor orange(255, 159, 10);

    QCOMPARE(image.pixelColor(10, 8), orange); // shaft
    QCOMPARE(image.pixelColor(10, 13), orange); // tip
    QCOMPARE(image.pixelColor(10, 17), orange); // the line it points at
    // The line reaches from about 4 to 16, and the points at 2 and 18 further down must be clear.
    // Together they fix its length on both sides.
    QCOMPARE(image.pixelColor(4, 17), orange);
    QCOMPARE(image.pixelColor(16, 17), orange);
    // The slanted edges of the head are antialiased, so only a minimum alpha is checked instead of
    // the exact colour.
    QVERIFY(image.pixelColor(7, 11).alpha() > 100); // head
    QVERIFY(image.pixelColor(13, 11).alpha() > 100);
    for (const QPoint clear :
         {QPoint(0, 0), QPoint(10, 1), QPoint(2, 17), QPoint(18, 17), QPoint(5, 5), QPoint(19, 19)})
        QCOMPARE(image.pixelColor(clear).alpha(), 0);
}

// Looks up actions by their tooltips, so renaming one means changing the list here as well.
// Actions outside the list are ignored, apart from the quit command, which must have no icon.
void tst_ToolbarIcons::mainWindowShowsTheIcons()
{
    const MainWindow window;

    const QStringList withIcon = {"打开文件", "导出为PDF", "打印", "双排", "页码", "自动切边",
                                  "减少边距", "增加边距",  "放大", "缩小", "关于"};
    QStringList found;
    for (const QAction *action : window.findChildren<QAction *>()) {
        if (withIcon.contains(action->toolTip())) {
            // Each match is recorded, duplicates included, so the comparison below notices a
            // missing action as well as one that exists twice.
            found << action->toolTip();
            QCOMPARE(render(action->icon()).size(), QSize(screen.pixmap, screen.pixmap));
        } else if (action->toolTip() == QStringLiteral("退出")) {
            QVERIFY(action->icon().isNull());
        }
    }
    // The order of findChildren need not be that of the list, so both sides are sorted first.
    found.sort();
    QStringList expected = withIcon;
    expected.sort();
    QCOMPARE(found, expected);

    const auto *toolbar = window.findChild<QToolBar *>(QStringLiteral("mainToolbar"));
    QVERIFY(toolbar);
    QCOMPARE(toolbar->iconSize(), QSize(screen.toolbar, screen.toolbar));

    const QPushButton *updateButton = nullptr;
    for (const QPushButton *button : window.findChildren<QPushButton *>())
        if (button->toolTip() == QStringLiteral("点击下载最新版本"))
            updateButton = button;
    // Stays null when no button has the tooltip, and has to be checked before the button is used.
    QVERIFY(updateButton);
    // Compares the pictures themselves, as two separately made QIcon objects have no equality of
    // their own.
    QCOMPARE(render(updateButton->icon()), render(ToolbarIcons::updateIcon()));
    // The button shows the 20 pixel picture at 16 pixels.
    QCOMPARE(updateButton->iconSize(), QSize(16, 16));
}

QTEST_MAIN(tst_ToolbarIcons)
#include "tst_toolbaricons.moc"

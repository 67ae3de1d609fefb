/*
 * Checks the splitter on live widgets: its fixed settings, the pixels its handle paints in each
 * mouse state, and how far the handle can be dragged. The look cases are table driven: a row names
 * the events to send to the handle, then the fill and marks expected in a grab of it. The expected
 * fills are blended over white in advance, so the splitter must have a white background when it is
 * grabbed.
 */
#include "support/testenvironment.h"
#include "views/customsplitter.h"
#include "views/customsplitterhandle.h"
#include "views/leftview.h"
#include "views/mainview.h"

#include <QEnterEvent>
#include <QtTest>

#include <memory>

namespace {

// The 6 pixel handle leaves 600 for the two sides. The mark positions in the table below depend on
// the height of 400.
const QSize splitterSize(606, 400);
// A point of the handle away from every mark, where only the background fill shows.
const QPoint plainPoint(2, 100);

// What a colour of the handle gives over the white splitter behind it.
QColor overWhite(const QColor &colour)
{
    // Alpha blending against 255 in whole numbers: black at alpha 8 gives 255 - 8 = 247. The
    // division cuts towards zero, so uneven results come out slightly light: red 74 at alpha 90
    // gives 255 - 63 = 192.
    const auto channel = [&colour](int value) {
        return 255 + (value - 255) * colour.alpha() / 255;
    };
    return QColor(channel(colour.red()), channel(colour.green()), channel(colour.blue()));
}

bool isClose(const QColor &actual, const QColor &expected)
{
    // Leaves room for rounding, yet stays below the 8 levels between the resting fill and bare
    // white.
    const int tolerance = 3;
    return qAbs(actual.red() - expected.red()) <= tolerance
            && qAbs(actual.green() - expected.green()) <= tolerance
            && qAbs(actual.blue() - expected.blue()) <= tolerance;
}

QString describe(const QColor &colour)
{
    return QStringLiteral("rgb(%1, %2, %3)")
            .arg(colour.red())
            .arg(colour.green())
            .arg(colour.blue());
}

} // namespace

class tst_CustomSplitter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void construction();
    void handleLooks_data();
    void handleLooks();
    void neitherSideCollapses();

private:
    // Made in initTestCase, which Qt Test runs before the other slots, and kept until the test
    // object is destroyed.
    std::unique_ptr<TestEnvironment> environment;
};

void tst_CustomSplitter::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
}

void tst_CustomSplitter::construction()
{
    CustomSplitter splitter;
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);

    QCOMPARE(splitter.orientation(), Qt::Horizontal);
    QCOMPARE(splitter.handleWidth(), 6);
    QVERIFY(!splitter.childrenCollapsible());
    // Handle 1 lies between the two widgets; Qt keeps handle 0 hidden. The cast gives null for a
    // handle of another class, which fails the check.
    QVERIFY(qobject_cast<CustomSplitterHandle *>(splitter.handle(1)));
    // Without tracking, a widget gets move events only while a button is held.
    QVERIFY(splitter.handle(1)->testAttribute(Qt::WA_MouseTracking));
}

void tst_CustomSplitter::handleLooks_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QColor>("fill");
    // Points on the marks of that look (grip dots, chevrons, dot rows), each lighter by at
    // least minContrast than the plain fill of its column.
    QTest::addColumn<QList<QPoint>>("marks");
    QTest::addColumn<int>("minContrast");

    // The three fills work out as rgb(247, 247, 247), rgb(192, 216, 245) and rgb(40, 126, 212).
    const QColor rest = overWhite(QColor(0, 0, 0, 8));
    const QList<QPoint> restMarks {{0, 195}, {0, 199}, {0, 203}, {4, 195}, {4, 199}, {4, 203}};
    const QColor hover = overWhite(QColor(74, 144, 226, 90));
    const QList<QPoint> hoverMarks {{2, 196}, {2, 25}, {5, 25}, {2, 375}};
    const QColor pressed = overWhite(QColor(0, 102, 204, 215));
    const QList<QPoint> pressedMarks {{2, 197}, {2, 203}, {2, 20}, {5, 20}, {2, 380}};

    // Over a fill of 247 a mark can gain at most 8 levels, hence the contrast of 3. The blue fills
    // have red at 192 and 40, which leaves room for 20.
    QTest::newRow("at rest") << QStringList() << rest << restMarks << 3;
    QTest::newRow("under the pointer") << QStringList {"enter"} << hover << hoverMarks << 20;
    QTest::newRow("pressed") << QStringList {"enter", "press"} << pressed << pressedMarks << 20;
    QTest::newRow("released over it")
            << QStringList {"enter", "press", "release"} << hover << hoverMarks << 20;
    QTest::newRow("pointer gone") << QStringList {"enter", "press", "release", "leave"} << rest
                                  << restMarks << 3;
    // Here the release arrives after the pointer has gone, so it must end in the resting look and
    // not the hover one.
    QTest::newRow("released after leaving")
            << QStringList {"enter", "press", "leave", "release"} << rest << restMarks << 3;
}

void tst_CustomSplitter::handleLooks()
{
    QFETCH(QStringList, events);
    QFETCH(QColor, fill);
    QFETCH(QList<QPoint>, marks);
    QFETCH(int, minContrast);

    CustomSplitter splitter;
    splitter.setAutoFillBackground(true);
    QPalette palette = splitter.palette();
    palette.setColor(QPalette::Window, Qt::white);
    splitter.setPalette(palette);
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.resize(splitterSize);
    splitter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splitter));
    QSplitterHandle *handle = splitter.handle(1);
    // The sample points are in handle coordinates and mean nothing at another size.
    QCOMPARE(handle->size(), QSize(6, 400));

    for (const QString &event : events) {
        if (event == QLatin1String("enter")) {
            QEnterEvent enter(plainPoint, plainPoint, handle->mapToGlobal(plainPoint));
            // sendEvent delivers at once, so the handle has handled this event before the next
            // name is read.
            QCoreApplication::sendEvent(handle, &enter);
        } else if (event == QLatin1String("leave")) {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(handle, &leave);
        } else if (event == QLatin1String("press")) {
            QTest::mousePress(handle, Qt::LeftButton, {}, plainPoint);
        } else {
            // Any name other than the three above is taken as a release.
            QTest::mouseRelease(handle, Qt::LeftButton, {}, plainPoint);
        }
    }

    // Cut to the handle, so at a device pixel ratio of 1 the handle's points serve directly as
    // pixel positions.
    const QImage image = splitter.grab(handle->geometry()).toImage();
    const QColor background = image.pixelColor(plainPoint);
    QVERIFY2(isClose(background, fill),
             qPrintable(describe(background) + QStringLiteral(" instead of ") + describe(fill)));
    for (const QPoint &mark : marks) {
        const QColor pixel = image.pixelColor(mark);
        // Red is the lowest channel of the blue fills, so it has the most room to rise where a
        // mark is lighter.
        const QColor plain = image.pixelColor(mark.x(), plainPoint.y());
        QVERIFY2(pixel.red() >= plain.red() + minContrast,
                 qPrintable(QStringLiteral("no mark at (%1, %2): %3")
                                    .arg(mark.x())
                                    .arg(mark.y())
                                    .arg(describe(pixel))));
    }
}

void tst_CustomSplitter::neitherSideCollapses()
{
    CustomSplitter splitter;
    auto *left = new LeftView;
    auto *right = new MainView;
    splitter.addWidget(left);
    splitter.addWidget(right);
    splitter.resize(splitterSize);
    splitter.setSizes({300, 300});
    splitter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splitter));
    QSplitterHandle *handle = splitter.handle(1);

    const QPoint grip(2, 100);
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // 2000 pixels is far beyond the splitter's width of 606, so only the side's minimum can stop
    // the drag.
    QTest::mouseMove(handle, grip - QPoint(2000, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(2000, 0));
    // Checked separately, because with a hint of 0 the comparison below would pass on a collapsed
    // side.
    QVERIFY2(left->width() > 0, qPrintable(QString::number(left->width())));
    QCOMPARE(left->width(), left->minimumSizeHint().width());

    // Points are relative to the handle, so the same grip works from wherever the first drag left
    // it.
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(2000, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(2000, 0));
    QVERIFY2(right->width() > 0, qPrintable(QString::number(right->width())));
    QCOMPARE(right->width(), right->minimumSizeHint().width());
}

QTEST_MAIN(tst_CustomSplitter)
#include "tst_customsplitter.moc"

/*
 * Checks that the left view scales its scene so that the sheets take up 0.8 of the viewport's
 * width. The rule is tried by direct calls, then through a resize event, and last in a whole
 * window, where switching the page layout changes the scene but must leave the scale alone.
 */
#include "document/document.h"
#include "mainwindow/mainwindow.h"
#include "support/testenvironment.h"
#include "views/leftview.h"

#include <QGraphicsScene>
#include <QResizeEvent>
#include <QtTest>

#include <memory>

class tst_LeftView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fitToWidth_data();
    void fitToWidth();
    void resizeFitsToNewWidth();
    void layoutSwitchKeepsScale();

private:
    std::unique_ptr<TestEnvironment> environment;
};

void tst_LeftView::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
}

void tst_LeftView::fitToWidth_data()
{
    QTest::addColumn<double>("viewportWidth");
    QTest::addColumn<double>("sheetWidth");
    QTest::addColumn<double>("scale");

    // The scale is viewport width * 0.8 / sheet width: 500 * 0.8 / 1200 = 1/3, and 960 * 0.8 / 240
    // = 3.2.
    QTest::newRow("sheets wider than the view") << 500.0 << 1200.0 << 1.0 / 3;
    QTest::newRow("sheets as wide as the view") << 1000.0 << 1000.0 << 0.8;
    QTest::newRow("sheets narrower than the view") << 960.0 << 240.0 << 3.2;
}

void tst_LeftView::fitToWidth()
{
    QFETCH(double, viewportWidth);
    QFETCH(double, sheetWidth);
    QFETCH(double, scale);

    QGraphicsScene scene(0, 0, sheetWidth, 20000);
    LeftView view;
    view.setScene(&scene);
    // A leftover scale of 7 shows that fitting replaces the old transform; multiplying onto it
    // would give 7 times the expected value.
    view.setTransform(QTransform::fromScale(7, 7));
    view.fitToWidth(viewportWidth);

    QVERIFY(qFuzzyCompare(view.transform().m11(), scale));
    QVERIFY(qFuzzyCompare(view.transform().m22(), scale));
    QVERIFY(view.transform().isScaling() && !view.transform().isRotating());
}

void tst_LeftView::resizeFitsToNewWidth()
{
    QGraphicsScene scene(0, 0, 1200, 20000);
    LeftView view;
    view.setScene(&scene);

    // Old and new size are equal, and the view must still fit: 600 * 0.8 / 1200 = 0.4. The 600
    // comes from the event, as the test never resizes the view itself.
    QResizeEvent event(QSize(600, 400), QSize(600, 400));
    QCoreApplication::sendEvent(view.viewport(), &event);

    QVERIFY(qFuzzyCompare(view.transform().m11(), 0.4));
}

void tst_LeftView::layoutSwitchKeepsScale()
{
    QImage image(700, 9000, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QString path = environment->dir() + QStringLiteral("/long.png");
    QVERIFY(image.save(path));
    MainWindow window;
    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.loadImage(path);
    const LeftView *leftView = window.findChild<LeftView *>();
    // A failed check leaves the function, so the pointer is not used when null.
    QVERIFY(leftView);
    const QTransform fitted = leftView->transform();
    // Worked out from the real viewport, whose share of the 1000 pixel window is up to the layout.
    const double expected = leftView->viewport()->width() * 0.8
            / window.document()->singleScene()->sceneRect().width();
    QVERIFY(qFuzzyCompare(fitted.m11(), expected));

    // The four-up sheets are as wide as the single ones, so the scale is already right.
    window.onTwoColsClicked();
    QCOMPARE(leftView->scene(), window.document()->quadScene());
    QCOMPARE(window.document()->quadScene()->sceneRect().width(),
             window.document()->singleScene()->sceneRect().width());
    QCOMPARE(leftView->transform(), fitted);

    // The same slot works as a toggle: the second call brings the single sheets back.
    window.onTwoColsClicked();
    QCOMPARE(leftView->scene(), window.document()->singleScene());
    QCOMPARE(leftView->transform(), fitted);
}

QTEST_MAIN(tst_LeftView)
#include "tst_leftview.moc"

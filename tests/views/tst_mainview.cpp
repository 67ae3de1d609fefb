/*
 * Checks that the main view scales its scene to the viewport's width times a zoom factor, and when
 * it does so. Direct calls cover the formula, resize events show that an unchanged size leaves the
 * transform alone, and the window's zoom slots are stepped to both limits with the scale checked
 * after each click.
 */
#include "document/document.h"
#include "mainwindow/mainwindow.h"
#include "support/testenvironment.h"
#include "views/mainview.h"

#include <QGraphicsScene>
#include <QResizeEvent>
#include <QtTest>

#include <memory>

class tst_MainView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fitToWidth_data();
    void fitToWidth();
    void resizeRefitsOnlyOnChange();
    void zoomSteps_data();
    void zoomSteps();

private:
    std::unique_ptr<TestEnvironment> environment;
};

void tst_MainView::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
}

void tst_MainView::fitToWidth_data()
{
    QTest::addColumn<double>("viewportWidth");
    QTest::addColumn<double>("sceneWidth");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("scale");

    // The scale is viewport width * zoom / scene width: 1000 * 0.75 / 2000 = 0.375. Nothing caps
    // it at 1, so a scene of 500 is enlarged to 1.5.
    QTest::newRow("wide image at start zoom") << 1000.0 << 2000.0 << 0.75 << 0.375;
    QTest::newRow("narrow image enlarged") << 1000.0 << 500.0 << 0.75 << 1.5;
    QTest::newRow("closest zoom") << 800.0 << 1600.0 << 0.9 << 0.45;
    QTest::newRow("farthest zoom") << 800.0 << 1600.0 << 0.45 << 0.225;
}

void tst_MainView::fitToWidth()
{
    QFETCH(double, viewportWidth);
    QFETCH(double, sceneWidth);
    QFETCH(double, zoom);
    QFETCH(double, scale);

    QGraphicsScene scene(0, 0, sceneWidth, 30000);
    MainView view;
    view.setScene(&scene);
    // The factor has to be set first, since the fit below is computed from it.
    view.setZoomFactor(zoom);
    view.fitToWidth(viewportWidth);

    QCOMPARE(view.transform(), QTransform::fromScale(scale, scale));
}

void tst_MainView::resizeRefitsOnlyOnChange()
{
    // A view hears of its viewport's size: that is where resizes arrive.
    QGraphicsScene scene(0, 0, 2000, 3000);
    MainView view;
    view.setScene(&scene);
    const QTransform custom = QTransform::fromScale(2, 2);
    view.setTransform(custom);

    // With equal sizes no refit may happen, so the custom scale of 2 survives.
    QResizeEvent unchanged(QSize(1000, 600), QSize(1000, 600));
    QCoreApplication::sendEvent(view.viewport(), &unchanged);
    QCOMPARE(view.transform(), custom);

    // The refit drops the custom scale and uses the starting zoom of 0.75: 800 * 0.75 / 2000 =
    // 0.3.
    QResizeEvent narrower(QSize(800, 600), QSize(1000, 600));
    QCoreApplication::sendEvent(view.viewport(), &narrower);
    QCOMPARE(view.transform(), QTransform::fromScale(0.3, 0.3));
}

void tst_MainView::zoomSteps_data()
{
    QTest::addColumn<bool>("zoomIn");
    QTest::addColumn<QList<double>>("levels");

    // Steps of 0.05 from the starting 0.75. The repeated values at the end are clicks made at the
    // limits, 0.9 and 0.45, which must change nothing.
    QTest::newRow("in") << true << QList<double> {0.8, 0.85, 0.9, 0.9, 0.9};
    QTest::newRow("out") << false << QList<double> {0.7, 0.65, 0.6, 0.55, 0.5, 0.45, 0.45};
}

void tst_MainView::zoomSteps()
{
    QFETCH(bool, zoomIn);
    QFETCH(QList<double>, levels);

    MainWindow window;
    const MainView *mainView = window.findChild<MainView *>();
    QVERIFY(mainView);
    window.resize(1200, 800);
    QCOMPARE(mainView->zoomFactor(), 0.75);
    // Both widths are read once, after the resize, so the checks in the loop also need the clicks
    // to leave them unchanged.
    const double viewportWidth = mainView->viewport()->width();
    const double sceneWidth = window.document()->pageScene()->sceneRect().width();

    for (const double level : levels) {
        if (zoomIn)
            window.onZoominClicked();
        else
            window.onZoomoutClicked();
        // Compared with a tolerance, as steps of 0.05 have no exact binary form and may miss the
        // listed value by a rounding error.
        QVERIFY(qFuzzyCompare(mainView->zoomFactor(), level));
        // Each step refits the view at once.
        QVERIFY(qFuzzyCompare(mainView->transform().m11(),
                              viewportWidth * mainView->zoomFactor() / sceneWidth));
    }
}

// The test class is declared in this source file, so the moc output for its Q_OBJECT is included
// below; without it the program would not link.
QTEST_MAIN(tst_MainView)
#include "tst_mainview.moc"

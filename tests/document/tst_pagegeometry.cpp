/*
 * Checks how PageGeometry divides an image into pages of equal height, from a table of image sizes
 * and expected page tops. The page height and count are compared first; then every band is walked
 * row by row to prove that the bands together cover each image row exactly once and that no page
 * is empty.
 */
#include "document/pagegeometry.h"

#include "support/testenvironment.h"

#include <QtTest>

#include <memory>

class tst_PageGeometry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pages_data();
    void pages();

private:
    std::unique_ptr<TestEnvironment> environment;
};

void tst_PageGeometry::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
}

void tst_PageGeometry::pages_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("pageHeight");
    QTest::addColumn<QList<int>>("tops");

    QTest::newRow("100 x 950") << 100 << 950 << 142 << QList<int> {0, 142, 284, 426, 568, 710, 852};
    QTest::newRow("narrow image") << 11 << 100 << 15 << QList<int> {0, 15, 30, 45, 60, 75, 90};
    // Three full pages: a fourth would start at row 426, just past the last row.
    QTest::newRow("exact multiple") << 100 << 142 * 3 << 142 << QList<int> {0, 142, 284};
    QTest::newRow("smallest image") << 11 << 11 << 15 << QList<int> {0};
    QTest::newRow("one row more") << 1080 << 1542 + 1 << 1542 << QList<int> {0, 1542};
}

void tst_PageGeometry::pages()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, pageHeight);
    QFETCH(QList<int>, tops);

    QCOMPARE(PageGeometry::pageHeight(width), pageHeight);
    QCOMPARE(PageGeometry::pageCount(width, height), tops.size());

    QList<int> coverage(height, 0);
    for (int i = 0; i < tops.size(); ++i) {
        const QRectF band = PageGeometry::band(i, width);
        QCOMPARE(band, QRectF(0, tops.at(i), width, pageHeight));
        int rowsOnPage = 0;
        // QRectF::bottom() is top plus height, so it is already the next page's first row. The
        // height check cuts the last page short: with 950 rows, the page at 852 has 98.
        for (int y = int(band.top()); y < int(band.bottom()) && y < height; ++y, ++rowsOnPage)
            ++coverage[y];
        QVERIFY2(rowsOnPage > 0, "no page may be empty");
    }
    QCOMPARE(coverage, QList<int>(height, 1));
}

QTEST_MAIN(tst_PageGeometry)
#include "tst_pagegeometry.moc"

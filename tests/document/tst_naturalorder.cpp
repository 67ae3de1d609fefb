/*
 * Checks that NaturalOrder::sorted() puts file names in the order a reader expects. QtTest runs
 * sorted() once per row of sorted_data(), which pairs a shuffled list with its expected order; the
 * two share only the column names.
 */
#include "document/naturalorder.h"

#include <QtTest>

class tst_NaturalOrder : public QObject
{
    Q_OBJECT

private slots:
    void sorted_data();
    void sorted();
};

void tst_NaturalOrder::sorted_data()
{
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("numbers by value") << QStringList {"shot-10.png", "shot-2.png", "shot-1.png"}
                                      << QStringList {"shot-1.png", "shot-2.png", "shot-10.png"};
    QTest::newRow("letter case ignored") << QStringList {"Shot-10.png", "shot-2.png", "SHOT-3.png"}
                                         << QStringList {"shot-2.png", "SHOT-3.png", "Shot-10.png"};
    // By value 010 is 10 and follows 9; compared character by character, its 0 would come first.
    QTest::newRow("leading zeros") << QStringList {"page 010.jpg", "page 9.jpg", "page 0011.jpg"}
                                   << QStringList {"page 9.jpg", "page 010.jpg", "page 0011.jpg"};
    // The folders run against the numbers, so comparing whole paths would put /a/img10.png first.
    QTest::newRow("by file name, not folder")
            << QStringList {"/b/img2.png", "/a/img10.png", "/c/img1.png"}
            << QStringList {"/c/img1.png", "/b/img2.png", "/a/img10.png"};
    QTest::newRow("screenshots of a day")
            << QStringList {"Screenshot_20240105-101500.png", "Screenshot_20240105-094500.png",
                            "Screenshot_20240104-235900.png"}
            << QStringList {"Screenshot_20240104-235900.png", "Screenshot_20240105-094500.png",
                            "Screenshot_20240105-101500.png"};
}

void tst_NaturalOrder::sorted()
{
    QFETCH(QStringList, given);
    QFETCH(QStringList, expected);
    QCOMPARE(NaturalOrder::sorted(given), expected);
}

QTEST_GUILESS_MAIN(tst_NaturalOrder)
#include "tst_naturalorder.moc"

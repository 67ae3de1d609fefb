/*
 * Checks the two pure computations behind a text layer: whether two neighbouring words need a
 * space between them, and which PDF text operators a line of word boxes turns into. Neither needs
 * a PDF file or a recogniser.
 */
#include "output/textlayer.h"

#include <QtTest>

class tst_TextLayer : public QObject
{
    Q_OBJECT

private slots:
    void spacesBetweenWords_data();
    void spacesBetweenWords();
    void wordsAreStretchedOverTheirBoxes();
};

void tst_TextLayer::spacesBetweenWords_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("joined");

    // One Chinese or Japanese side is enough for joined to be true; two words in Latin or Cyrillic
    // letters, or two numbers, keep their space.
    QTest::newRow("English words") << "quick"
                                   << "brown" << false;
    QTest::newRow("Chinese characters") << "开"
                                        << "会" << true;
    QTest::newRow("Chinese before English") << "使用"
                                            << "Qt" << true;
    QTest::newRow("English before Chinese") << "Qt"
                                            << "开发" << true;
    QTest::newRow("Japanese kana") << "ひらがな"
                                   << "カタカナ" << true;
    QTest::newRow("full-width comma") << "好"
                                      << "，" << true;
    // This character takes two QChars, a surrogate pair, so a rule that looked at a single QChar
    // would miss it.
    QTest::newRow("ideograph beyond the BMP") << "𠀋"
                                              << "a" << true;
    QTest::newRow("digits") << "2027"
                            << "01" << false;
    QTest::newRow("Cyrillic") << "привет"
                              << "мир" << false;
}

void tst_TextLayer::spacesBetweenWords()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, joined);

    QCOMPARE(TextLayer::joinsWithoutSpace(before, after), joined);
}

void tst_TextLayer::wordsAreStretchedOverTheirBoxes()
{
    // A line 20 pixels tall from row 100: baseline at 116. "ab" over 40 pixels is four glyph
    // widths of a size 20 wide; the space fills the gap to "cd"; "cd" reaches "开", which
    // ends where "会" starts though its box reaches further: no space, no overlap.
    TextLayer layer;
    layer.lines.append({{{QStringLiteral("ab"), QRectF(10, 100, 40, 20)},
                         {QStringLiteral("cd"), QRectF(60, 100, 20, 20)},
                         {QStringLiteral("开"), QRectF(90, 100, 30, 20)},
                         {QStringLiteral("会"), QRectF(115, 100, 20, 20)}},
                        QRectF(10, 100, 125, 20)});

    // Font size is 1, so the matrix does all scaling: the first number is the width to fill
    // divided by half the glyph count. "ab" gives 40 / 1 = 40, the space 10 / 0.5 = 20, "cd"
    // stretched from 60 to 90 gives 30 / 1 = 30, and "开" cut at 115 gives 25 / 0.5 = 50. Mode 3
    // makes the text invisible, and the negative height keeps it upright where y grows downwards.
    QCOMPARE(layer.content("F"),
             QByteArray("BT 3 Tr /F 1 Tf\n"
                        "40.00 0 0 -20.00 10.00 116.00 Tm <00610062> Tj\n"
                        "20.00 0 0 -20.00 50.00 116.00 Tm <0020> Tj\n"
                        "30.00 0 0 -20.00 60.00 116.00 Tm <00630064> Tj\n"
                        "50.00 0 0 -20.00 90.00 116.00 Tm <5f00> Tj\n"
                        "40.00 0 0 -20.00 115.00 116.00 Tm <4f1a> Tj\n"
                        "ET\n"));
}

QTEST_GUILESS_MAIN(tst_TextLayer)
#include "tst_textlayer.moc"

/*
 * Draws pages in memory and checks what OcrEngine::prepared makes of them, then checks which
 * languages the engine reports as missing and which packages it names for them. QtTest calls a
 * test once for each row its _data method adds, and QFETCH reads that row's values by column name,
 * so names and types must agree between the two.
 */
#include "output/ocrengine.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

QImage pageOfText(const QColor &ground, const QColor &ink, const QString &family, int pixelSize,
                  const QString &text)
{
    QImage page(1080, 1543, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the ground has to be filled in before anything is
    // painted.
    page.fill(ground);
    QPainter painter(&page);
    QFont font(family);
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(ink);
    // The line spacing follows the size: at 16 px the baselines lie at 60, 92, 124 and so on. The
    // size must be above zero, or the loop never ends.
    for (int y = 60; y < 1400; y += pixelSize * 2)
        painter.drawText(40, y, text);
    return page;
}

} // namespace

class tst_OcrEngine : public QObject
{
    Q_OBJECT

private slots:
    void pagesAreReadAsAReaderSeesThem_data();
    void pagesAreReadAsAReaderSeesThem();
    void missingLanguages_data();
    void missingLanguages();
};

void tst_OcrEngine::pagesAreReadAsAReaderSeesThem_data()
{
    QTest::addColumn<QImage>("page");
    QTest::addColumn<int>("scale");
    // The grey of the frame the engine gets around the page: the page's ground, dark on light.
    QTest::addColumn<int>("ground");

    const QString latin = QStringLiteral("Small screen text of a web page");
    const QString sans = QStringLiteral("Liberation Sans");
    QTest::newRow("16 px text on white")
            << pageOfText(Qt::white, Qt::black, sans, 16, latin) << 2 << 255;
    // The expected frame is the inverted ground: 255 - 30 = 225.
    QTest::newRow("16 px text on a dark theme")
            << pageOfText(QColor(30, 30, 30), QColor(220, 220, 220), sans, 16, latin) << 2 << 225;
    QTest::newRow("30 px chat text on grey")
            << pageOfText(QColor(237, 237, 237), Qt::black, QStringLiteral("Noto Sans CJK SC"), 30,
                          QStringLiteral("今天下午开会讨论项目进度"))
            << 1 << 237;
    QImage blank(700, 1000, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QTest::newRow("blank page") << blank << 1 << 255;
}

void tst_OcrEngine::pagesAreReadAsAReaderSeesThem()
{
    QFETCH(QImage, page);
    QFETCH(int, scale);
    QFETCH(int, ground);

    const QImage prepared = OcrEngine::prepared(page);

    QCOMPARE(prepared.format(), QImage::Format_Grayscale8);
    // At scale 2 the 1080 x 1543 page becomes 2208 x 3134, at scale 1 it becomes 1128 x 1591.
    QCOMPARE(prepared.size(), page.size() * scale + QSize(48, 48));
    QCOMPARE(qGray(prepared.pixel(0, 0)), ground);
    QCOMPARE(qGray(prepared.pixel(prepared.width() - 1, prepared.height() - 1)), ground);
}

void tst_OcrEngine::missingLanguages_data()
{
    QTest::addColumn<QString>("languages");
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QStringList>("packages");

    QTest::newRow("installed") << "chi_sim+eng" << QStringList() << QStringList();
    // Needs eng installed and chi_tra absent on the machine running the test. The package name has
    // a hyphen where the language has an underscore.
    QTest::newRow("one of two missing")
            << "eng+chi_tra" << QStringList {"chi_tra"} << QStringList {"tesseract-ocr-chi-tra"};
    QTest::newRow("not a language name")
            << "../eng" << QStringList {"../eng"} << QStringList {"tesseract-ocr-../eng"};
    QTest::newRow("empty") << "" << QStringList {""} << QStringList {"tesseract-ocr-"};
}

void tst_OcrEngine::missingLanguages()
{
    QFETCH(QString, languages);
    QFETCH(QStringList, missing);
    QFETCH(QStringList, packages);

    const QStringList found = OcrEngine::missingLanguages(languages);

    QCOMPARE(found, missing);
    QCOMPARE(OcrEngine::packagesFor(found), packages);
    QCOMPARE(OcrEngine(languages).isReady(), missing.isEmpty());
}

QTEST_MAIN(tst_OcrEngine)
#include "tst_ocrengine.moc"

/*
 * Feeds a paper name in through the config file, the PAPERSIZE variable or a papersize file, and
 * follows it through storedPaper into a MainWindow. One table row then gives the expected page
 * height, the sheet size in both layouts and the page size of the exported PDF. The rows share one
 * image, made once, while the three sources of the name are reset between rows so that none sees
 * another's setting.
 */
#include "app/config.h"
#include "document/document.h"
#include "document/pageitem.h"
#include "document/paper.h"
#include "mainwindow/mainwindow.h"
#include "popplerpdf.h"
#include "support/testenvironment.h"

#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QImage>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// 1080 px is the width of most phone screenshots; 2000 rows give two pages on every paper.
const QSize imageSize(1080, 2000);

} // namespace

Q_DECLARE_METATYPE(std::optional<QString>)

/** The paper a user chooses or the system names, from the setting to the PDF's pages. */
class tst_Paper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fromSettingToPdf_data();
    void fromSettingToPdf();

private:
    // Made in initTestCase and kept for all rows, since its folder holds the image, the papersize
    // file and the exported PDF.
    std::unique_ptr<TestEnvironment> environment;
    QString imagePath;
    QString papersizeFile;
};

void tst_Paper::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
    QImage image(imageSize, QImage::Format_RGB32);
    image.fill(QColor(60, 90, 120));
    imagePath = environment->dir() + QStringLiteral("/long.png");
    QVERIFY(image.save(imagePath));
    // Stands in for /etc/papersize, which the test never touches.
    papersizeFile = environment->dir() + QStringLiteral("/papersize");
}

// QtTest runs this before each row. The first row may find nothing to remove; the false that
// remove then returns is ignored.
void tst_Paper::init()
{
    QFile::remove(configFilePath());
    QFile::remove(papersizeFile);
}

void tst_Paper::cleanup()
{
    // A variable set with qputenv lasts as long as the process. QtTest calls cleanup even after a
    // failed check has left the test early, so the variable cannot leak into the next row.
    qunsetenv("PAPERSIZE");
}

void tst_Paper::fromSettingToPdf_data()
{
    // Nothing stored: the key is missing. Nothing in the environment or the file: unset.
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<std::optional<QString>>("systemVariable");
    QTest::addColumn<std::optional<QString>>("papersize");
    QTest::addColumn<QString>("paper");
    QTest::addColumn<int>("pageHeight");
    QTest::addColumn<QSizeF>("sheetSize");
    QTest::addColumn<QSizeF>("pdfPageSize");

    const std::optional<QString> none;
    // A source given as none is left alone, whereas a text, even an empty one, is written to it.
    const auto text = [](const char *value) { return std::optional<QString>(value); };
    // Sheets are 1.2 times the page wide and 1.2 times the page plus 4 tall (the margins
    // count the break handle); PDF pages in points.
    QTest::newRow("a4") << text("a4") << none << none << "a4" << 1542 << QSizeF(1296, 1854.4)
                        << QSizeF(595.276, 841.89);
    QTest::newRow("letter") << text("letter") << none << none << "letter" << 1411
                            << QSizeF(1296, 1697.2) << QSizeF(612, 792);
    QTest::newRow("LEGAL in capitals") << text("LEGAL") << none << none << "legal" << 1796
                                       << QSizeF(1296, 2159.2) << QSizeF(612, 1008);
    QTest::newRow("a3") << text("a3") << none << none << "a3" << 1542 << QSizeF(1296, 1854.4)
                        << QSizeF(841.89, 1190.55);
    // In points A5 is slightly taller for its width than A4, 595.276 / 419.528 = 1.419 against
    // 1.414, hence 1547 rows instead of 1542.
    QTest::newRow("A5") << text("A5") << none << none << "a5" << 1547 << QSizeF(1296, 1860.4)
                        << QSizeF(419.528, 595.276);
    QTest::newRow("garbage means A4, not the system's paper")
            << text("b5") << text("letter") << none << "a4" << 1542 << QSizeF(1296, 1854.4)
            << QSizeF(595.276, 841.89);
    // The variable wins over the file, which names a5 here, and its capital letter does not
    // matter.
    QTest::newRow("missing, PAPERSIZE set") << none << text("Letter") << text("a5\n") << "letter"
                                            << 1411 << QSizeF(1296, 1697.2) << QSizeF(612, 792);
    // The comment and the blank line are passed over, and the spaces around the name are dropped.
    QTest::newRow("missing, the papersize file names one")
            << none << none << text("# written by paperconfig\n\n  legal  \n") << "legal" << 1796
            << QSizeF(1296, 2159.2) << QSizeF(612, 1008);
    QTest::newRow("empty, PAPERSIZE empty, papersize file names one")
            << text("") << text("") << text("a3") << "a3" << 1542 << QSizeF(1296, 1854.4)
            << QSizeF(841.89, 1190.55);
    QTest::newRow("missing, the system names a paper not offered")
            << none << text("executive") << none << "a4" << 1542 << QSizeF(1296, 1854.4)
            << QSizeF(595.276, 841.89);
    QTest::newRow("missing, nothing set") << none << none << none << "a4" << 1542
                                          << QSizeF(1296, 1854.4) << QSizeF(595.276, 841.89);
}

void tst_Paper::fromSettingToPdf()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(std::optional<QString>, systemVariable);
    QFETCH(std::optional<QString>, papersize);
    QFETCH(QString, paper);
    QFETCH(int, pageHeight);
    QFETCH(QSizeF, sheetSize);
    QFETCH(QSizeF, pdfPageSize);

    if (stored)
        QVERIFY(writeConfigValue(configFilePath(), QStringLiteral("papersize"), *stored));
    if (systemVariable)
        qputenv("PAPERSIZE", systemVariable->toUtf8());
    if (papersize) {
        QFile file(papersizeFile);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(papersize->toUtf8()) >= 0);
    }

    // As the program starts: the stored or the system's paper, then the image.
    MainWindow window;
    // Without automatic breaks the pages are cut at the full page height, so the heights in the
    // table hold exactly.
    window.setAutoPage(false);
    window.setPaper(storedPaper(papersizeFile));
    QCOMPARE(window.document()->paper().name(), paper);
    window.loadImage(imagePath);

    const Document &document = *window.document();
    // The point (1, 1) lies just inside the first page. itemAt returns null where nothing lies, so
    // the result is checked before it is used.
    const QGraphicsItem *page = document.pageScene()->itemAt(QPointF(1, 1), QTransform());
    QVERIFY(page);
    QCOMPARE(qgraphicsitem_cast<const PageItem *>(page)->bodyRect().height(), pageHeight);
    // Both layouts are checked without switching the window between them, and a four-up sheet must
    // be as large as a single one.
    for (const QGraphicsScene *scene : {document.singleScene(), document.quadScene()}) {
        const QGraphicsItem *sheet = scene->itemAt(QPointF(1, 1), QTransform());
        QVERIFY(sheet);
        QCOMPARE(sheet->boundingRect().size(), sheetSize);
    }

    const QString path = environment->dir() + QStringLiteral("/long.pdf");
    QVERIFY(window.exportPdf(path));
    const PopplerPdf pdf(path);
    // Division rounded up: for A4 (2000 + 1542 - 1) / 1542 = 2 pages, the second only partly
    // filled.
    QCOMPARE(pdf.pageCount(), (imageSize.height() + pageHeight - 1) / pageHeight);
    const QSizeF size = pdf.pageSize(1);
    QVERIFY2(qAbs(size.width() - pdfPageSize.width()) < 0.5
                     && qAbs(size.height() - pdfPageSize.height()) < 0.5,
             qPrintable(QStringLiteral("%1 x %2 pt").arg(size.width()).arg(size.height())));
    // A page fills its paper as a page fills A4: 81 % of the paper's width, whatever the
    // paper (poppler rounds the resolution to a whole number).
    const QList<int> resolutions = pdf.imageResolutions();
    QVERIFY(!resolutions.isEmpty());
    // Pixels * 72 / ppi is the image's width in points. At 161 ppi on A4 that is 1080 * 72 / 161 =
    // 483 points, and 483 / 595.276 = 0.811. Rounding weighs most on A3, near 114 ppi, where half
    // a ppi moves the share by less than 0.004, well within the tolerance.
    const double share = imageSize.width() * 72.0 / resolutions.first() / size.width();
    QVERIFY2(qAbs(share - 0.81) < 0.01, qPrintable(QString::number(share)));
}

QTEST_MAIN(tst_Paper)
#include "tst_paper.moc"

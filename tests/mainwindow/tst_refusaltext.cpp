/*
 * Checks the text that RefusalText::of builds from a path and a loader failure. Each data row
 * holds a path, a language, a failure and the full expected text. The texts are Chinese unless a
 * row asks for English, in which case texts() installs a translator around the call. Whole strings
 * are compared, so punctuation counts too, such as the full-width colon and brackets of the
 * Chinese texts.
 */
#include "document/imageloader.h"
#include "mainwindow/refusaltext.h"

#include <QTranslator>
#include <QtTest>

using Failure = ImageLoader::Failure;

// What the toast says when an image is not opened, in both languages.
class tst_RefusalText : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
};

void tst_RefusalText::texts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("english");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("text");

    QTest::newRow("zh: missing") << "/pics/chat.png" << false << Failure::Missing
                                 << "chat.png：无法打开（文件不存在）";
    QTest::newRow("zh: link loop") << "/pics/loop.png" << false << Failure::LinkLoop
                                   << "loop.png：无法打开（链接循环指向自身）";
    QTest::newRow("zh: fifo") << "/tmp/pipe.png" << false << Failure::NotRegularFile
                              << "pipe.png：无法打开（不是普通文件）";
    QTest::newRow("zh: unreadable") << "/pics/secret.png" << false << Failure::AccessDenied
                                    << "secret.png：无法打开（没有读取权限）";
    // Unsupported leads to two reasons: a .pdf path is told about PDF files, while notes.txt
    // below, with the same failure, gets the general text about the format.
    QTest::newRow("zh: pdf") << "/docs/chat.pdf" << false << Failure::Unsupported
                             << "chat.pdf：无法打开（不支持PDF文件）";
    QTest::newRow("zh: pdf in capitals")
            << "LONG.PDF" << false << Failure::Unsupported << "LONG.PDF：无法打开（不支持PDF文件）";
    QTest::newRow("zh: not an image") << "/pics/notes.txt" << false << Failure::Unsupported
                                      << "notes.txt：无法打开（不支持的图片格式）";
    QTest::newRow("zh: damaged") << "/pics/cut.png" << false << Failure::Damaged
                                 << "cut.png：无法打开（文件已损坏）";
    QTest::newRow("zh: too large")
            << "/pics/bomb.png" << false << Failure::TooLarge << "bomb.png：无法打开（图片太大）";
    // With Failure::None the expected reason is the size. Both sides must exceed 10 pixels, so a
    // side of exactly 10 still counts as too small.
    QTest::newRow("zh: too small") << "/pics/dot.png" << false << Failure::None
                                   << "dot.png：无法打开（图片太小，宽和高都须超过10像素）";
    // Only the directory is dropped; the space and the Chinese characters of the name must stay.
    QTest::newRow("zh: Chinese name") << "/图片/长 图.jpg" << false << Failure::Damaged
                                      << "长 图.jpg：无法打开（文件已损坏）";
    QTest::newRow("en: pdf") << "/docs/chat.pdf" << true << Failure::Unsupported
                             << "chat.pdf: cannot be opened (PDF files are not supported)";
    QTest::newRow("en: missing") << "/pics/chat.png" << true << Failure::Missing
                                 << "chat.png: cannot be opened (no such file)";
    QTest::newRow("en: too small")
            << "/pics/dot.png" << true << Failure::None
            << "dot.png: cannot be opened (the image is too small: it must be more than 10 "
               "pixels wide and high)";
}

void tst_RefusalText::texts()
{
    QFETCH(QString, path);
    QFETCH(bool, english);
    QFETCH(Failure, failure);
    QFETCH(QString, text);
    QTranslator translator;
    if (english) {
        // A missing resource fails the row here, before the Chinese text could be compared with
        // the English one.
        QVERIFY(translator.load(QStringLiteral("norvane_en.qm"), QStringLiteral(":/i18n")));
        QCoreApplication::installTranslator(&translator);
    }
    const QString shown = RefusalText::of(path, failure);
    // Comes before QCOMPARE, which leaves the function on a mismatch. For Chinese rows nothing was
    // installed and the call has no effect.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(shown, text);
}

QTEST_MAIN(tst_RefusalText)
#include "tst_refusaltext.moc"

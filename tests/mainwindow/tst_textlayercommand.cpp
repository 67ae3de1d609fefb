/*
 * Follows the switch for searchable text from the menu command through the config file to the
 * exported PDF. The tests drive a real MainWindow, with an image of one drawn sentence as input,
 * and read the result back with PopplerPdf. The image and its directory are made once and shared,
 * while the config file is deleted before each test so that no stored switch leaks into the next
 * one. Message boxes are answered from a timer, because the export blocks while one is open.
 */
#include "../output/popplerpdf.h"
#include "app/config.h"
#include "mainwindow/mainwindow.h"
#include "support/testenvironment.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

#include <memory>

class tst_TextLayerCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void commandEndsTheFileMenuAndIsRemembered();
    void exportWithTheSwitchIsSearchable();
    void missingLanguageAsksFirst_data();
    void missingLanguageAsksFirst();

private:
    // The last command of the window's first menu, or null when there is no such menu or it is
    // empty.
    static QAction *lastFileCommand(MainWindow &window);
    /** Runs \a command, answering the message box it shows with \a button; its text. */
    static QString answerMessageBox(const std::function<void()> &command,
                                    QMessageBox::StandardButton button);

    // Owns the directory that holds the image and the exported files, so it has to outlive every
    // test.
    std::unique_ptr<TestEnvironment> environment;
    QString imagePath;
};

void tst_TextLayerCommand::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
    QImage image(1080, 1600, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(28);
    painter.setFont(font);
    painter.drawText(60, 120, QStringLiteral("Every export can be searched"));
    // The painter has to let go of the image before it is saved.
    painter.end();
    imagePath = environment->dir() + QStringLiteral("/words.png");
    QVERIFY(image.save(imagePath));
}

void tst_TextLayerCommand::init()
{
    // Runs before every data row too. The result is ignored because the file may not exist yet.
    QFile::remove(configFilePath());
}

QAction *tst_TextLayerCommand::lastFileCommand(MainWindow &window)
{
    const QList<QAction *> menus = window.menuBar()->actions();
    if (menus.isEmpty() || !menus.first()->menu())
        return nullptr;
    const QList<QAction *> commands = menus.first()->menu()->actions();
    return commands.isEmpty() ? nullptr : commands.last();
}

// A modal box runs its own event loop inside command(), and the timer fires in that loop. The
// returned text is empty when no box appeared. The box must contain the given button, since its
// pointer is used without a check.
QString tst_TextLayerCommand::answerMessageBox(const std::function<void()> &command,
                                               QMessageBox::StandardButton button)
{
    QString text;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&text, button] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Until a visible message box is the active modal widget, the next tick tries again 50 ms
        // later.
        if (!box || !box->isVisible())
            return;
        text = box->text();
        box->button(button)->click();
    });
    // Has to start before command(), which returns only after the box is closed.
    poll.start();
    command();
    return text;
}

void tst_TextLayerCommand::commandEndsTheFileMenuAndIsRemembered()
{
    {
        // The inner block destroys this window before the second one is created, so the second can
        // learn the state only from what was stored.
        MainWindow window;
        QAction *command = lastFileCommand(window);
        QVERIFY(command);
        QCOMPARE(command->text(), QStringLiteral("可搜索文字(&S)"));
        QCOMPARE(command->toolTip(), QStringLiteral("可搜索文字"));
        QCOMPARE(command->statusTip(), QStringLiteral("在PDF中加入可搜索、可复制的文字层"));
        QVERIFY(command->isCheckable());
        QVERIFY(!command->isChecked());
        // Triggering a checkable action toggles it, here from off to on.
        command->trigger();
    }
    QString stored;
    readConfigValue(configFilePath(), QStringLiteral("ocr"), stored);
    QCOMPARE(stored, QStringLiteral("true"));
    MainWindow window;
    QVERIFY(lastFileCommand(window)->isChecked());
}

void tst_TextLayerCommand::exportWithTheSwitchIsSearchable()
{
    const QString path = environment->dir() + QStringLiteral("/searchable.pdf");
    MainWindow window;
    window.loadImage(imagePath);
    lastFileCommand(window)->trigger();

    QVERIFY(window.exportPdf(path));

    // simplified() turns line breaks and runs of spaces into single spaces, so the sentence is
    // found however pdftotext lays it out.
    QVERIFY(PopplerPdf(path).text().simplified().contains(
            QStringLiteral("Every export can be searched")));
}

void tst_TextLayerCommand::missingLanguageAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("written");
    QTest::newRow("export without the text layer") << int(QMessageBox::Yes) << true;
    QTest::newRow("no export") << int(QMessageBox::No) << false;
}

void tst_TextLayerCommand::missingLanguageAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, written);
    const QString path = environment->dir() + QStringLiteral("/missing.pdf");
    // Known content at the target path shows later whether a refused export left the existing file
    // alone.
    const QByteArray earlier("%PDF-1.4 an earlier export\n%%EOF\n");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
    file.close();
    writeConfigValue(configFilePath(), QStringLiteral("ocr"), QStringLiteral("1"));
    // Two languages joined by a plus; the question must name xyz and its package.
    writeConfigValue(configFilePath(), QStringLiteral("ocrlang"), QStringLiteral("eng+xyz"));
    MainWindow window;
    window.loadImage(imagePath);
    bool exported = false;

    // The export runs inside the helper, so exported is final once the question's text comes back.
    const QString question = answerMessageBox([&] { exported = bool(window.exportPdf(path)); },
                                              QMessageBox::StandardButton(answer));

    QVERIFY2(question.contains(QStringLiteral("xyz"))
                     && question.contains(QStringLiteral("tesseract-ocr-xyz")),
             qPrintable(question));
    QCOMPARE(exported, written);
    if (written) {
        // The page count comes first because a file that cannot be read would also give empty
        // text. pdftotext ends pages with form feeds, which trimmed() removes before the
        // comparison.
        QCOMPARE(PopplerPdf(path).pageCount(), 2);
        QCOMPARE(PopplerPdf(path).text().trimmed(), QString());
    } else {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), earlier);
        QCOMPARE(window.statusBar()->currentMessage(),
                 QStringLiteral("未导出：缺少文字识别的语言数据"));
    }
}

QTEST_MAIN(tst_TextLayerCommand)
#include "tst_textlayercommand.moc"

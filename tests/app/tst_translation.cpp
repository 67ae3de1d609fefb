/*
 * Loads the English catalogue and lets lupdate extract the translatable texts from the program's
 * sources, then checks the catalogue against them and reads what real windows show. The set-up
 * step fills the shared list of source texts, and the data function turns that list into one test
 * row per text, so the set-up has to run first, as Qt Test does. The window test installs the
 * shared translator itself and removes it at its end. The last test relies on that: it installs
 * its languages through a scoped object and expects plain source texts afterwards.
 */
#include "app/buildconfig.h"
#include "app/interfacelanguage.h"
#include "mainwindow/mainwindow.h"
#include "support/testenvironment.h"
#include "update/downloadupdatedialog.h"
#include "update/installerdigests.h"
#include "update/releaseinfo.h"
#include "update/updatedialog.h"
#include "widgets/aboutdialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace {

// One message of the extracted file. It is filled in two steps, because the context and the plural
// flag are known before the source text has been read.
struct SourceText
{
    QString context;
    QString source;
    bool numerus = false;
};

// Matches a single Chinese character anywhere in a text. Full-width punctuation is not of the Han
// script, so a lone "：" would not count.
const QRegularExpression hanCharacter(QStringLiteral("\\p{Han}"));

// The numbered markers and the plural marker of a text, sorted, with duplicates kept. A
// translation may reorder them but not lose, add or repeat one: "%2 of %1" gives the same list as
// "%1 / %2".
QStringList placeholders(const QString &text)
{
    static const QRegularExpression placeholder(QStringLiteral("%[1-9n]"));
    QStringList found;
    for (auto match = placeholder.globalMatch(text); match.hasNext();)
        found << match.next().captured();
    found.sort();
    return found;
}

} // namespace

// The English interface is English throughout: every text that goes through the translator
// has an English entry in its own context, and what the windows show holds no Chinese.
class tst_Translation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everySourceTextHasEnglish_data();
    void everySourceTextHasEnglish();
    void windowsShowEnglish();
    void qtDialogsFollowTheLanguage_data();
    void qtDialogsFollowTheLanguage();

private:
    /** Every text that \a window and its children show: titles, labels, buttons, commands. */
    static QStringList shownTexts(const QWidget *window);

    // Made in initTestCase, not with the test object. Its folder receives the extracted texts and
    // the image that the window test loads.
    std::unique_ptr<TestEnvironment> environment;
    QList<SourceText> sourceTexts;
    QTranslator english;
};

void tst_Translation::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
    QVERIFY(english.load(QStringLiteral("norvane_en.qm"), QStringLiteral(":/i18n")));

    const QString extracted = environment->dir() + QStringLiteral("/extracted.ts");
    QProcess lupdate;
    lupdate.start(QStringLiteral(PAGIVO_LUPDATE),
                  {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                   QStringLiteral(PAGIVO_SOURCES), QStringLiteral("-ts"), extracted});
    // This is false as well when the tool could not be started, so the exit code below is read
    // only after a real run.
    QVERIFY(lupdate.waitForFinished(60000));
    QCOMPARE(lupdate.exitCode(), 0);

    QFile file(extracted);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            // Kept for the messages that follow, since the context's name comes once, ahead of all
            // its messages.
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // Appended as soon as the message opens, with an empty source. The source element
            // nested in it then completes the last entry, so the list is never empty when last()
            // is called there.
            sourceTexts << SourceText {context, QString(),
                                       xml.attributes().value(QLatin1String("numerus"))
                                               == QLatin1String("yes")};
        } else if (xml.name() == QLatin1String("source")) {
            sourceTexts.last().source = xml.readElementText();
        }
    }
    // The loop also ends on malformed XML, because atEnd() is true after an error. Without this
    // check a file broken halfway would pass as a shorter list.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // The window's own menus are among them: the extraction found the sources.
    QVERIFY(sourceTexts.size() > 100);
}

void tst_Translation::everySourceTextHasEnglish_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("numerus");
    for (const SourceText &text : std::as_const(sourceTexts))
        QTest::addRow("%s: %s", qPrintable(text.context), qPrintable(text.source))
                << text.context << text.source << text.numerus;
}

void tst_Translation::everySourceTextHasEnglish()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(bool, numerus);
    const QByteArray contextName = context.toUtf8();
    const QByteArray sourceText = source.toUtf8();
    // A plural text has a form for one and one for more.
    for (const int n : numerus ? QList<int> {1, 2} : QList<int> {-1}) {
        // The translator is asked directly, because QCoreApplication::translate would hand back
        // the Chinese source for a missing entry and would fill in %n. Here a missing entry comes
        // back empty and %n stays in place for the comparison below. The number -1 stands for a
        // text without plural forms.
        const QString translation =
                english.translate(contextName.constData(), sourceText.constData(), nullptr, n);
        QVERIFY2(!translation.isEmpty(), "no English entry in this context");
        QVERIFY2(!translation.contains(hanCharacter), qPrintable(translation));
        QCOMPARE(placeholders(translation), placeholders(source));
    }
}

QStringList tst_Translation::shownTexts(const QWidget *window)
{
    QStringList texts {window->windowTitle()};
    // findChildren searches the whole tree below the window, so texts of nested and hidden widgets
    // are collected too.
    const QList<QLabel *> labels = window->findChildren<QLabel *>();
    for (const QLabel *label : labels)
        texts << label->text() << label->toolTip();
    const QList<QAbstractButton *> buttons = window->findChildren<QAbstractButton *>();
    for (const QAbstractButton *button : buttons)
        texts << button->text() << button->toolTip();
    const QList<QAction *> actions = window->findChildren<QAction *>();
    for (const QAction *action : actions)
        texts << action->text() << action->statusTip() << action->toolTip();
    const QList<QMenu *> menus = window->findChildren<QMenu *>();
    for (const QMenu *menu : menus)
        texts << menu->title();
    return texts;
}

void tst_Translation::windowsShowEnglish()
{
    QCoreApplication::installTranslator(&english);
    QStringList texts;
    {
        // The inner block destroys the windows before the translator is removed, so none of them
        // is told to change language again at that point.
        MainWindow window;
        window.setLanguage(QStringLiteral("en"));
        // The size decides the page count expected below: at 300 wide a page is between 400 and
        // 499 rows tall, so 2000 rows make 5 pages.
        QImage image(300, 2000, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QString path = environment->dir() + QStringLiteral("/chat.png");
        QVERIFY(image.save(path));
        window.loadImage(path);
        window.onVersionInfoReceived(QStringLiteral("9.0.0"), true);
        texts << shownTexts(&window);
        // These two texts prove that the image was loaded and the English texts were applied; a
        // window that showed nothing would pass the search for Chinese.
        QVERIFY(texts.contains(QStringLiteral("chat.png — Pagivo")));
        QVERIFY(texts.contains(QStringLiteral("5 pages · margin 10% · zoom 75%")));

        AboutDialog about;
        about.setLanguage(QStringLiteral("en"));
        texts << shownTexts(&about);

        ReleaseInfo release;
        release.version = QStringLiteral("9.0.0");
        release.title = QStringLiteral("Pagivo 9");
        release.description = QStringLiteral("Faster");
        release.releaseDate = QStringLiteral("2027-01-01");
        UpdateDialog notice(release);
        texts << shownTexts(&notice);
        // Added separately, because shownTexts reads titles, labels, buttons, actions and menus
        // but no document text.
        texts << UpdateDialog::buildReleaseNotesHtml(release);

        // Each state of the download dialog, down to a file that failed its check.
        DownloadUpdateDialog download({QStringLiteral("9.0.0"), QString(), QString(),
                                       QStringLiteral("0123456789abcdef0123456789abcdef"),
                                       QString(64, QLatin1Char('0'))});
        texts << shownTexts(&download);
        // Texts are collected after every call, as a later state may replace what an earlier one
        // showed.
        download.onDownloadProgress(50, 1000, 2000);
        texts << shownTexts(&download);
        InstallerDigests wrong;
        wrong.md5 = QStringLiteral("ffff");
        wrong.sha256 = QStringLiteral("ffff");
        download.onDownloadFinished(QString(), wrong);
        texts << shownTexts(&download);
        download.onDownloadError(QStringLiteral("timeout"));
        texts << shownTexts(&download);
    }
    QCoreApplication::removeTranslator(&english);
    QStringList chinese;
    // The chat contact is the maker's own, set when the program is built, in any language.
    const QString contact = QString::fromUtf8(makerChatContact);
    // Each text is a copy, because remove() edits it in place.
    for (QString text : std::as_const(texts)) {
        if (text.remove(contact).contains(hanCharacter))
            chinese << text;
    }
    QVERIFY2(chinese.isEmpty(), qPrintable(chinese.join(QLatin1Char('\n'))));
}

// The first text comes from Qt with an English source, the second from the program with a Chinese
// one. So each language has one text that must really be translated and one that must stay as its
// source.
void tst_Translation::qtDialogsFollowTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("fileDialog");
    QTest::addColumn<QString>("openCommand");

    QTest::newRow("zh") << "zh"
                        << "查找范围："
                        << "打开文件";
    QTest::newRow("en") << "en"
                        << "Look in:"
                        << "&Open";
}

void tst_Translation::qtDialogsFollowTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, fileDialog);
    QFETCH(QString, openCommand);
    {
        const InterfaceLanguage interfaceLanguage(language);
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), fileDialog);
        QCOMPARE(QCoreApplication::translate("MainWindow", "打开文件"), openCommand);
    }
    // Gone with the object.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    // With no translator left, translate() returns the source text itself, here the Chinese one.
    QCOMPARE(QCoreApplication::translate("MainWindow", "打开文件"), QStringLiteral("打开文件"));
}

QTEST_MAIN(tst_Translation)
#include "tst_translation.moc"

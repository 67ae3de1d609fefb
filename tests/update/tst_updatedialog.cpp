/*
 * Builds the update dialog from made-up release data and checks its layout, the HTML and icon it
 * produces, what its notes may load or open, and what its three buttons leave behind. The settings
 * environment and the recorder of opened addresses are created once and shared, so init() empties
 * both before each row runs. Tests that open a dialog start from release(), adjust the fields they
 * are about, and compare the recorder's list, the stored settings or the dialog's own widgets with
 * an exact expectation.
 */
#include "support/testenvironment.h"
#include "support/urlrecorder.h"
#include "update/updatedialog.h"

#include <QFile>
#include <QImage>
#include <QTextDocument>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTextBrowser>

#include <memory>

class tst_UpdateDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void releaseNotesHtml_data();
    void releaseNotesHtml();
    void layout();
    void paintedIcon();
    void notesLoadNoLocalFile();
    void notesLinksOpenOnlyInTheBrowser_data();
    void notesLinksOpenOnlyInTheBrowser();
    void downloadOpensOnlyWebAddresses_data();
    void downloadOpensOnlyWebAddresses();
    void remindLaterStoresNothing();
    void skipStoresTheVersionAsGiven();

private:
    static ReleaseInfo release(const QString &version = QStringLiteral("2.8.0"));

    // Declared before the recorder and therefore destroyed after it. Tests also put their picture
    // and text files into its directory.
    std::unique_ptr<TestEnvironment> environment;
    std::unique_ptr<UrlRecorder> browser;
};

void tst_UpdateDialog::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
    // The empty scheme catches relative and empty addresses, so that their rows could fail.
    browser = std::make_unique<UrlRecorder>(
            QStringList {"http", "https", "file", "ftp", "javascript", QString()});
}

void tst_UpdateDialog::init()
{
    // The skip test leaves a stored version behind; without this, a test that expects none would
    // depend on the order in which tests run.
    TestEnvironment::clearSettings();
    browser->urls.clear();
}

ReleaseInfo tst_UpdateDialog::release(const QString &version)
{
    ReleaseInfo info;
    info.version = version;
    info.title = QStringLiteral("Pagivo %1").arg(version);
    info.description = QStringLiteral("Faster paging");
    info.releaseDate = QStringLiteral("2024-05-01");
    // The .invalid domain is reserved and does not resolve, so even a request that got out would
    // reach no server.
    info.downloadUrl = QStringLiteral("https://example.invalid/Pagivo.exe");
    return info;
}

void tst_UpdateDialog::releaseNotesHtml_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("html");

    QTest::newRow("with date") << "Pagivo 2.8"
                               << "2024-05-01"
                               << "Faster"
                               << "<h3>Pagivo 2.8</h3><p><b>发布日期：</b>2024-05-01</p>"
                                  "<p>Faster</p>";
    // An empty date drops the whole date paragraph, label included, instead of leaving a label
    // with nothing after it.
    QTest::newRow("without date") << "Pagivo 2.8"
                                  << ""
                                  << "Faster"
                                  << "<h3>Pagivo 2.8</h3><p>Faster</p>";
    QTest::newRow("empty title keeps its heading") << ""
                                                   << ""
                                                   << ""
                                                   << "<h3></h3><p></p>";
    // The fields are inserted as HTML and not escaped again: "&amp;" stays as it is and does not
    // become "&amp;amp;".
    QTest::newRow("manifest markup is rendered")
            << "A &amp; B"
            << ""
            << "<ul><li>one</li></ul>"
            << "<h3>A &amp; B</h3><p><ul><li>one</li></ul></p>";
}

void tst_UpdateDialog::releaseNotesHtml()
{
    QFETCH(QString, title);
    QFETCH(QString, date);
    QFETCH(QString, description);
    ReleaseInfo info;
    info.title = title;
    info.releaseDate = date;
    info.description = description;
    // QTEST compares with the "html" column of the current row, so that column needs no QFETCH.
    QTEST(UpdateDialog::buildReleaseNotesHtml(info), "html");
}

void tst_UpdateDialog::layout()
{
    ReleaseInfo info = release();
    // A hundred lines are far taller than the 200 pixels the notes may take, which forces the
    // scroll bar that is checked below.
    info.description = QStringLiteral("line<br>").repeated(100);
    UpdateDialog dialog(info);
    dialog.show();
    // The sizes and the scroll range are read only after the window is on screen, when the layout
    // has been applied.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Pagivo 软件更新"));
    QCOMPARE(dialog.size(), QSize(500, 400));
    QCOMPARE(dialog.titleLabel->text(), QStringLiteral("发现新版本 2.8.0"));
    QCOMPARE(dialog.downloadButton->text(), QStringLiteral("立即下载"));
    QCOMPARE(dialog.remindLaterButton->text(), QStringLiteral("稍后提醒"));
    QCOMPARE(dialog.skipVersionButton->text(), QStringLiteral("跳过此版本"));
    // Long notes scroll inside the browser; the dialog keeps its size.
    QVERIFY(dialog.notesBrowser->height() <= 200);
    QVERIFY(dialog.notesBrowser->verticalScrollBar()->maximum() > 0);
    QVERIFY(dialog.notesBrowser->toPlainText().startsWith(QStringLiteral("Pagivo 2.8.0")));
}

void tst_UpdateDialog::paintedIcon()
{
    const QImage icon = UpdateDialog::updateIconPixmap().toImage();
    QCOMPARE(icon.size(), QSize(64, 64));
    // This corner lies outside the painted shape and must be fully transparent. The two points
    // below compare whole colours, alpha included, so they must be opaque as well.
    QCOMPARE(icon.pixelColor(2, 2).alpha(), 0);
    QCOMPARE(icon.pixelColor(20, 44), QColor(0x4A, 0x90, 0xE2));
    QCOMPARE(icon.pixelColor(32, 38), QColor(Qt::white));
}

void tst_UpdateDialog::notesLoadNoLocalFile()
{
    // Whatever markup gets past the filtering, the notes' document reads no file it names.
    const QString path = environment->dir() + QStringLiteral("/picture.png");
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(path));
    UpdateDialog dialog(release());
    QTextDocument *notes = dialog.notesBrowser->document();
    // The same file is named once as a file: address and once as a bare path without a scheme,
    // since a document may resolve the two differently.
    for (const QUrl &url : {QUrl::fromLocalFile(path), QUrl(path)}) {
        const QImage image =
                qvariant_cast<QImage>(notes->resource(QTextDocument::ImageResource, url));
        // Compares sizes instead of asking for a null image: a small placeholder for the refused
        // picture is acceptable, the 40 by 40 picture itself is not.
        QVERIFY(image.size() != picture.size());
    }
    QVERIFY(notes->resource(QTextDocument::HtmlResource, QUrl::fromLocalFile(path))
                    .toByteArray()
                    .isEmpty());
}

void tst_UpdateDialog::notesLinksOpenOnlyInTheBrowser_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");

    // The file really exists, so a browser that followed the link would replace the notes with its
    // content and fail the last comparison of the test.
    const QString secret = environment->dir() + QStringLiteral("/secret.txt");
    QFile file(secret);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("local secret");
    file.close();
    QTest::newRow("web page") << "https://pagivo.invalid/notes" << true;
    QTest::newRow("local file") << QUrl::fromLocalFile(secret).toString() << false;
    QTest::newRow("relative file") << QStringLiteral("../../..") + secret << false;
}

void tst_UpdateDialog::notesLinksOpenOnlyInTheBrowser()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    ReleaseInfo info = release();
    info.description = QStringLiteral("<a href=\"%1\">read more</a>").arg(address);
    // Return reaches the download button where there is no link: let that open nothing.
    info.downloadUrl.clear();
    UpdateDialog dialog(info);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Kept from before the key presses to show afterwards that the browser did not navigate away
    // from the notes.
    const QString notes = dialog.notesBrowser->toPlainText();

    // Follows the link from the keyboard, as a user can.
    dialog.notesBrowser->setFocus();
    // Tab moves the focus to the first link in the text and Return activates it, so no pixel
    // position of the link is needed.
    QTest::keyClick(dialog.notesBrowser, Qt::Key_Tab);
    QTest::keyClick(dialog.notesBrowser, Qt::Key_Return);
    // The recorder also takes file: and scheme-less addresses, so a refused row fails if the
    // dialog merely tries to hand its link over.
    QCOMPARE(browser->urls, opened ? QList<QUrl> {QUrl(address)} : QList<QUrl>());
    QCOMPARE(dialog.notesBrowser->toPlainText(), notes);
}

void tst_UpdateDialog::downloadOpensOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");

    QTest::newRow("https") << "https://example.invalid/Pagivo.exe" << true;
    QTest::newRow("http") << "http://example.invalid/download" << true;
    QTest::newRow("local file") << "file:///tmp/Pagivo.exe" << false;
    QTest::newRow("ftp") << "ftp://example.invalid/Pagivo.exe" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("relative path") << "Pagivo.exe" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_UpdateDialog::downloadOpensOnlyWebAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    ReleaseInfo info = release();
    info.downloadUrl = address;
    UpdateDialog dialog(info);
    dialog.show();

    dialog.downloadButton->click();
    // The dialog closes as accepted even when the address is refused; only the list of opened
    // addresses tells the two cases apart.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(browser->urls, opened ? QList<QUrl> {QUrl(address)} : QList<QUrl>());
}

void tst_UpdateDialog::remindLaterStoresNothing()
{
    UpdateDialog dialog(release());
    dialog.show();
    dialog.remindLaterButton->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // A default QSettings opens the application's own store, the same one that the skip test reads
    // the version back from.
    QVERIFY(!QSettings().contains(QStringLiteral("updater/skippedVersion")));
    QVERIFY(browser->urls.isEmpty());
}

void tst_UpdateDialog::skipStoresTheVersionAsGiven()
{
    // The suffix and the trailing space show that the version is stored unchanged, neither trimmed
    // nor reduced to its numbers.
    UpdateDialog dialog(release(QStringLiteral("2.8.0-rc1 ")));
    dialog.show();
    dialog.skipVersionButton->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(QSettings().value(QStringLiteral("updater/skippedVersion")).toString(),
             QStringLiteral("2.8.0-rc1 "));
    QVERIFY(browser->urls.isEmpty());
}

// Widgets need the QApplication that this macro creates. The .moc file has to be included after
// the class, because the class is declared in a source file.
QTEST_MAIN(tst_UpdateDialog)
#include "tst_updatedialog.moc"

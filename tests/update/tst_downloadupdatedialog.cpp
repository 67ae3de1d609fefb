/*
 * Drives the update dialog without a network: the tests click its buttons, call
 * onDownloadProgress, onDownloadError and onDownloadFinished themselves in place of a downloader,
 * and compare labels, buttons, flags and emitted signals. One temporary environment and one URL
 * recorder are built in initTestCase and shared by the whole run, while init empties the recorded
 * addresses before each test. A small fake installer and its two digests, computed once, stand for
 * a finished download. The static text, size and checksum helpers are checked from tables of rows.
 * The last test shows the dialog for real and measures its laid-out widgets, looking for text that
 * is cut off or overlapping.
 */
#include "support/testenvironment.h"
#include "support/urlrecorder.h"
#include "update/downloaddialogmetrics.h"
#include "update/downloadupdatedialog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

#include <memory>
#include <optional>

// Lets the columns of a QTest table carry this type, which the metrics table uses for a scale that
// may be absent.
Q_DECLARE_METATYPE(std::optional<double>)

class tst_DownloadUpdateDialog : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs initTestCase once before everything else and init before each test, and again
    // before each row of a table.
    void initTestCase();
    void init();

    // QTest pairs slots by name: the one ending in _data fills a table, then the one without the
    // ending runs once for each row. Renaming one without the other breaks the pair.
    void formatFileSize_data();
    void formatFileSize();
    void checksumDisplayText_data();
    void checksumDisplayText();
    void changeLogText_data();
    void changeLogText();
    void metrics_data();
    void metrics();
    void verifyChecksum_data();
    void verifyChecksum();

    // These tests each build a dialog of their own, so they share no dialog state and can run
    // alone or in another order.
    void offer();
    void startRequests();
    void progressReports();
    void unknownTotal();
    void speedIsShownWhileDownloading();
    void pauseChangesNothing();
    void failureAndRetry();
    void verifiedDownloadInstalls();
    void mismatchOffersDownloadAgain();
    void missingChecksumIsNeverInstalled();
    void sha256DecidesFirst_data();
    void sha256DecidesFirst();
    void skipWritesTheWorkingFolderIni();
    void textsAreShownWhole_data();
    void textsAreShownWhole();

private:
    /** A file with known contents in the test's folder; its MD5 is in installerMd5. */
    QString writeInstaller();
    // Without a sha256 the offer carries just the MD5 text, the case that the tests outside the
    // sha256DecidesFirst table rely on.
    static VersionInfo offerOf(const QString &checksum, const QString &sha256 = QString());
    /** Which buttons are visible and what they say, as one comparable text. */
    static QString buttonLook(const DownloadUpdateDialog &dialog);

    // Both live until the test object goes, so files written by one test are still there in the
    // next. Members are destroyed in reverse order: the recorder goes before the temporary home is
    // removed.
    std::unique_ptr<TestEnvironment> environment;
    std::unique_ptr<UrlRecorder> shell;
    // 18 bytes repeated 1000 times, 18000 in all. It is const because the digests are taken from
    // it once; other contents later would no longer match them.
    const QByteArray installer = QByteArray("MZ installer body ").repeated(1000);
    QString installerMd5;
    QString installerSha256;
    /** The checksums of installer, as a download of it reports them. */
    InstallerDigests digests;
};

// The table functions run after this one, so sha256DecidesFirst_data can already build its rows
// from installerSha256.
void tst_DownloadUpdateDialog::initTestCase()
{
    // Comes first so that standard paths and settings point into the temporary home before any
    // dialog is built.
    environment = std::make_unique<TestEnvironment>();
    shell = std::make_unique<UrlRecorder>();
    // toHex gives lower-case digits. Tests of upper-case checksums therefore have to convert the
    // offer's side themselves.
    installerMd5 = QString::fromLatin1(
            QCryptographicHash::hash(installer, QCryptographicHash::Md5).toHex());
    installerSha256 = QString::fromLatin1(
            QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex());
    digests = {installerMd5, installerSha256};
}

void tst_DownloadUpdateDialog::init()
{
    // The recorder is shared, so an address opened by an earlier test or row would otherwise spoil
    // the comparisons of the whole list.
    shell->urls.clear();
}

// Rewrites the same file on each call, so a test doesn't depend on what an earlier one left there.
// Returns an empty path when opening or writing fails.
QString tst_DownloadUpdateDialog::writeInstaller()
{
    const QString path = environment->dir() + QStringLiteral("/Pagivo_2.8.0.exe");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(installer) != installer.size())
        return QString();
    // The QFile is closed as the function returns, so buffered bytes reach the disk before a
    // caller uses the path.
    return path;
}

// The version, notes and size are fixed because tests compare the exact texts made from them, such
// as "12 MB" in the file size label and 2.8.0 in the skipped version.
VersionInfo tst_DownloadUpdateDialog::offerOf(const QString &checksum, const QString &sha256)
{
    return {QStringLiteral("2.8.0"), QStringLiteral("• Faster paging"), QStringLiteral("12 MB"),
            checksum, sha256};
}

// The order of the list below is part of the result: skip, remind, update, open folder, close.
// With just the update and close buttons showing, the text is "暂停|关闭", so one comparison covers
// both visibility and wording.
QString tst_DownloadUpdateDialog::buttonLook(const DownloadUpdateDialog &dialog)
{
    QStringList look;
    for (const QPushButton *button :
         {dialog.skipVersionButton, dialog.remindLaterButton, dialog.updateNowButton,
          dialog.openFolderButton, dialog.closeButton}) {
        // Asks isHidden and not isVisible: a child of a dialog that has not been shown yet is not
        // visible, even when nobody has hidden it.
        if (!button->isHidden())
            look.append(button->text());
    }
    return look.join(QLatin1Char('|'));
}

void tst_DownloadUpdateDialog::formatFileSize_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << qint64(0) << "0 B";
    QTest::newRow("largest bytes") << qint64(1023) << "1023 B";
    QTest::newRow("one kilobyte") << qint64(1024) << "1.0 KB";
    QTest::newRow("one and a half kilobytes") << qint64(1536) << "1.5 KB";
    // The unit is chosen from the exact byte count before rounding: 1048575 is below 1048576, so
    // it stays in KB, and 1023.999 then rounds to 1024.0. The largest megabytes behave the same
    // way.
    QTest::newRow("largest kilobytes") << qint64(1048575) << "1024.0 KB";
    QTest::newRow("one megabyte") << qint64(1048576) << "1.0 MB";
    QTest::newRow("largest megabytes") << qint64(1073741823) << "1024.0 MB";
    QTest::newRow("one gigabyte") << qint64(1073741824) << "1.0 GB";
    // A negative size falls in the plain bytes range and is printed as it is; unknownTotal relies
    // on this text.
    QTest::newRow("unknown size") << qint64(-1) << "-1 B";
}

void tst_DownloadUpdateDialog::formatFileSize()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(DownloadUpdateDialog::formatFileSize(bytes), text);
    // A speed is the size text with "/s" added, so the same rows serve for both functions.
    QCOMPARE(DownloadUpdateDialog::formatSpeed(bytes), text + QStringLiteral("/s"));
}

void tst_DownloadUpdateDialog::checksumDisplayText_data()
{
    QTest::addColumn<QString>("checksum");
    QTest::addColumn<QString>("text");

    QTest::newRow("32 characters") << "0123456789abcdef0123456789ABCDEF"
                                   << "01234567...89ABCDEF";
    // The first length that is shortened: the first 8 and last 8 characters stay and the one
    // between them, the 8, goes. At 16 characters nothing would be left out, so the text stays
    // whole.
    QTest::newRow("17 characters") << "0123456789abcdefX"
                                   << "01234567...9abcdefX";
    QTest::newRow("16 characters") << "0123456789abcdef"
                                   << "0123456789abcdef";
    QTest::newRow("none") << ""
                          << "无校验信息";
}

void tst_DownloadUpdateDialog::checksumDisplayText()
{
    QFETCH(QString, checksum);
    QFETCH(QString, text);
    QCOMPARE(DownloadUpdateDialog::checksumDisplayText(checksum), text);
    // The same text must also reach the label of a dialog built from an offer that has no SHA-256.
    DownloadUpdateDialog dialog(offerOf(checksum));
    QCOMPARE(dialog.md5Label->text(), QStringLiteral("MD5校验：") + text);
}

void tst_DownloadUpdateDialog::changeLogText_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("text");

    const QString fifty(50, QLatin1Char('a'));
    const QString fortySeven(47, QLatin1Char('a'));
    QTest::newRow("empty gives the standard notes") << ""
                                                    << "• 性能优化\n• 稳定性提升\n• 用户体验改进";
    QTest::newRow("50-character line stays") << fifty << fifty;
    // The limit of 50 includes the dots: 47 characters and "..." make 50 again.
    QTest::newRow("51-character line is cut") << fifty + "b" << fortySeven + "...";
    // Lines are shortened one by one and joined again, so blank lines and the final line break
    // must survive the splitting.
    QTest::newRow("empty lines kept") << "one\n\n\ntwo\n"
                                      << "one\n\n\ntwo\n";
    // Cut to 300 characters plus "..." first; the last line then counts the dots too.
    QTest::newRow("301-character log") << QString(40, 'x') + "\n" + QString(260, 'y')
                                       << QString(40, 'x') + "\n" + QString(47, 'y') + "...";
    // 49 characters survive the cut: short enough alone, too long with the dots.
    QTest::newRow("dots push the last line over") << QString(250, 'z') + "\n"
                    + QString(50, 'w') << QString(47, 'z') + "...\n" + QString(47, 'w') + "...";
}

void tst_DownloadUpdateDialog::changeLogText()
{
    QFETCH(QString, log);
    QFETCH(QString, text);
    QCOMPARE(DownloadUpdateDialog::changeLogText(log), text);
}

// The column s is the screen scale, 1.0 at 96 dpi, and an empty optional stands for no screen. The
// base values are 10 points, a margin of 30 and 480 by 580 pixels.
void tst_DownloadUpdateDialog::metrics_data()
{
    QTest::addColumn<std::optional<double>>("s");
    QTest::addColumn<double>("pointSize");
    QTest::addColumn<int>("margin");
    QTest::addColumn<QSize>("size");

    QTest::newRow("96 dpi") << std::optional(1.0) << 10.0 << 30 << QSize(480, 580);
    // Fractions of a pixel are dropped, not rounded: 30 * 1.05 is 31.5 and gives 31. The font
    // still grows here, to 10.5 points; from 1.25 on it is held at 11.
    QTest::newRow("100.8 dpi") << std::optional(1.05) << 10.5 << 31 << QSize(504, 609);
    QTest::newRow("120 dpi") << std::optional(1.25) << 11.0 << 37 << QSize(600, 725);
    QTest::newRow("144 dpi") << std::optional(1.5) << 11.0 << 45 << QSize(720, 870);
    // The upper edge of the scaled sizes: one step below 1.6 still scales.
    QTest::newRow("just below the upper edge")
            << std::optional(1.59) << 11.0 << 47 << QSize(763, 922);
    // At 1.6 itself both rules give the same sizes.
    QTest::newRow("1.6, where both rules meet")
            << std::optional(1.6) << 11.0 << 48 << QSize(768, 928);
    // Sizes stop growing at a scale of 1.6: 480 * 1.6 is 768 and 580 * 1.6 is 928, the same as in
    // the row above.
    QTest::newRow("192 dpi") << std::optional(2.0) << 11.0 << 48 << QSize(768, 928);
    // Small scales do not shrink the dialog; the base values are the lower limit, and they also
    // serve when there is no screen.
    QTest::newRow("below 96 dpi") << std::optional(0.75) << 10.0 << 30 << QSize(480, 580);
    QTest::newRow("no screen") << std::optional<double>() << 10.0 << 30 << QSize(480, 580);
}

void tst_DownloadUpdateDialog::metrics()
{
    QFETCH(std::optional<double>, s);
    // QTEST compares with the named column of the current row, so the expected values need no
    // QFETCH.
    QTEST(DownloadDialogMetrics::fontPointSize(s), "pointSize");
    QTEST(DownloadDialogMetrics::margin(s), "margin");
    QTEST(DownloadDialogMetrics::dialogSize(s), "size");
}

void tst_DownloadUpdateDialog::verifyChecksum_data()
{
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("verified");

    const QString md5 = QStringLiteral("0cc175b9c0f1b6a831c399e269772661");
    QTest::newRow("match") << md5 << true;
    QTest::newRow("uppercase match") << md5.toUpper() << true;
    // The comparison ignores case but does not trim: an extra space makes the checksum a different
    // one. mismatchOffersDownloadAgain uses this to provoke a failure.
    QTest::newRow("trailing space") << md5 + " " << false;
    QTest::newRow("other file's checksum") << "d41d8cd98f00b204e9800998ecf8427e" << false;
    QTest::newRow("no checksum given") << "" << false;
}

void tst_DownloadUpdateDialog::verifyChecksum()
{
    QFETCH(QString, expected);
    // The first argument is the checksum of the file, the second the one that the offer promised.
    QTEST(DownloadUpdateDialog::verifyChecksum(QStringLiteral("0cc175b9c0f1b6a831c399e269772661"),
                                               expected),
          "verified");
}

void tst_DownloadUpdateDialog::offer()
{
    DownloadUpdateDialog dialog(offerOf(installerMd5));
    QVERIFY(dialog.isModal());
    QCOMPARE(dialog.availableLabel->text(), QStringLiteral("Pagivo 2.8.0 现已可用！"));
    QCOMPARE(dialog.fileSizeLabel->text(), QStringLiteral("文件大小：12 MB"));
    QCOMPARE(dialog.notesLabel->text(), QStringLiteral("• Faster paging"));
    QCOMPARE(dialog.statusLabel->text(), QStringLiteral("准备下载..."));
    QCOMPARE(buttonLook(dialog), QStringLiteral("跳过此版本|稍后提醒|立即更新"));
    QVERIFY(dialog.updateNowButton->isDefault());
    QCOMPARE(dialog.updateNowButton->objectName(), QStringLiteral("primaryButton"));
    // The bar and its percentage sit in one container widget, which is hidden or shown as a whole;
    // the layout itself has no visibility to ask for.
    QVERIFY(dialog.progressLayout->parentWidget()->isHidden());
    QVERIFY(dialog.speedLabel->isHidden());
    QVERIFY(dialog.fileLocationLabel->isHidden());

    DownloadUpdateDialog sizeless(
            {QStringLiteral("2.8.0"), QString(), QString(), QString(), QString()});
    QCOMPARE(sizeless.fileSizeLabel->text(), QStringLiteral("文件大小：计算中..."));
}

void tst_DownloadUpdateDialog::startRequests()
{
    DownloadUpdateDialog dialog(offerOf(installerMd5));
    QSignalSpy starts(&dialog, &DownloadUpdateDialog::requestStartDownload);
    dialog.updateNowButton->click();
    QCOMPARE(starts.size(), 1);
    QCOMPARE(buttonLook(dialog), QStringLiteral("暂停|关闭"));
    QVERIFY(!dialog.progressLayout->parentWidget()->isHidden());
    // A click only asks for a download. The flag changes with the first progress report, as
    // progressReports checks, and it decides what the next click on this button means.
    QVERIFY(!dialog.isDownloading);

    // Until the first report arrives, the button asks again rather than pausing.
    dialog.updateNowButton->click();
    QCOMPARE(starts.size(), 2);
}

void tst_DownloadUpdateDialog::progressReports()
{
    DownloadUpdateDialog dialog(offerOf(installerMd5));
    dialog.updateNowButton->click();
    dialog.onDownloadProgress(25, 3 * 1048576, 12 * 1048576);
    QVERIFY(dialog.isDownloading);
    QVERIFY(dialog.progressTimer->isActive());
    QVERIFY(dialog.speedTimer->isActive());
    // No event loop runs between the report and this check, so onDownloadProgress has to set the
    // value itself and cannot leave it to a timer.
    QCOMPARE(dialog.progressBar->value(), 25);
    QCOMPARE(qobject_cast<QLabel *>(dialog.progressLayout->itemAt(1)->widget())->text(),
             QStringLiteral("25%"));
    QCOMPARE(dialog.statusLabel->text(), QStringLiteral("正在下载... 3.0 MB / 12.0 MB"));
    // The total of the report replaces the size text that came with the offer, here "12 MB".
    QCOMPARE(dialog.fileSizeLabel->text(), QStringLiteral("文件大小：12.0 MB"));

    dialog.onDownloadProgress(50, 6 * 1048576, 12 * 1048576);
    QCOMPARE(dialog.progressBar->value(), 50);
}

void tst_DownloadUpdateDialog::unknownTotal()
{
    DownloadUpdateDialog dialog(offerOf(installerMd5));
    // A total of -1 means that the size is not known. The status line prints it unchanged, but the
    // file size label must keep the offer's text. The report also arrives without a click before
    // it, so it has to work from the initial state.
    dialog.onDownloadProgress(0, 500, -1);
    QCOMPARE(dialog.statusLabel->text(), QStringLiteral("正在下载... 500 B / -1 B"));
    QCOMPARE(dialog.fileSizeLabel->text(), QStringLiteral("文件大小：12 MB"));
}

void tst_DownloadUpdateDialog::speedIsShownWhileDownloading()
{
    DownloadUpdateDialog dialog(offerOf(installerMd5));
    dialog.onDownloadProgress(10, 200 * 1024, 2048 * 1024);
    // Nothing sets the speed text at once, so this runs the event loop and retries until the text
    // appears or the time limit of QTRY_VERIFY is reached.
    QTRY_VERIFY(dialog.speedLabel->text().startsWith(QStringLiteral("下载速度：")));
    QVERIFY(dialog.speedLabel->text().endsWith(QStringLiteral("/s")));
}

void tst_DownloadUpdateDialog::pauseChangesNothing()
{
    DownloadUpdateDialog dialog(offerOf(installerMd5));
    QSignalSpy starts(&dialog, &DownloadUpdateDialog::requestStartDownload);
    QSignalSpy pauses(&dialog, &DownloadUpdateDialog::requestPauseDownload);
    dialog.updateNowButton->click();
    // This report turns isDownloading on, which makes the next click ask for a pause where it
    // would otherwise ask for a start.
    dialog.onDownloadProgress(40, 400, 1000);
    const QString look = buttonLook(dialog);
    const QString status = dialog.statusLabel->text();

    // The dialog just emits the request. Its texts, flag and timers must stay as they were, since
    // it has had no answer that anything stopped.
    dialog.updateNowButton->click();
    QCOMPARE(pauses.size(), 1);
    QCOMPARE(starts.size(), 1);
    QCOMPARE(buttonLook(dialog), look);
    QCOMPARE(dialog.statusLabel->text(), status);
    QVERIFY(dialog.isDownloading);
    QVERIFY(dialog.progressTimer->isActive());
}

void tst_DownloadUpdateDialog::failureAndRetry()
{
    DownloadUpdateDialog dialog(offerOf(installerMd5));
    QSignalSpy starts(&dialog, &DownloadUpdateDialog::requestStartDownload);
    dialog.updateNowButton->click();
    dialog.onDownloadProgress(40, 400, 1000);
    dialog.onDownloadError(QStringLiteral("Connection closed"));

    QCOMPARE(dialog.statusLabel->text(), QStringLiteral("下载失败：Connection closed"));
    QCOMPARE(buttonLook(dialog), QStringLiteral("重试|关闭"));
    QVERIFY(!dialog.isDownloading);
    QVERIFY(!dialog.progressTimer->isActive());
    QVERIFY(!dialog.speedTimer->isActive());
    // The bar keeps the last value it reached; an error does not set it back to zero.
    QCOMPARE(dialog.progressBar->value(), 40);

    dialog.updateNowButton->click();
    QCOMPARE(starts.size(), 2);
    QCOMPARE(buttonLook(dialog), QStringLiteral("暂停|关闭"));
}

void tst_DownloadUpdateDialog::verifiedDownloadInstalls()
{
    const QString path = writeInstaller();
    // The offer has the MD5 in upper case and the digests have it in lower case, so this passes
    // only if case is ignored all the way through the dialog.
    DownloadUpdateDialog dialog(offerOf(installerMd5.toUpper()));
    dialog.updateNowButton->click();
    dialog.onDownloadProgress(100, installer.size(), installer.size());
    dialog.onDownloadFinished(path, digests);

    QVERIFY(dialog.checksumVerified);
    QCOMPARE(dialog.statusLabel->text(), QStringLiteral("下载完成，校验通过！"));
    QCOMPARE(dialog.md5Label->text(), QStringLiteral("MD5校验：通过 ✓"));
    QVERIFY(dialog.md5Label->styleSheet().contains(QStringLiteral("#28a745")));
    // Breakable anywhere, so that a long path wraps instead of running off the dialog.
    QCOMPARE(dialog.fileLocationLabel->text().remove(QChar(0x200B)),
             QStringLiteral("文件位置：") + path);
    QVERIFY(!dialog.fileLocationLabel->isHidden());
    QVERIFY(dialog.speedLabel->isHidden());
    QVERIFY(!dialog.progressTimer->isActive());
    QCOMPARE(buttonLook(dialog), QStringLiteral("打开文件夹|安装更新"));
    QCOMPARE(dialog.closeButton->objectName(), QStringLiteral("primaryButton"));
    QVERIFY(dialog.closeButton->isDefault());

    dialog.openFolderButton->click();
    // The button opens the folder that holds the file, not the file, and the recorder catches the
    // address. The dialog stays usable afterwards.
    QCOMPARE(shell->urls, QList<QUrl> {QUrl::fromLocalFile(environment->dir())});
    // After a passed check the close button is the install button: it opens the installer through
    // QDesktopServices and accepts the dialog.
    dialog.closeButton->click();
    QCOMPARE(shell->urls.last(), QUrl::fromLocalFile(path));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void tst_DownloadUpdateDialog::mismatchOffersDownloadAgain()
{
    const QString path = writeInstaller();
    // The right MD5 with a space after it: the file is intact, yet the check has to fail.
    DownloadUpdateDialog dialog(offerOf(installerMd5 + QLatin1Char(' ')));
    QSignalSpy starts(&dialog, &DownloadUpdateDialog::requestStartDownload);
    dialog.updateNowButton->click();
    dialog.onDownloadProgress(100, installer.size(), installer.size());
    dialog.onDownloadFinished(path, digests);

    QVERIFY(!dialog.checksumVerified);
    QCOMPARE(dialog.statusLabel->text(), QStringLiteral("下载完成，但校验失败！"));
    QCOMPARE(dialog.md5Label->text(), QStringLiteral("MD5校验：失败 ✗"));
    QVERIFY(dialog.md5Label->styleSheet().contains(QStringLiteral("#dc3545")));
    QCOMPARE(buttonLook(dialog), QStringLiteral("重新下载|打开文件夹|关闭"));
    QVERIFY(dialog.closeButton->objectName().isEmpty());
    // Download again stays the highlighted default: the next file may verify.
    QVERIFY(dialog.updateNowButton->isDefault());
    QVERIFY(QFile::exists(path));

    // The button in the install button's place only closes.
    dialog.closeButton->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(shell->urls.isEmpty());

    // Closing has only hidden the dialog, so its buttons still work. The new start must forget the
    // earlier file: the finished flag and the path are cleared before the next result comes in.
    dialog.updateNowButton->click();
    QCOMPARE(starts.size(), 2);
    QVERIFY(!dialog.downloadFinished);
    QVERIFY(dialog.downloadedFilePath.isEmpty());
    QCOMPARE(buttonLook(dialog), QStringLiteral("暂停|关闭"));
    QVERIFY(shell->urls.isEmpty());
}

void tst_DownloadUpdateDialog::missingChecksumIsNeverInstalled()
{
    const QString path = writeInstaller();
    DownloadUpdateDialog dialog(offerOf(QString()));
    dialog.updateNowButton->click();
    // The digests are right for the file, but the offer has nothing to compare them with. That
    // counts as not verified, with a status text that differs from the one for a mismatch.
    dialog.onDownloadFinished(path, digests);

    QVERIFY(!dialog.checksumVerified);
    QCOMPARE(dialog.statusLabel->text(), QStringLiteral("下载完成，但未提供校验信息，无法验证！"));
    QCOMPARE(dialog.md5Label->text(), QStringLiteral("MD5校验：无校验信息 ✗"));
    QCOMPARE(buttonLook(dialog), QStringLiteral("重新下载|打开文件夹|关闭"));
    // Downloading the same unchecked file again can never verify it: the folder is the offer.
    QVERIFY(dialog.openFolderButton->isDefault());
    QCOMPARE(dialog.openFolderButton->objectName(), QStringLiteral("primaryButton"));
    QVERIFY(!dialog.updateNowButton->isDefault());
    QVERIFY(dialog.updateNowButton->objectName().isEmpty());

    dialog.openFolderButton->click();
    QCOMPARE(shell->urls, QList<QUrl> {QUrl::fromLocalFile(environment->dir())});
    dialog.closeButton->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(shell->urls.size(), 1);

    // Downloading again gives the button back its highlight.
    dialog.updateNowButton->click();
    QVERIFY(dialog.updateNowButton->isDefault());
    QCOMPARE(dialog.updateNowButton->objectName(), QStringLiteral("primaryButton"));
    QVERIFY(dialog.openFolderButton->objectName().isEmpty());
}

// The column offered is the label before the download and result the label after the check. When
// an offer has a SHA-256, it is the one shown first.
void tst_DownloadUpdateDialog::sha256DecidesFirst_data()
{
    QTest::addColumn<QString>("sha256");
    QTest::addColumn<QString>("md5");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<bool>("verified");
    QTest::addColumn<QString>("result");

    const QString otherSha256(64, QLatin1Char('0'));
    const QString otherMd5 = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
    QTest::newRow("both match") << installerSha256 << installerMd5
                                << "SHA-256校验：" + installerSha256.left(8) + "..."
                    + installerSha256.right(8)
                                << true << "SHA-256校验：通过 ✓";
    QTest::newRow("SHA-256 alone, upper case") << installerSha256.toUpper() << ""
                                               << "SHA-256校验："
                    + installerSha256.toUpper().left(8) + "..." + installerSha256.toUpper().right(8)
                                               << true << "SHA-256校验：通过 ✓";
    QTest::newRow("SHA-256 fails though MD5 matches")
            << otherSha256 << installerMd5 << "SHA-256校验：00000000...00000000" << false
            << "SHA-256校验：失败 ✗";
    // Both checksums have to match when both are given. The label then names the one that failed,
    // so it changes from SHA-256 to MD5.
    QTest::newRow("MD5 fails after SHA-256 matches")
            << installerSha256 << otherMd5
            << "SHA-256校验：" + installerSha256.left(8) + "..." + installerSha256.right(8) << false
            << "MD5校验：失败 ✗";
    // The checksum now has 65 characters, so its last 8 are 7 digits and the space, which is why
    // the expected text takes right(7) and adds the space.
    QTest::newRow("SHA-256 with a trailing space")
            << installerSha256 + " " << installerMd5
            << "SHA-256校验：" + installerSha256.left(8) + "..." + installerSha256.right(7) + " "
            << false << "SHA-256校验：失败 ✗";
}

void tst_DownloadUpdateDialog::sha256DecidesFirst()
{
    QFETCH(QString, sha256);
    QFETCH(QString, md5);
    QFETCH(bool, verified);
    const QString path = writeInstaller();
    DownloadUpdateDialog dialog(offerOf(md5, sha256));
    QTEST(dialog.md5Label->text(), "offered");
    dialog.updateNowButton->click();
    // The failing rows pass no path, so there is no folder to open and the look below has no
    // folder button; mismatchOffersDownloadAgain covers a failure with a path.
    dialog.onDownloadFinished(verified ? path : QString(), digests);

    QCOMPARE(dialog.checksumVerified, verified);
    QTEST(dialog.md5Label->text(), "result");
    QCOMPARE(dialog.statusLabel->text(),
             verified ? QStringLiteral("下载完成，校验通过！")
                      : QStringLiteral("下载完成，但校验失败！"));
    QCOMPARE(buttonLook(dialog),
             verified ? QStringLiteral("打开文件夹|安装更新") : QStringLiteral("重新下载|关闭"));
    dialog.closeButton->click();
    // Closing opens the installer after a passed check and nothing after a failed one.
    QCOMPARE(shell->urls, verified ? QList<QUrl> {QUrl::fromLocalFile(path)} : QList<QUrl>());
}

void tst_DownloadUpdateDialog::skipWritesTheWorkingFolderIni()
{
    const QString previous = QDir::currentPath();
    const QString work = environment->dir() + QStringLiteral("/work");
    QVERIFY(QDir().mkpath(work));
    // The skipped version goes to the user.ini in the current folder, so the test moves to an
    // empty folder of its own first.
    QVERIFY(QDir::setCurrent(work));

    DownloadUpdateDialog dialog(offerOf(installerMd5));
    dialog.skipVersionButton->click();
    // Restored before the comparisons: a failing QCOMPARE returns at once and would leave the
    // following tests in this folder.
    QDir::setCurrent(previous);

    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    const QSettings ini(work + QStringLiteral("/user.ini"), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("update/skippedVersion")).toString(),
             QStringLiteral("2.8.0"));
}

namespace {

/** The widest line of a word-wrapped \a label as it breaks its text: wider than the label
    when a run of text has nowhere to break. */
int widestLine(const QLabel &label)
{
    const int width = label.contentsRect().width();
    QTextLayout layout(label.text(), label.font());
    QTextOption option;
    // WordWrap breaks only between words. A long run without a break keeps its full natural width,
    // which is how the result can exceed the label's width; a mode that breaks anywhere would hide
    // that.
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    // Rounded up, so that a line of 200.3 pixels is not taken to fit in 200.
    return qCeil(widest);
}

/** The labels of \a dialog that show less than their whole text, and the visible parts of
    it that overlap, each by what it shows. */
QStringList clippedTexts(const DownloadUpdateDialog &dialog, const QLabel *notesLabel)
{
    QStringList clipped;
    QList<const QWidget *> parts;
    // Only direct children: their geometry is in the dialog's coordinates, so it can be compared
    // with the dialog's rectangle and with one another.
    for (const QWidget *part : dialog.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (part->isVisibleTo(&dialog))
            parts.append(part);
    }
    const auto name = [](const QWidget *widget) {
        const auto *label = qobject_cast<const QLabel *>(widget);
        return label ? label->text() : QString::fromLatin1(widget->metaObject()->className());
    };
    for (const QWidget *part : parts) {
        if (!dialog.rect().contains(part->geometry()))
            clipped.append(name(part) + QStringLiteral(" (outside the dialog)"));
        for (const QWidget *other : parts) {
            // Comparing the vertical positions reports a pair once, from its upper part. Two
            // overlapping parts at the same height are reported from both sides.
            if (other != part && part->y() <= other->y()
                && part->geometry().intersects(other->geometry()))
                clipped.append(name(part) + QStringLiteral(" (overlaps ") + name(other) + ')');
        }
    }
    for (const QLabel *label : dialog.findChildren<QLabel *>()) {
        if (!label->isVisibleTo(&dialog))
            continue;
        // The change log scrolls: all of it must be reachable, not all of it in view.
        const int needed = label->wordWrap() ? label->heightForWidth(label->width())
                                             : label->sizeHint().height();
        // The two widths differ in kind: widestLine measures the text alone and is compared with
        // the contents rectangle, while sizeHint includes the label's margins and is compared with
        // the full width.
        const int neededWidth = label->wordWrap() ? widestLine(*label) : label->sizeHint().width();
        const bool fits = label->height() >= needed
                && (label->wordWrap() ? label->contentsRect().width() : label->width())
                        >= neededWidth;
        if (!fits)
            clipped.append(QStringLiteral("%1 (%2x%3, needs %4x%5)")
                                   .arg(label->text())
                                   .arg(label->width())
                                   .arg(label->height())
                                   .arg(neededWidth)
                                   .arg(needed));
        if (label == notesLabel) {
            // A widget inside a QScrollArea is a child of its viewport, so the area is two parents
            // up. This holds as long as notesLabel is the area's own widget.
            const auto *area =
                    qobject_cast<const QScrollArea *>(label->parentWidget()->parentWidget());
            // The furthest scroll position plus the visible height is all that can be reached:
            // with a maximum of 80 and a viewport of 120, 200 pixels of text.
            if (area->verticalScrollBar()->maximum() + area->viewport()->height() < needed)
                clipped.append(label->text() + QStringLiteral(" (cannot be scrolled to its end)"));
        }
    }
    return clipped;
}

} // namespace

void tst_DownloadUpdateDialog::textsAreShownWhole_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("state");

    const QString shortLog = QStringLiteral("• Faster paging");
    const QString longLog = QStringLiteral(
            "• 更快的分页\n• 更小的PDF文件，导出速度提升\n"
            "• 修复了打印时页码错位的问题，以及一些其他的小问题和改进之处，还有更多\n"
            "• Breaks snap to the quiet rows between speech bubbles\n• 最后一行：新增英文界面");
    QTest::newRow("offer, built-in change log") << ""
                                                << "offer";
    QTest::newRow("offer, one line") << shortLog << "offer";
    QTest::newRow("offer, a change log that scrolls") << longLog << "offer";
    QTest::newRow("offer, 300 characters") << QString(300, QChar(0x6587)) << "offer";
    QTest::newRow("downloading a gigabyte") << longLog << "downloading";
    QTest::newRow("saved at a long path") << longLog << "saved";
    QTest::newRow("long error") << longLog << "failed";
    QTest::newRow("long error after a failed check") << longLog << "failed again";
}

void tst_DownloadUpdateDialog::textsAreShownWhole()
{
    QFETCH(QString, log);
    QFETCH(QString, state);
    VersionInfo offer = offerOf(installerMd5);
    offer.updateLog = log;
    DownloadUpdateDialog dialog(offer);
    if (state != QLatin1String("offer")) {
        dialog.updateNowButton->click();
        // Just under a gigabyte gives the longest size texts: both numbers read "1024.0 MB" in the
        // status line.
        dialog.onDownloadProgress(99, 1073741000, 1073741823);
        dialog.speedLabel->setText(QStringLiteral("下载速度：1023.9 KB/s"));
    }
    if (state == QLatin1String("saved")) {
        const QString folder = QStringLiteral("/home/somebody-with-a-long-name/下载/Pagivo 更新");
        // The path need not exist, since the dialog is given the digests and this test opens
        // nothing. The file name is longer than a line, so it must wrap inside itself.
        dialog.onDownloadFinished(folder
                                          + QStringLiteral("/Pagivo_2.8.0_with_a_name_longer_than"
                                                           "_any_line_of_the_dialog_amd64.deb"),
                                  digests);
    }
    if (state == QLatin1String("failed again")) {
        // Digests that cannot match make the check fail first. The restart and the error below
        // then meet a dialog that has already shown a failed result.
        dialog.onDownloadFinished(QString(), {QStringLiteral("0"), QStringLiteral("0")});
        dialog.updateNowButton->click();
        dialog.onDownloadProgress(40, 400, 1000);
    }
    // Matches both "failed" and "failed again".
    if (state.startsWith(QLatin1String("failed")))
        dialog.onDownloadError(QStringLiteral("SSL handshake failed: The certificate has expired, "
                                              "and the host name did not match any of the valid "
                                              "hosts for this certificate"));
    dialog.show();
    // The geometry is final only once the window is shown and laid out, so measuring earlier would
    // judge provisional sizes.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // At 96 dpi, the screen of the offscreen platform.
    QCOMPARE(dialog.size(), QSize(480, 580));
    // An empty list means that everything fits; otherwise the message gives each clipped text with
    // its actual and needed size.
    const QStringList clipped = clippedTexts(dialog, dialog.notesLabel);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("\n"))));
    if (state == QLatin1String("saved"))
        QVERIFY(dialog.fileLocationLabel->text()
                        .remove(QChar(0x200B))
                        .endsWith(QStringLiteral("_amd64.deb")));
}

// Creates the application object that widgets need and runs the tests. The include after it brings
// in the moc code for the class, which is needed because the class is declared in a source file
// and not in a header.
QTEST_MAIN(tst_DownloadUpdateDialog)
#include "tst_downloadupdatedialog.moc"

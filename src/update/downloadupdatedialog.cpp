/*
 * Shows a release to the user, asks an owner to fetch its installer and then decides from the
 * checksums what may be done with the saved file. Clicks go out as signals, and the transfer comes
 * back through the progress, finished and error slots; nothing here touches the network. The flags
 * isDownloading, downloadFinished and checksumVerified carry the state between clicks and reports,
 * and the widgets are repainted from them. The first progress report of a transfer starts the
 * timers that refresh the speed, and a result or an error stops them. The result slot must
 * therefore set the flags before it calls the display helpers, which only read them.
 */
#include "update/downloadupdatedialog.h"

#include "app/buildconfig.h"
#include "update/downloaddialogmetrics.h"
#include "update/releasetext.h"
#include "widgets/screenscale.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString bodyTextStyle =
        QStringLiteral("font-size: 13pt; color: #48484a; margin-bottom: 4px;");
const QString checksumStyle = QStringLiteral(
        "font-size: 13pt; color: #48484a; margin-bottom: 16px; font-family: monospace;");
// The three checksum styles share their size, margin and font and differ only in colour, so
// switching from one to another does not shift the layout.
const QString checksumPassedStyle = QStringLiteral(
        "font-size: 13pt; color: #28a745; margin-bottom: 16px; font-family: monospace;");
const QString checksumFailedStyle = QStringLiteral(
        "font-size: 13pt; color: #dc3545; margin-bottom: 16px; font-family: monospace;");

const QString notesAreaStyle = QStringLiteral(
        "QScrollArea {    background-color: #f5f5f5;    border-radius: 8px;    border: 1px "
        "solid #e5e5e7;}QScrollBar:vertical {    background-color: transparent;    width: "
        "12px;    margin: 0px;    border: none;}QScrollBar::handle:vertical {    "
        "background-color: #c0c0c0;    border-radius: 6px;    min-height: 20px;    margin: "
        "2px;}QScrollBar::handle:vertical:hover {    background-color: "
        "#a0a0a0;}QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical {    height: "
        "0px;    subcontrol-position: top;    subcontrol-origin: "
        "margin;}QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {    "
        "background: none;}");
// The QWidget selector also reaches the children of the container. A child's own sheet wins where
// both set a property, which is why the progress bar states its own border and background.
const QString progressAreaStyle = QStringLiteral(
        "QWidget {    background-color: #f8f9fa;    border-radius: 8px;    border: 1px solid "
        "#e9ecef;    padding: 12px;}");
const QString progressBarStyle = QStringLiteral(
        "QProgressBar {  border: none;  border-radius: 4px;  background-color: "
        "#f5f5f5;}QProgressBar::chunk {  border-radius: 4px;  background-color: #007aff;}");

// The object name that the style sheet highlights; it moves to the install button once a
// download has been verified.
const QString primaryButtonName = QStringLiteral("primaryButton");

// Applied to the whole text before it is split into lines, so a cut log can end in the middle of a
// line.
constexpr qsizetype changeLogLimit = 300;
// This length includes the three dots of a shortened line.
constexpr qsizetype changeLogLineLimit = 50;

/** \a text with a break opportunity after every character, so that a word-wrapped label
    can break a path with no blank in it wherever the line ends, instead of cutting it off. */
QString breakableAnywhere(const QString &text)
{
    // Has no visible width, but a label may wrap at it. The resulting string is for display only
    // and no longer names the file.
    constexpr QChar zeroWidthSpace(0x200B);
    QString result;
    result.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        result += text.at(i);
        // A character outside the basic plane takes two QChars, the high surrogate first. Putting
        // a break between them would split the pair into two invalid halves, so the space waits
        // until the low one has been added.
        if (!text.at(i).isHighSurrogate())
            result += zeroWidthSpace;
    }
    return result;
}

QLabel *styledLabel(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Versions, notes, checksums and error texts come from the release host: markup in them
    // is shown as it is, never rendered.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(style);
    return label;
}

} // namespace

// The timers are created here but stay idle until the first progress report, so their slots cannot
// run before setupUi has built the labels they write to.
DownloadUpdateDialog::DownloadUpdateDialog(const VersionInfo &info, QWidget *parent)
    : QDialog(parent)
    , info(info)
    , progressTimer(new QTimer(this))
    , speedTimer(new QTimer(this))
{
    const std::optional<double> s = ScreenScale::primary();
    // Starts from the inherited font and changes only its size. Texts whose style sheet gives a
    // font-size of its own do not follow this value.
    QFont dialogFont = font();
    dialogFont.setPointSizeF(DownloadDialogMetrics::fontPointSize(s));
    setFont(dialogFont);
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAttribute(Qt::WA_NoSystemBackground, false);

    setupUi();
    applyStyleSheet();
    connect(progressTimer, &QTimer::timeout, this, &DownloadUpdateDialog::updateProgressDisplay);
    connect(speedTimer, &QTimer::timeout, this, &DownloadUpdateDialog::sampleSpeed);
    setModal(true);

    // The size has to be fixed before the dialog is centred, because the position is worked out
    // from width() and height(). An available width of 1400 and a dialog width of 500, for
    // example, give x = 450.
    setFixedSize(DownloadDialogMetrics::dialogSize(s));
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move((area.width() - width()) / 2, (area.height() - height()) / 2);
    }
}

DownloadUpdateDialog::~DownloadUpdateDialog() = default;

// Builds every widget once, including those for later stages, which start hidden. Later steps only
// show, hide and relabel them, so each pointer set here stays valid for the life of the dialog.
void DownloadUpdateDialog::setupUi()
{
    const int margin = DownloadDialogMetrics::margin(ScreenScale::primary());
    mainLayout = new QVBoxLayout(this);
    mainLayout->setSpacing(12);
    mainLayout->setContentsMargins(margin, margin, margin, margin);

    titleLabel = styledLabel(tr("发现新版本"),
                             QStringLiteral("font-size: 18pt; font-weight: 600; color: #1d1d1f; "
                                            "margin-bottom: 8px;"),
                             this);
    availableLabel = styledLabel(
            tr("Pagivo %1 现已可用！")
                    .arg(ReleaseText::capped(info.latestVersion, ReleaseText::lineLimit)),
            QStringLiteral("font-size: 15pt; font-weight: 500; color: "
                           "#1d1d1f; margin-bottom: 16px;"),
            this);
    auto *currentVersionLabel =
            styledLabel(tr("当前版本：%1").arg(QLatin1String(appVersion)), bodyTextStyle, this);
    // The size is text supplied with the version information and is shown unchanged. The first
    // progress report replaces it when it brings a positive total.
    const QString sizeText = info.updateSize.isEmpty() ? tr("计算中...") : info.updateSize;
    fileSizeLabel = styledLabel(tr("文件大小：%1").arg(sizeText), bodyTextStyle, this);
    // The stronger checksum is the one worth showing when the release gives it.
    md5Label = styledLabel(
            info.checksumSHA256.isEmpty()
                    ? tr("MD5校验：%1").arg(checksumDisplayText(info.checksumMD5))
                    : tr("SHA-256校验：%1").arg(checksumDisplayText(info.checksumSHA256)),
            checksumStyle, this);
    notesTitleLabel = styledLabel(tr("更新内容："),
                                  QStringLiteral("font-size: 13pt; font-weight: 500; "
                                                 "color: #1d1d1f; margin-bottom: 8px;"),
                                  this);

    notesArea = new QScrollArea(this);
    // Lets the label take the width of the viewport. With horizontal scrolling switched off, long
    // lines must wrap at that width or their ends could not be reached.
    notesArea->setWidgetResizable(true);
    notesArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    notesArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    notesArea->setFrameShape(QFrame::NoFrame);
    notesArea->setMinimumHeight(100);
    notesArea->setMaximumHeight(120);
    notesArea->setStyleSheet(notesAreaStyle);
    notesLabel = styledLabel(changeLogText(info.updateLog),
                             QStringLiteral("font-size: 13pt; color: #48484a; "
                                            "background-color: transparent; padding: 12px;"),
                             this);
    notesLabel->setWordWrap(true);
    notesLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The scroll area takes ownership of the label, replacing the dialog as its parent.
    notesArea->setWidget(notesLabel);
    for (QWidget *widget : {static_cast<QWidget *>(notesArea), notesArea->viewport()}) {
        widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
        widget->setAttribute(Qt::WA_NoSystemBackground, true);
    }

    // No member keeps this container; enterDownloadingState finds it again as the parent widget of
    // progressLayout.
    auto *progressContainer = new QWidget(this);
    progressLayout = new QHBoxLayout(progressContainer);
    progressLayout->setContentsMargins(0, 16, 0, 8);
    progressContainer->setStyleSheet(progressAreaStyle);
    progressBar = new QProgressBar(progressContainer);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->setFixedHeight(8);
    progressBar->setTextVisible(false);
    progressBar->setStyleSheet(progressBarStyle);
    progressLayout->addWidget(progressBar, 1);
    // This label must remain the second item of the layout: onDownloadProgress fetches it by index
    // 1 to write the percentage.
    progressLayout->addWidget(styledLabel(QStringLiteral("0%"),
                                          QStringLiteral("font-size: 13pt; color: #48484a;"),
                                          progressContainer));

    statusLayout = new QHBoxLayout;
    statusLayout->setContentsMargins(0, 0, 0, 16);
    statusLabel = styledLabel(tr("准备下载..."), QStringLiteral("font-size: 13pt; color: #48484a;"),
                              this);
    speedLabel = styledLabel(QString(), QStringLiteral("font-size: 13pt; color: #8e8e93;"), this);
    speedLabel->hide();
    // The speed keeps its width; a status or an error too long for the rest of the row wraps.
    statusLabel->setWordWrap(true);
    speedLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    statusLayout->addWidget(statusLabel, 1);
    statusLayout->addStretch();
    statusLayout->addWidget(speedLabel);

    fileLocationLabel =
            styledLabel(QString(), QStringLiteral("font-size: 12pt; color: #8e8e93;"), this);
    fileLocationLabel->setWordWrap(true);
    fileLocationLabel->hide();

    updateNowButton = new QPushButton(tr("立即更新"), this);
    updateNowButton->setObjectName(primaryButtonName);
    remindLaterButton = new QPushButton(tr("稍后提醒"), this);
    skipVersionButton = new QPushButton(tr("跳过此版本"), this);
    openFolderButton = new QPushButton(tr("打开文件夹"), this);
    closeButton = new QPushButton(tr("关闭"), this);

    buttonLayout = new QHBoxLayout;
    buttonLayout->setSpacing(12);
    buttonLayout->setContentsMargins(0, 8, 0, 0);
    buttonLayout->addStretch();
    // The order here is the order on screen from left to right. Hidden buttons take no room, and
    // the stretch on either side keeps whichever ones are visible centred.
    for (QPushButton *button :
         {skipVersionButton, remindLaterButton, updateNowButton, openFolderButton, closeButton}) {
        button->setFixedSize(100, 36);
        buttonLayout->addWidget(button);
    }
    buttonLayout->addStretch();
    updateNowButton->setDefault(true);
    openFolderButton->hide();
    closeButton->hide();

    for (QLabel *widget : {titleLabel, availableLabel, currentVersionLabel, fileSizeLabel, md5Label,
                           notesTitleLabel})
        mainLayout->addWidget(widget);
    mainLayout->addWidget(notesArea);
    mainLayout->addWidget(progressContainer);
    mainLayout->addLayout(statusLayout);
    mainLayout->addWidget(fileLocationLabel);
    // Room left over goes above the buttons rather than between the lines of text.
    mainLayout->addStretch();
    mainLayout->addLayout(buttonLayout);
    progressContainer->hide();

    connect(updateNowButton, &QPushButton::clicked, this, &DownloadUpdateDialog::onUpdateClicked);
    connect(remindLaterButton, &QPushButton::clicked, this, &DownloadUpdateDialog::onLaterClicked);
    connect(skipVersionButton, &QPushButton::clicked, this, &DownloadUpdateDialog::onSkipClicked);
    connect(openFolderButton, &QPushButton::clicked, this,
            &DownloadUpdateDialog::openDownloadFolder);
    connect(closeButton, &QPushButton::clicked, this, &DownloadUpdateDialog::onCloseClicked);
}

// The #primaryButton rules select by object name, so the highlight can move between buttons
// without a second style sheet. A button renamed later has to be re-polished before it changes its
// look.
void DownloadUpdateDialog::applyStyleSheet()
{
    setStyleSheet(QStringLiteral(
            "QDialog { background-color: #F5F5F5; border: 1px solid #d0d0d0; } "
            "QPushButton { background-color: #f0f0f0; color: #333; border: 1px solid #ccc; "
            "border-radius: 4px; padding: 8px 16px; font-size: 11pt; text-align: center; "
            "min-width: 80px; } "
            "QPushButton:hover { background-color: #e0e0e0; border-color: #999; } "
            "QPushButton:pressed { background-color: #d0d0d0; } "
            "QPushButton:disabled { background-color: #F7F9FA; color: #BDC3C7; "
            "border-color: #E5E8E8; } "
            "#primaryButton { background-color: #007aff; color: white; "
            "border: 1px solid #007aff; font-weight: 600; } "
            "#primaryButton:hover { background-color: #0056cc; border-color: #0056cc; } "
            "#primaryButton:pressed { background-color: #004999; border-color: #004999; }"));
}

QString DownloadUpdateDialog::checksumDisplayText(const QString &checksum)
{
    if (checksum.isEmpty())
        return tr("无校验信息");
    // The short form has 8 + 3 + 8 = 19 characters, so a 64-digit SHA-256 shrinks to 19, while a
    // text of 16 characters is shown whole.
    if (checksum.size() >= 17)
        return checksum.left(8) + QStringLiteral("...") + checksum.right(8);
    return checksum;
}

// Gives a general text when the release has no notes. Otherwise the total length is limited first
// and the single lines after it; the number of lines is not limited separately.
QString DownloadUpdateDialog::changeLogText(const QString &updateLog)
{
    if (updateLog.isEmpty())
        return tr("• 性能优化\n• 稳定性提升\n• 用户体验改进");
    QString log = updateLog;
    if (log.size() > changeLogLimit)
        log = log.left(changeLogLimit) + QStringLiteral("...");
    // Empty parts are kept so that blank lines between paragraphs survive the split and the join.
    QStringList lines = log.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    for (QString &line : lines) {
        // A line of 60 characters keeps its first 47 and gets three dots, 50 in all; a line of
        // exactly 50 stays as it is. If the line cut by the total limit is also too long, its
        // earlier dots are cut off and replaced by these.
        if (line.size() > changeLogLineLimit)
            line = line.left(changeLogLineLimit - 3) + QStringLiteral("...");
    }
    return lines.join(QLatin1Char('\n'));
}

// The unit is chosen from the exact byte count, before rounding. 1536 bytes become "1.5 KB",
// whereas 1048575 bytes are still below the MB limit and round to "1024.0 KB".
QString DownloadUpdateDialog::formatFileSize(qint64 bytes)
{
    if (bytes <= 1023)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes <= 1048575)
        return QStringLiteral("%1 KB").arg(bytes / 1024.0, 0, 'f', 1);
    if (bytes <= 1073741823)
        return QStringLiteral("%1 MB").arg(bytes / 1048576.0, 0, 'f', 1);
    return QStringLiteral("%1 GB").arg(bytes / 1073741824.0, 0, 'f', 1);
}

QString DownloadUpdateDialog::formatSpeed(qint64 bytesPerSecond)
{
    return formatFileSize(bytesPerSecond) + QStringLiteral("/s");
}

// Uses the same comparison as InstallerDigests::verdict, so both follow one rule. Only the
// expected text is lower-cased; an upper-case md5 would not match.
bool DownloadUpdateDialog::verifyChecksum(const QString &md5, const QString &expected)
{
    return InstallerDigests::matches(md5, expected);
}

// One button serves for starting, pausing and repeating, and the flags decide which, not its
// caption. A new caption therefore needs no change here.
void DownloadUpdateDialog::onUpdateClicked()
{
    // The flag stays set while a transfer is paused, so the next click emits the same signal
    // again. The owner has to treat it as a toggle, as InstallerDownload::togglePause does.
    if (isDownloading) {
        emit requestPauseDownload();
        return;
    }
    // showDownloadResult hides this button once a file is verified, so the install button normally
    // takes this step. The test keeps a verified file from being downloaded again if the slot runs
    // anyway.
    if (downloadFinished && checksumVerified) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(downloadedFilePath));
        return;
    }
    // The last file failed its check or could not be checked. Its result is forgotten before the
    // new attempt, so that an old path cannot be opened while the new transfer runs.
    if (downloadFinished) {
        downloadFinished = false;
        checksumVerified = false;
        downloadedFilePath.clear();
    }
    // The view changes before the signal goes out, because the owner may report a failure while
    // the signal is still being handled: InstallerDownload::start does so when the file cannot be
    // opened. In the reverse order this call would cover up the error view. isDownloading is left
    // to the first progress report.
    enterDownloadingState();
    emit requestStartDownload();
}

void DownloadUpdateDialog::onLaterClicked()
{
    reject();
}

void DownloadUpdateDialog::onSkipClicked()
{
    // Deliberately the user.ini of the working folder, not the configuration file.
    QSettings settings(QStringLiteral("user.ini"), QSettings::IniFormat);
    // Stores the version as it was received, not the capped form of the heading. The settings
    // object writes the value out at the latest when it is destroyed on return.
    settings.setValue(QStringLiteral("update/skippedVersion"), info.latestVersion);
    reject();
}

void DownloadUpdateDialog::onCloseClicked()
{
    // The caption is the state here: showDownloadResult sets this text only for a verified file.
    // Both places must use the same source string, or the button would merely close the dialog. In
    // the other states the click rejects the dialog and emits no signal of its own about a running
    // transfer.
    if (closeButton->text() != tr("安装更新")) {
        reject();
        return;
    }
    // Only a verified installer is ever run.
    if (checksumVerified && !downloadedFilePath.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(downloadedFilePath));
    // The dialog accepts whether or not the desktop managed to open the installer; the result of
    // openUrl is not looked at.
    accept();
}

// Opens the folder that holds the file, not the file itself, which makes this acceptable for an
// unverified installer too. It does nothing while no file is saved.
void DownloadUpdateDialog::openDownloadFolder()
{
    if (!downloadedFilePath.isEmpty())
        QDesktopServices::openUrl(
                QUrl::fromLocalFile(QFileInfo(downloadedFilePath).absolutePath()));
}

// Runs on the click and again at the first progress report, so each step must be harmless when
// repeated. The second run also covers a transfer that the owner began without a click.
void DownloadUpdateDialog::enterDownloadingState()
{
    // The progress area and later the saved file's place take the change log's room: the
    // dialog keeps its size, and all of them together would not fit in it.
    notesTitleLabel->hide();
    notesArea->hide();
    // A new transfer has saved nothing yet; the place of an earlier one is no longer news.
    fileLocationLabel->hide();
    // After a download without checksums the folder button carries the highlight. It is taken away
    // first and then given back to the update button, so that one button at a time has the primary
    // name.
    setHighlighted(openFolderButton, false);
    setHighlighted(updateNowButton, true);
    progressLayout->parentWidget()->show();
    speedLabel->show();
    updateNowButton->setText(tr("暂停"));
    updateNowButton->show();
    skipVersionButton->hide();
    remindLaterButton->hide();
    openFolderButton->hide();
    closeButton->show();
}

void DownloadUpdateDialog::onDownloadProgress(int progress, qlonglong received, qlonglong total)
{
    // The first report after a start, a failure or a finished file opens a new session: the meter
    // forgets the previous transfer, and the speed is first shown after the minimum interval has
    // passed. Later reports, including those after a pause, skip this block.
    if (!isDownloading) {
        isDownloading = true;
        enterDownloadingState();
        progressTimer->start(100);
        speedTimer->start(1000);
        speedMeter.reset();
        lastSampleTime = QDateTime::currentMSecsSinceEpoch();
        if (total > 0)
            setDownloadFileSize(total);
    }
    // Every report feeds the meter, while the label is refreshed only by the timers, so a burst of
    // reports does not make the speed flicker.
    speedMeter.addReport(QDateTime::currentMSecsSinceEpoch(), received);

    // QProgressBar ignores a value outside its range of 0 to 100 and keeps the one it had.
    progressBar->setValue(progress);
    if (auto *percentLabel = qobject_cast<QLabel *>(progressLayout->itemAt(1)->widget()))
        percentLabel->setText(QStringLiteral("%1%").arg(progress));
    statusLabel->setText(
            tr("正在下载... %1 / %2").arg(formatFileSize(received), formatFileSize(total)));
}

void DownloadUpdateDialog::updateProgressDisplay()
{
    takeSpeedSample(100);
}

void DownloadUpdateDialog::sampleSpeed()
{
    // Only takes over when the 100 ms display timer has fallen behind.
    takeSpeedSample(1000);
}

// Both timers come here and share lastSampleTime. While the fast one keeps up, the time since the
// last display stays far below 1000 ms and the slow one returns without doing anything.
void DownloadUpdateDialog::takeSpeedSample(qint64 minimumIntervalMs)
{
    if (!isDownloading || lastSampleTime <= 0)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 elapsed = now - lastSampleTime;
    // The interval has to be exceeded, not just reached: a tick exactly 100 ms after the last
    // display is skipped, and the next one shows the speed.
    if (elapsed <= minimumIntervalMs)
        return;
    // The meter is asked for the rate at the present moment, so the label is refreshed even when
    // no new report has arrived.
    speedLabel->setText(tr("下载速度：%1").arg(formatSpeed(speedMeter.bytesPerSecond(now))));
    lastSampleTime = now;
}

void DownloadUpdateDialog::setDownloadFileSize(qlonglong bytes)
{
    fileSizeLabel->setText(tr("文件大小：%1").arg(formatFileSize(bytes)));
}

// The verdict comes from the dialog's own version information and the digests passed in, not from
// whether a path was given. With a matching SHA-256 and a wrong MD5 the result is Md5Mismatch, and
// installing is not offered.
void DownloadUpdateDialog::onDownloadFinished(const QString &filePath,
                                              const InstallerDigests &digests)
{
    isDownloading = false;
    downloadFinished = true;
    downloadedFilePath = filePath;
    checksumVerdict = digests.verdict(info.checksumSHA256, info.checksumMD5);
    checksumVerified = checksumVerdict == InstallerDigests::Verdict::Verified;
    showDownloadResult();
    stopTimers();
}

// Arranges the buttons by outcome. A verified file offers its folder and installing; a failed one
// offers another download and closing; an unchecked one offers all of download, folder and
// closing, with the folder as the suggested choice.
void DownloadUpdateDialog::showDownloadResult()
{
    speedLabel->hide();
    showChecksumResult();
    // A file that failed its check is not kept: there is nothing to show in the folder.
    const bool kept = !downloadedFilePath.isEmpty();
    fileLocationLabel->setText(kept ? tr("文件位置：%1").arg(breakableAnywhere(downloadedFilePath))
                                    : tr("未通过校验的文件已删除。"));
    fileLocationLabel->show();

    updateNowButton->setVisible(!checksumVerified);
    skipVersionButton->hide();
    remindLaterButton->hide();
    openFolderButton->setVisible(kept);
    closeButton->show();
    if (checksumVerified) {
        // onCloseClicked recognises the install step by this caption, so the two must change
        // together.
        closeButton->setText(tr("安装更新"));
        closeButton->setObjectName(primaryButtonName);
        closeButton->setDefault(true);
    } else {
        updateNowButton->setText(tr("重新下载"));
        closeButton->setText(tr("关闭"));
        closeButton->setObjectName(QString());
        // Downloading the same unchecked file again can never verify it.
        if (checksumVerdict == InstallerDigests::Verdict::NothingToCheck) {
            setHighlighted(updateNowButton, false);
            setHighlighted(openFolderButton, true);
        }
    }
    // The #primaryButton rules follow the object name only after a re-polish.
    closeButton->style()->unpolish(closeButton);
    closeButton->style()->polish(closeButton);
}

// Passes on the verdict in two places, the status row and the checksum line. Green is kept for
// Verified; a missing checksum gets the same red as a mismatch, since neither proves the file.
void DownloadUpdateDialog::showChecksumResult()
{
    md5Label->setStyleSheet(checksumVerified ? checksumPassedStyle : checksumFailedStyle);
    switch (checksumVerdict) {
    case InstallerDigests::Verdict::Verified:
        statusLabel->setText(tr("下载完成，校验通过！"));
        // When the release gives both checksums, both have matched by now, but only the stronger
        // one is named.
        md5Label->setText(info.checksumSHA256.isEmpty() ? tr("MD5校验：通过 ✓")
                                                        : tr("SHA-256校验：通过 ✓"));
        return;
    case InstallerDigests::Verdict::Sha256Mismatch:
        statusLabel->setText(tr("下载完成，但校验失败！"));
        md5Label->setText(tr("SHA-256校验：失败 ✗"));
        return;
    // Reached only when the SHA-256 matched or was not given, because that one is compared first.
    case InstallerDigests::Verdict::Md5Mismatch:
        statusLabel->setText(tr("下载完成，但校验失败！"));
        md5Label->setText(tr("MD5校验：失败 ✗"));
        return;
    case InstallerDigests::Verdict::NothingToCheck:
        // Without an expected checksum the file cannot be trusted, so it is never offered
        // for installing.
        statusLabel->setText(tr("下载完成，但未提供校验信息，无法验证！"));
        md5Label->setText(tr("MD5校验：无校验信息 ✗"));
        return;
    }
}

// Changes the look and the Enter key together. The style sheet is matched against the object name
// when a widget is polished, so without the last two calls the button would keep its old colours.
void DownloadUpdateDialog::setHighlighted(QPushButton *button, bool highlighted)
{
    button->setObjectName(highlighted ? primaryButtonName : QString());
    button->setDefault(highlighted);
    button->style()->unpolish(button);
    button->style()->polish(button);
}

// Clearing the flag makes the next click on the update button start a new transfer instead of
// asking for a pause. downloadFinished is already false if the attempt began with that button.
void DownloadUpdateDialog::onDownloadError(const QString &error)
{
    isDownloading = false;
    showDownloadError(error);
    stopTimers();
}

// The progress area stays visible with the last value reached, and the change log stays hidden,
// which leaves room for an error of several lines.
void DownloadUpdateDialog::showDownloadError(const QString &error)
{
    statusLabel->setText(tr("下载失败：%1").arg(error));
    // A failed transfer has no speed, and the error needs the whole row.
    speedLabel->hide();
    updateNowButton->setText(tr("重试"));
    updateNowButton->show();
    skipVersionButton->hide();
    remindLaterButton->hide();
    openFolderButton->hide();
    closeButton->show();
}

// Both timers start again with the first progress report of the next transfer. Stopping one that
// is not running has no effect, so an error before any progress is fine.
void DownloadUpdateDialog::stopTimers()
{
    progressTimer->stop();
    speedTimer->stop();
}

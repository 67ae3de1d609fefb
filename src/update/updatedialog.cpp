/*
 * Shows one release as a fixed-size notice and turns the user's choice into a dialog result. The
 * constructor creates the widgets, styles them and renders the notes once, from HTML put together
 * out of capped and filtered fields. The dialog keeps its own ReleaseInfo, which the button
 * handlers read later for the download address or the version to skip. An address from the release
 * data reaches the desktop only after DownloadAddress::isWebAddress() has accepted it.
 */
#include "update/updatedialog.h"

#include "update/downloadaddress.h"
#include "update/releasenotesdocument.h"
#include "update/releasetext.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

UpdateDialog::UpdateDialog(const ReleaseInfo &info, QWidget *parent)
    : QDialog(parent)
    , releaseInfo(info)
{
    // Must come before applyStyles(), which uses the title label and the three buttons created
    // here.
    setupUi();
    applyStyles();
    setWindowTitle(tr("Pagivo 软件更新"));
    // The window cannot grow with its content, so notes too long for the browser scroll inside it.
    setFixedSize(500, 400);
}

UpdateDialog::~UpdateDialog() = default;

void UpdateDialog::setupUi()
{
    titleLabel = new QLabel(
            tr("发现新版本 %1")
                    .arg(ReleaseText::capped(releaseInfo.version, ReleaseText::lineLimit)),
            this);
    // Without this QLabel guesses the format from the text, and markup in the version could be
    // rendered.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setAlignment(Qt::AlignCenter);

    iconLabel = new QLabel(this);
    iconLabel->setAlignment(Qt::AlignCenter);
    iconLabel->setFixedSize(64, 64);
    iconLabel->setPixmap(updateIconPixmap());

    notesBrowser = new QTextBrowser(this);
    // The notes come from the release host: nothing they name is loaded, and a link goes
    // to the browser instead of being opened in here, where a local file would show.
    notesBrowser->setDocument(new ReleaseNotesDocument(notesBrowser));
    notesBrowser->setOpenLinks(false);
    // anchorClicked is still emitted with link opening switched off, so the slot alone decides
    // what a click does.
    connect(notesBrowser, &QTextBrowser::anchorClicked, this, &UpdateDialog::onNotesLinkClicked);
    // setHtml() fills the current document, so it has to follow setDocument(); otherwise the notes
    // would be lost with the replaced document.
    notesBrowser->setHtml(buildReleaseNotesHtml(releaseInfo));
    notesBrowser->setMaximumHeight(200);

    downloadButton = new QPushButton(tr("立即下载"), this);
    remindLaterButton = new QPushButton(tr("稍后提醒"), this);
    skipVersionButton = new QPushButton(tr("跳过此版本"), this);
    for (QPushButton *button : {downloadButton, remindLaterButton, skipVersionButton})
        button->setFixedHeight(32);
    connect(downloadButton, &QPushButton::clicked, this, &UpdateDialog::onDownloadClicked);
    connect(remindLaterButton, &QPushButton::clicked, this, &UpdateDialog::onRemindLaterClicked);
    connect(skipVersionButton, &QPushButton::clicked, this, &UpdateDialog::onSkipVersionClicked);

    auto *buttonRow = new QWidget(this);
    auto *buttonLayout = new QHBoxLayout(buttonRow);
    buttonLayout->addWidget(skipVersionButton);
    // The stretch keeps the skip button at the left, apart from the other two at the right.
    buttonLayout->addStretch();
    buttonLayout->addWidget(remindLaterButton);
    buttonLayout->addWidget(downloadButton);

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(40, 20, 40, 20);
    mainLayout->setSpacing(15);
    mainLayout->addWidget(titleLabel);
    mainLayout->addWidget(iconLabel);
    mainLayout->addWidget(notesBrowser, 1);
    mainLayout->addWidget(buttonRow);
}

void UpdateDialog::applyStyles()
{
    QFont dialogFont = font();
    dialogFont.setPointSize(14);
    setFont(dialogFont);

    setAutoFillBackground(true);
    QPalette background = palette();
    background.setBrush(QPalette::All, QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
    setPalette(background);

    // Copied after the dialog's font is set, so the title starts from that font and changes only
    // its size and weight.
    QFont titleFont = titleLabel->font();
    titleFont.setPointSize(16);
    titleFont.setWeight(QFont::Bold);
    titleLabel->setFont(titleFont);

    downloadButton->setStyleSheet(QStringLiteral(
            "QPushButton { background-color: #4A90E2; color: white; border: none; "
            "border-radius: 4px; padding: 6px 20px; }QPushButton:hover { background-color: "
            "#357ABD; }QPushButton:pressed { background-color: #2968A3; }"));
    const QString secondary = QStringLiteral(
            "QPushButton { background-color: #E0E0E0; color: #333; border: none; "
            "border-radius: 4px; padding: 6px 16px; }QPushButton:hover { background-color: "
            "#D0D0D0; }");
    remindLaterButton->setStyleSheet(secondary);
    skipVersionButton->setStyleSheet(secondary);
}

QString UpdateDialog::buildReleaseNotesHtml(const ReleaseInfo &info)
{
    // Each field on its own, so that none can close the element around it.
    const auto line = [](const QString &text) {
        // Capped before it is filtered, so that the cut cannot fall inside a tag or an entity that
        // safeHtml() has put out.
        return ReleaseText::safeHtml(ReleaseText::capped(text, ReleaseText::lineLimit));
    };
    // The heading and the notes paragraph are written even for empty fields; only the date line is
    // left out.
    QString html = QStringLiteral("<h3>%1</h3>").arg(line(info.title));
    if (!info.releaseDate.isEmpty())
        html += QStringLiteral("<p><b>%1</b>%2</p>").arg(tr("发布日期："), line(info.releaseDate));
    html += QStringLiteral("<p>%1</p>")
                    .arg(ReleaseText::safeHtml(
                            ReleaseText::capped(info.description, ReleaseText::notesLimit)));
    return html;
}

QPixmap UpdateDialog::updateIconPixmap()
{
    QPixmap pixmap(64, 64);
    // A new pixmap has undefined content; the clear fill also leaves the corners around the disc
    // see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x4A, 0x90, 0xE2));
    // A QRect made from two corners includes both, so the disc is 55 - 8 + 1 = 48 pixels wide,
    // with 8 left free on each side.
    painter.drawEllipse(QRect(QPoint(8, 8), QPoint(55, 55)));
    painter.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // The shaft; the next two strokes run from its upper end at (32, 20) down to y = 32 on either
    // side and form the head.
    painter.drawLine(32, 20, 32, 44);
    painter.drawLine(20, 32, 32, 20);
    painter.drawLine(44, 32, 32, 20);
    return pixmap;
}

void UpdateDialog::onDownloadClicked()
{
    // The address comes from the network: only a web page goes to the browser.
    const QUrl url(releaseInfo.downloadUrl, QUrl::TolerantMode);
    if (DownloadAddress::isWebAddress(url))
        QDesktopServices::openUrl(url);
    // The notice closes as accepted whether or not the address was opened.
    accept();
}

void UpdateDialog::onNotesLinkClicked(const QUrl &url)
{
    // Unlike the download button, a link leaves the notice open.
    if (DownloadAddress::isWebAddress(url))
        QDesktopServices::openUrl(url);
}

void UpdateDialog::onRemindLaterClicked()
{
    // Nothing is stored, so this choice does not keep the version from being offered again.
    reject();
}

void UpdateDialog::onSkipVersionClicked()
{
    // One key holds one version, so skipping a later release replaces the earlier entry. The
    // default QSettings constructor depends on the organization and application names being set on
    // the application.
    QSettings().setValue(QStringLiteral("updater/skippedVersion"), releaseInfo.version);
    reject();
}

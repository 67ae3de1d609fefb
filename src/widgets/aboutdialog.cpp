/*
 * Builds a fixed-size modal dialog whose text sizes and button height follow the screen scale.
 * setupUi() asks ScreenScale for that scale once and passes it to small functions that work out
 * each size, so a later change of scale leaves an open dialog as it is. The logo goes its own way:
 * setLanguage() shows or clears it, first while the dialog is built and again when a caller
 * switches the language.
 */
#include "widgets/aboutdialog.h"

#include "app/buildconfig.h"
#include "widgets/screenscale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

/**
 * The common scale rule of the dialog's texts: \a base up to s = 1, growing with s up to
 * \a cap, and \a cap from s = 1.6 on. No screen counts as s = 1.
 */
double scaledUpTo(std::optional<double> s, double base, double cap)
{
    // The empty case is tested first, because reading an empty optional is undefined.
    if (!s || *s <= 1.0)
        return base;
    if (*s > 1.6)
        return cap;
    // With base 13 and cap 14, s = 1.05 gives 13.65, while s = 1.25 would give 16.25 and is held
    // at 14.
    return std::min(base * *s, cap);
}

} // namespace

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent)
    , language(QStringLiteral("zh"))
{
    setWindowTitle(tr("关于"));
    setModal(true);
    setFixedSize(480, 480);
    // Touches only the dialog itself, so it can run before the widgets exist. The labels made
    // afterwards start from its font and change their own size.
    applyStyles();
    // Reads the language set above and creates okButton, which the connection below needs.
    setupUi();
    connect(okButton, &QPushButton::clicked, this, &AboutDialog::onOkClicked);
}

void AboutDialog::onOkClicked()
{
    accept();
}

// Only "en" shows the logo; any other code clears it. It works on logoLabel, so setupUi() must
// have created the label first.
void AboutDialog::setLanguage(const QString &code)
{
    language = code;
    if (language == QLatin1String("en")) {
        const QPixmap logo(QStringLiteral(":/images/sitelogo.png"));
        if (logo.isNull())
            return;
        // 120 x 60 on the screen, scaled to the screen's own pixels: the picture has enough
        // of them for a 200 % screen.
        const qreal ratio = ScreenScale::devicePixelRatio();
        // At a ratio of 2 the picture is fitted into 240 x 120 pixels. Marking it with the same
        // ratio makes it take up at most 120 x 60 on the screen; unmarked, it would be drawn twice
        // as large.
        QPixmap shown =
                logo.scaled(QSize(120, 60) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        shown.setDevicePixelRatio(ratio);
        logoLabel->setPixmap(shown);
        return;
    }
    logoLabel->clear();
    logoLabel->setMinimumHeight(20);
}

QString AboutDialog::featureText()
{
    // Both values end up in rich text, and the address also in a quoted href attribute, where a
    // bare quote would end the attribute.
    const QString website = QString::fromUtf8(makerWebsite).toHtmlEscaped();
    const QString contact = QString::fromUtf8(makerChatContact).toHtmlEscaped();
    // The resolution is what an A4 export of a common 1080-pixel-wide screenshot gives: the
    // pages keep the image's own pixels, and four-up draws them at half the size.
    return tr("智能识别长图片最佳分页点，一键转多页 PDF；支持单/双栏布局、按原图像素输出（1080 "
              "像素宽的长图单栏约 160 DPI、双栏约 320 DPI），全部在本地处理，隐私安全。")
            + QStringLiteral("<br/><br/><b>%1</b><br/>").arg(tr("主要功能："))
            + QStringLiteral("• %1<br/>").arg(tr("智能分页：避免在文字/对话中间断开"))
            + QStringLiteral("• %1<br/>").arg(tr("双栏布局：一页显示 4 个页面，节省纸张"))
            + QStringLiteral("• %1<br/>").arg(tr("多格式：PNG/JPG/JPEG/GIF/BMP → PDF"))
            + QStringLiteral("• %1<br/><br/>").arg(tr("本地处理：0 服务器上传，保护隐私"))
            + tr("在线使用：") + QStringLiteral("<a href=\"%1\">%1</a><br/><br/>").arg(website)
            + contact + QStringLiteral("<br/>");
}

double AboutDialog::titlePointSize(std::optional<double> s)
{
    return scaledUpTo(s, 13.0, 14.0);
}

double AboutDialog::textPointSize(std::optional<double> s)
{
    // The cap is reached early: s = 1.11 already gives 10.545 and is held at 10.5.
    return scaledUpTo(s, 9.5, 10.5);
}

QString AboutDialog::lineHeightText(std::optional<double> s)
{
    // A base of 1.0 makes scaledUpTo() return the bare factor, from 1.0 to 1.6; s = 1.25 yields
    // the text "1.5". QString::number() ignores the user's locale, so the decimal sign stays a
    // point, as a style sheet needs.
    const double factor = scaledUpTo(s, 1.0, 1.6);
    return QString::number(1.2 * factor, 'g', QLocale::FloatingPointShortest);
}

int AboutDialog::buttonHeight(std::optional<double> s)
{
    if (!s || *s <= 1.0)
        return 34;
    if (*s > 1.6)
        return 40;
    // Adding 0.5 before the cast rounds to the nearest pixel: s = 1.1 gives 37.4 and so 37, while
    // s = 1.25 gives 42.5, rounds to 43 and is held at 40.
    return std::clamp(static_cast<int>(34 * *s + 0.5), 32, 40);
}

void AboutDialog::applyStyles()
{
    QFont dialogFont = font();
    dialogFont.setPointSize(14);
    setFont(dialogFont);

    setAutoFillBackground(true);
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, QColor(236, 236, 236));
    setPalette(windowPalette);

    setStyleSheet(QStringLiteral(
            "QDialog { background-color: #F5F5F5; } "
            "QLabel { color: #2C3E50; } "
            "QPushButton { font-size: 12pt; border-radius: 4px; padding: 6px 16px; } "
            "QPushButton:hover { opacity: 0.9; } "
            "QPushButton:pressed { opacity: 0.8; }"));
}

void AboutDialog::setupUi()
{
    const std::optional<double> s = ScreenScale::primary();

    titleLabel = new QLabel(tr("Pagivo - 澜栩长图阅读器"), this);
    QFont titleFont = titleLabel->font();
    titleFont.setPointSizeF(titlePointSize(s));
    titleFont.setWeight(QFont::Bold);
    titleLabel->setFont(titleFont);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setMinimumHeight(40);

    versionLabel = new QLabel(tr("版本 %1").arg(QString::fromLatin1(appVersion)), this);
    QFont versionFont = versionLabel->font();
    versionFont.setPointSizeF(textPointSize(s));
    versionLabel->setFont(versionFont);
    versionLabel->setAlignment(Qt::AlignCenter);
    // Replaces, for this label alone, the text colour that the dialog's sheet gives its labels.
    versionLabel->setStyleSheet(QStringLiteral("QLabel { color: #666; }"));

    logoLabel = new QLabel(this);
    logoLabel->setAlignment(Qt::AlignCenter);
    logoLabel->setMinimumHeight(60);
    // Fills the new label for the current language. With the constructor's "zh" it stays empty,
    // and its minimum height drops from 60 to 20.
    setLanguage(language);

    descriptionLabel = new QLabel(this);
    descriptionLabel->setTextFormat(Qt::RichText);
    // QLabel then opens a clicked link by itself, so no slot is connected for it.
    descriptionLabel->setOpenExternalLinks(true);
    descriptionLabel->setWordWrap(true);
    descriptionLabel->setText(featureText());
    descriptionLabel->setAlignment(Qt::AlignLeft);
    QFont descriptionFont = descriptionLabel->font();
    descriptionFont.setPointSizeF(textPointSize(s));
    descriptionLabel->setFont(descriptionFont);
    descriptionLabel->setStyleSheet(
            QStringLiteral("QLabel { line-height: %1; }").arg(lineHeightText(s)));

    okButton = new QPushButton(tr("确定"), this);
    okButton->setFixedHeight(buttonHeight(s));
    okButton->setFixedWidth(80);
    okButton->setDefault(true);
    // The button's own sheet wins where it and the dialog's sheet set the same property; the 12pt
    // font size still comes from the dialog's.
    okButton->setStyleSheet(QStringLiteral(
            "QPushButton {     background-color: #4A90E2;     color: white;     border: none;     "
            "border-radius: 4px;     padding: 6px 20px; }QPushButton:hover {     "
            "background-color: #357ABD; }QPushButton:pressed {     background-color: #2968A3; }"));

    auto *buttonRow = new QWidget(this);
    auto *buttonLayout = new QHBoxLayout(buttonRow);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(12);
    buttonLayout->addStretch(0);
    buttonLayout->addWidget(okButton);

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(40, 20, 40, 20);
    mainLayout->setSpacing(15);
    mainLayout->addWidget(titleLabel);
    mainLayout->addWidget(versionLabel);
    mainLayout->addWidget(logoLabel);
    mainLayout->addSpacing(10);
    mainLayout->addWidget(descriptionLabel);
    // Takes up the spare height, which keeps the button row at the bottom.
    mainLayout->addStretch(1);
    mainLayout->addWidget(buttonRow);
}

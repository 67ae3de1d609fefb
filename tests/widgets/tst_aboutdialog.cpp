/*
 * Checks AboutDialog in two stages: first its static scale functions, fed from a table, then real
 * dialogs whose fonts, geometry, texts, logo and key handling are read back from the widgets. The
 * sizes of a real dialog depend on the dpi of the primary screen, so they are compared with
 * literals chosen for that dpi. The last test goes through MainWindow instead, triggering its
 * action and inspecting the modal dialog from a timer callback while the trigger call is still
 * running.
 */
#include "widgets/aboutdialog.h"

#include "app/buildconfig.h"
#include "mainwindow/mainwindow.h"
#include "support/testenvironment.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

// Literals rather than results of the AboutDialog functions, so a mistake in those functions
// cannot also slip into the expectation. The line height is text because it is compared as part of
// a style sheet.
struct ExpectedSizes
{
    double titlePoints;
    double textPoints;
    QString lineHeight;
    int buttonHeight;
};

/** What the dialog must look like on each screen the suite runs it on. */
std::optional<ExpectedSizes> expectedForScreen(double dpi)
{
    // The dpi is matched exactly. Divided by 96, the three cases give 1.0, 1.25 and 2.0, which
    // also appear as rows in scaleRules_data().
    if (dpi == 96)
        return ExpectedSizes {13.0, 9.5, QStringLiteral("1.2"), 34};
    if (dpi == 120)
        return ExpectedSizes {14.0, 10.5, QStringLiteral("1.5"), 40};
    if (dpi == 192)
        return ExpectedSizes {14.0, 10.5, QStringLiteral("1.92"), 40};
    // Any other dpi, 144 for example, has no entry and makes followsTheScreen() fail rather than
    // pass unchecked.
    return std::nullopt;
}

} // namespace

// Qt Test runs initTestCase() first, and calls a slot ending in _data before the test of the same
// name to fill its rows.
class tst_AboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scaleRules_data();
    void scaleRules();
    void followsTheScreen();
    void layout();
    void description();
    void logo_data();
    void logo();
    void enterAccepts();
    void opensCentredOverMainWindow();

private:
    // Owned by the test object, so it stays alive through all the test functions.
    std::unique_ptr<TestEnvironment> environment;
};

void tst_AboutDialog::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
}

void tst_AboutDialog::scaleRules_data()
{
    QTest::addColumn<bool>("hasScreen");
    QTest::addColumn<double>("s");
    QTest::addColumn<double>("titlePoints");
    QTest::addColumn<double>("textPoints");
    QTest::addColumn<QString>("lineHeight");
    QTest::addColumn<int>("buttonHeight");

    QTest::newRow("no screen") << false << 0.0 << 13.0 << 9.5 << "1.2" << 34;
    // Scales below 1 behave like 1, so nothing shrinks under the base sizes.
    QTest::newRow("below 96 dpi") << true << 0.75 << 13.0 << 9.5 << "1.2" << 34;
    QTest::newRow("96 dpi") << true << 1.0 << 13.0 << 9.5 << "1.2" << 34;
    // Between the bounds everything is multiplied: 13 * 1.05 = 13.65, 9.5 * 1.05 = 9.975, 1.2 *
    // 1.05 = 1.26, and 34 * 1.05 = 35.7 is rounded to 36.
    QTest::newRow("just above 96 dpi grows") << true << 1.05 << 13.65 << 9.975 << "1.26" << 36;
    // Fonts and button have caps of their own: 13 * 1.25 = 16.25 becomes 14 and 34 * 1.25 = 42.5
    // becomes 40, while the line height still grows to 1.2 * 1.25 = 1.5.
    QTest::newRow("120 dpi is capped") << true << 1.25 << 14.0 << 10.5 << "1.5" << 40;
    QTest::newRow("upper bound of the range") << true << 1.6 << 14.0 << 10.5 << "1.92" << 40;
    // The line height stops at 1.2 * 1.6 = 1.92; an unbounded scale of 2 would give 2.4.
    QTest::newRow("192 dpi") << true << 2.0 << 14.0 << 10.5 << "1.92" << 40;
}

void tst_AboutDialog::scaleRules()
{
    QFETCH(bool, hasScreen);
    QFETCH(double, s);
    // The s value of the "no screen" row is dropped here; an empty optional must give the base
    // sizes.
    const std::optional<double> scale = hasScreen ? std::optional<double>(s) : std::nullopt;

    QTEST(AboutDialog::titlePointSize(scale), "titlePoints");
    QTEST(AboutDialog::textPointSize(scale), "textPoints");
    QTEST(AboutDialog::lineHeightText(scale), "lineHeight");
    QTEST(AboutDialog::buttonHeight(scale), "buttonHeight");
}

void tst_AboutDialog::followsTheScreen()
{
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    const std::optional<ExpectedSizes> expected = expectedForScreen(dpi);
    // QFAIL returns from the function, so expected holds a value in the comparisons below.
    if (!expected)
        QFAIL(qPrintable(QStringLiteral("no expected sizes for a %1 dpi screen").arg(dpi)));

    const AboutDialog dialog;
    QCOMPARE(dialog.titleLabel->font().pointSizeF(), expected->titlePoints);
    QCOMPARE(dialog.titleLabel->font().weight(), QFont::Bold);
    QCOMPARE(dialog.versionLabel->font().pointSizeF(), expected->textPoints);
    QCOMPARE(dialog.descriptionLabel->font().pointSizeF(), expected->textPoints);
    QCOMPARE(dialog.descriptionLabel->styleSheet(),
             QStringLiteral("QLabel { line-height: %1; }").arg(expected->lineHeight));
    QCOMPARE(dialog.okButton->minimumSize(), QSize(80, expected->buttonHeight));
    QCOMPARE(dialog.okButton->maximumSize(), QSize(80, expected->buttonHeight));
}

void tst_AboutDialog::layout()
{
    AboutDialog dialog;
    dialog.show();
    // Positions and sizes are read only after the window is exposed, when the layout has been
    // applied.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QCOMPARE(dialog.size(), QSize(480, 480));
    QVERIFY(dialog.isModal());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("关于"));
    QCOMPARE(dialog.titleLabel->text(), QStringLiteral("Pagivo - 澜栩长图阅读器"));
    QCOMPARE(dialog.versionLabel->text(), QStringLiteral("版本 2.7.1"));
    QVERIFY(dialog.okButton->isDefault());
    // The button sits at the right end, the labels in order from the top.
    QVERIFY(dialog.titleLabel->y() < dialog.versionLabel->y());
    QVERIFY(dialog.versionLabel->y() < dialog.logoLabel->y());
    QVERIFY(dialog.logoLabel->y() < dialog.descriptionLabel->y());
    // Mapped to dialog coordinates, since y() and geometry() are relative to the direct parent.
    // QRect::right() is left + width - 1, hence the extra 1: 480 - 40 - 1 = 439.
    const QRect button(dialog.okButton->mapTo(&dialog, QPoint(0, 0)), dialog.okButton->size());
    QCOMPARE(button.right(), dialog.width() - 40 - 1);
    // The long description wraps inside the fixed width instead of widening the dialog.
    QVERIFY(dialog.descriptionLabel->height() > 3 * dialog.versionLabel->height());
    QVERIFY(dialog.descriptionLabel->geometry().right() < dialog.width() - 40);
}

void tst_AboutDialog::description()
{
    const AboutDialog dialog;
    const QString text = AboutDialog::featureText();
    QCOMPARE(dialog.descriptionLabel->text(), text);
    QCOMPARE(dialog.descriptionLabel->textFormat(), Qt::RichText);
    QVERIFY(dialog.descriptionLabel->openExternalLinks());

    const QString website = QString::fromUtf8(makerWebsite);
    QVERIFY(text.startsWith(QStringLiteral("智能识别长图片最佳分页点")));
    QVERIFY(text.contains(
            QStringLiteral("在线使用：<a href=\"%1\">%1</a><br/><br/>").arg(website)));
    QVERIFY(text.endsWith(QString::fromUtf8(makerChatContact) + QStringLiteral("<br/>")));
}

void tst_AboutDialog::logo_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<bool>("shown");

    QTest::newRow("as constructed") << QStringList() << false;
    QTest::newRow("en") << QStringList {"en"} << true;
    QTest::newRow("zh") << QStringList {"zh"} << false;
    QTest::newRow("empty") << QStringList {""} << false;
    // The language code is case-sensitive.
    QTest::newRow("upper case EN") << QStringList {"EN"} << false;
    // The latest call decides: a logo already shown must go away again.
    QTest::newRow("en, then zh") << QStringList {"en", "zh"} << false;
}

void tst_AboutDialog::logo()
{
    QFETCH(QStringList, codes);
    QFETCH(bool, shown);

    AboutDialog dialog;
    for (const QString &code : codes)
        dialog.setLanguage(code);

    const QPixmap logo = dialog.logoLabel->pixmap();
    QCOMPARE(!logo.isNull(), shown);
    if (shown) {
        QVERIFY(logo.width() <= 120 && logo.height() <= 60);
        // With the check above, this means the logo fills the 120 x 60 box in at least one
        // direction.
        QVERIFY(logo.width() == 120 || logo.height() == 60);
    } else {
        QCOMPARE(dialog.logoLabel->minimumHeight(), 20);
    }
}

void tst_AboutDialog::enterAccepts()
{
    AboutDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy accepted(&dialog, &QDialog::accepted);

    // The key goes to the dialog, not the button, so it is the default button that has to react.
    QTest::keyClick(&dialog, Qt::Key_Return);

    QCOMPARE(accepted.count(), 1);
    QVERIFY(!dialog.isVisible());
}

void tst_AboutDialog::opensCentredOverMainWindow()
{
    MainWindow window;
    window.setLanguage(QStringLiteral("en"));
    // An odd width shows that the half is truncated.
    window.setGeometry(100, 80, 901, 655);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QAction *about = nullptr;
    // The tool tip is looked up in Chinese even though the window was set to "en". If several
    // actions match, the last one is used.
    for (QAction *action : window.findChildren<QAction *>())
        if (action->toolTip() == QStringLiteral("关于"))
            about = action;
    QVERIFY(about);

    std::optional<QPoint> position;
    bool logoShown = false;
    // Queued before trigger(), which does not return while the modal dialog is open; the dialog's
    // event loop runs the callback. Without accept() that loop would keep going. If no AboutDialog
    // is active, position stays empty and the check below fails.
    QTimer::singleShot(0, &window, [&] {
        if (auto *dialog = qobject_cast<AboutDialog *>(QApplication::activeModalWidget())) {
            position = dialog->pos();
            logoShown = !dialog->logoLabel->pixmap().isNull();
            dialog->accept();
        }
    });
    about->trigger();

    QVERIFY(position);
    // From the frame's corner at (98, 78), half of the client width 901 - 480 (210.5) and of
    // the client height 655 - 480 (87.5), both truncated.
    QCOMPARE(window.geometry(), QRect(100, 80, 901, 655));
    // pos() includes the window frame and geometry() does not, so the expected numbers hold only
    // for a frame of 2 pixels at the left and top.
    QCOMPARE(window.pos(), QPoint(98, 78));
    // 98 + 210 = 308 and 78 + 87 = 165.
    QCOMPARE(*position, QPoint(308, 165));
    // A new dialog has no logo, so this shows that the window's language reached it.
    QVERIFY(logoShown);
    QVERIFY(window.findChildren<AboutDialog *>().isEmpty());
}

QTEST_MAIN(tst_AboutDialog)
#include "tst_aboutdialog.moc"

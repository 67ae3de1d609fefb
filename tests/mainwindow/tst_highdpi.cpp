#include "mainwindow/mainwindow.h"
#include "support/testenvironment.h"
#include "views/customsplitter.h"
#include "widgets/aboutdialog.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

/** What a screen of one device pixel ratio must get: the pictures' device pixels. */
struct ScreenPixels
{
    int percent;
    int toolbarIcon; // side of a tool-bar icon's pixmap
    int updateIcon;
    QSize logo;
    int handleColumns; // device columns of the 6 px splitter handle
};

std::optional<ScreenPixels> expectedForScreen()
{
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    if (ratio == 2.0)
        return ScreenPixels {200, 66, 40, QSize(240, 120), 12};
    if (ratio == 1.5)
        return ScreenPixels {150, 50, 30, QSize(180, 90), 9};
    return std::nullopt;
}

int alphaAt(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y).alpha();
}

/**
 * The columns between the clear edge of \a image and the first fully covered pixel of \a row:
 * at most one on a line painted at device pixels, two or more on a picture blown up from
 * fewer pixels. -1 when the row has no fully covered pixel.
 */
int blurredColumns(const QImage &image, int row)
{
    int blurred = 0;
    for (int x = 0; x < image.width(); ++x) {
        const int alpha = alphaAt(image, x, row);
        if (alpha == 255)
            return blurred;
        if (alpha > 0)
            ++blurred;
    }
    return -1;
}

QString describeRow(const QImage &image, int row)
{
    QStringList alphas;
    for (int x = 0; x < image.width() / 2; ++x)
        alphas << QString::number(alphaAt(image, x, row));
    return alphas.join(QLatin1Char(' '));
}

} // namespace

class tst_HighDpi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void toolbarIconsAtDevicePixels();
    void updateIconAtDevicePixels();
    void aboutLogoAtDevicePixels();
    void splitterHandleAtDevicePixels();
    void screenshots();

private:
    std::unique_ptr<TestEnvironment> environment;
    ScreenPixels screen {};
};

void tst_HighDpi::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
    const std::optional<ScreenPixels> pixels = expectedForScreen();
    QVERIFY2(pixels, "run with QT_SCALE_FACTOR=2 or 1.5");
    screen = *pixels;
    // The logical sizes stay those of a 96 dpi screen: only the pixels behind them grow.
    QCOMPARE(QGuiApplication::primaryScreen()->logicalDotsPerInchX(), 96.0);
}

void tst_HighDpi::toolbarIconsAtDevicePixels()
{
    const MainWindow window;
    const auto *toolbar = window.findChild<QToolBar *>(QStringLiteral("mainToolbar"));
    QVERIFY(toolbar);
    QCOMPARE(toolbar->iconSize(), QSize(32, 32));

    // The tool bar's icons and the About entry's, which is only in the Help menu.
    QList<QAction *> actions = toolbar->actions();
    for (QAction *action : window.findChildren<QAction *>()) {
        if (action->toolTip() == QStringLiteral("关于"))
            actions << action;
    }
    QCOMPARE(actions.last()->toolTip(), QStringLiteral("关于"));
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    for (const QAction *action : std::as_const(actions)) {
        if (action->isSeparator())
            continue;
        const QIcon icon = action->icon();
        QCOMPARE(icon.availableSizes(),
                 QList<QSize>({QSize(screen.toolbarIcon, screen.toolbarIcon)}));
        const QPixmap painted = icon.pixmap(QSize(33, 33), ratio);
        QCOMPARE(painted.devicePixelRatio(), ratio);
        QCOMPARE(painted.size(), QSize(screen.toolbarIcon, screen.toolbarIcon));

        // Every icon has a stroke crossing its middle row from the left (a frame side, the
        // printer's body, the compass dial), and its edge is at most one device pixel soft.
        const QImage image = painted.toImage();
        const int row = image.height() / 2;
        const int blurred = blurredColumns(image, row);
        QVERIFY2(blurred >= 0 && blurred <= 1,
                 qPrintable(action->text() + QStringLiteral(": ") + describeRow(image, row)));
    }
}

void tst_HighDpi::updateIconAtDevicePixels()
{
    const MainWindow window;
    const QPushButton *button = nullptr;
    for (const QPushButton *candidate : window.findChildren<QPushButton *>())
        if (candidate->toolTip() == QStringLiteral("点击下载最新版本"))
            button = candidate;
    QVERIFY(button);
    QCOMPARE(button->iconSize(), QSize(16, 16));
    const QIcon icon = button->icon();
    QCOMPARE(icon.availableSizes(), QList<QSize>({QSize(screen.updateIcon, screen.updateIcon)}));

    // The line under the arrow runs from x 4 to 16 at y 17 with a 2 px square-capped pen: its
    // left end is one sharp edge at x 3.
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    const QImage image = icon.pixmap(QSize(20, 20), ratio).toImage();
    QCOMPARE(image.devicePixelRatio(), ratio);
    const int row = static_cast<int>(17 * ratio);
    QVERIFY2(blurredColumns(image, row) <= 1 && blurredColumns(image, row) >= 0,
             qPrintable(describeRow(image, row)));
}

void tst_HighDpi::aboutLogoAtDevicePixels()
{
    AboutDialog dialog;
    dialog.setLanguage(QStringLiteral("en"));
    QPixmap logo;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        if (!label->pixmap().isNull())
            logo = label->pixmap();
    QVERIFY(!logo.isNull());
    QCOMPARE(logo.size(), screen.logo);
    QCOMPARE(logo.deviceIndependentSize(), QSizeF(120, 60));
}

void tst_HighDpi::splitterHandleAtDevicePixels()
{
    CustomSplitter splitter;
    splitter.setAutoFillBackground(true);
    QPalette palette = splitter.palette();
    palette.setColor(QPalette::Window, Qt::black);
    splitter.setPalette(palette);
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.resize(606, 400);
    splitter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splitter));
    const QSplitterHandle *handle = splitter.handle(1);

    const QImage image = splitter.grab(handle->geometry()).toImage();
    QCOMPARE(image.width(), screen.handleColumns);
    QCOMPARE(image.height(), screen.handleColumns * 400 / 6);

    // The middle grip dot of the right column: 3 px across at (4.5, 199). Up its centre
    // column from the middle the dot's grey turns black within one device pixel.
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    const int column = static_cast<int>(4.6 * ratio);
    const int middle = static_cast<int>(199 * ratio);
    const int dot = image.pixelColor(column, middle).red();
    QVERIFY2(dot > 60, qPrintable(QString::number(dot)));
    int blurred = 0;
    for (int y = middle - 1; y > 0 && image.pixelColor(column, y).red() > 8; --y) {
        if (image.pixelColor(column, y).red() < dot - 8)
            ++blurred;
    }
    QVERIFY2(blurred <= 1, qPrintable(QString::number(blurred)));
}

void tst_HighDpi::screenshots()
{
    // Left in the build tree beside the test, to be looked at.
    const QString folder = QCoreApplication::applicationDirPath();
    MainWindow window;
    window.resize(900, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *toolbar = window.findChild<QToolBar *>(QStringLiteral("mainToolbar"));
    QVERIFY(toolbar);
    const QPixmap toolbarShot = toolbar->grab();
    QCOMPARE(toolbarShot.devicePixelRatio(), QGuiApplication::primaryScreen()->devicePixelRatio());
    QVERIFY(toolbarShot.save(folder + QStringLiteral("/toolbar-%1.png").arg(screen.percent)));

    AboutDialog dialog;
    dialog.setLanguage(QStringLiteral("en"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.grab().save(folder + QStringLiteral("/about-%1.png").arg(screen.percent)));
}

QTEST_MAIN(tst_HighDpi)
#include "tst_highdpi.moc"

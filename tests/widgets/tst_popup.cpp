#include "support/testenvironment.h"
#include "widgets/popup.h"

#include <QAnimationDriver>
#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

/** Animation time that moves only when the test says so, to the millisecond. */
class ManualAnimationDriver : public QAnimationDriver
{
public:
    qint64 elapsed() const override { return now; }
    void advanceBy(qint64 ms)
    {
        now += ms;
        advance();
    }

private:
    qint64 now = 0;
};

} // namespace

class tst_PopUp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void windowSetup();
    void opaqueAfterFadeIn();
    void hiddenAfterFadeOut();
    void showDuringFadeOutRestarts();
    void fadeTimes();
    void displayTime();
    void paintedTranslucent();
    void centredOnParentAtItsSize();
    void neverTakesFocus();

private:
    std::unique_ptr<TestEnvironment> environment;
    std::unique_ptr<QWidget> parent;
    PopUp *popup = nullptr;
};

void tst_PopUp::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
}

void tst_PopUp::init()
{
    parent = std::make_unique<QWidget>();
    parent->setGeometry(100, 80, 640, 480);
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent.get()));
    popup = new PopUp(parent.get());
}

void tst_PopUp::cleanup()
{
    parent.reset();
}

void tst_PopUp::windowSetup()
{
    const Qt::WindowFlags flags = popup->windowFlags();
    QVERIFY(flags.testFlag(Qt::Tool));
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(popup->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(popup->testAttribute(Qt::WA_ShowWithoutActivating));
    QVERIFY(popup->isHidden());
}

void tst_PopUp::opaqueAfterFadeIn()
{
    popup->setPopupText(QStringLiteral("已保存"));
    popup->show();
    QVERIFY(popup->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(popup->popupOpacity(), 1.0f, 1000);
    QCOMPARE(popup->windowOpacity(), 1.0);
    // The end of the fade-in must not hide the toast.
    QTest::qWait(200);
    QVERIFY(popup->isVisible());
}

void tst_PopUp::hiddenAfterFadeOut()
{
    popup->setPopupText(QStringLiteral("已保存"));
    popup->show();
    QTRY_COMPARE(popup->popupOpacity(), 1.0f);
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), 6000);
    QCOMPARE(popup->popupOpacity(), 0.0f);
    // Visible for about four seconds in all: three shown, one fading.
    QVERIFY2(clock.elapsed() > 3000, qPrintable(QString::number(clock.elapsed())));
}

void tst_PopUp::showDuringFadeOutRestarts()
{
    popup->setPopupText(QStringLiteral("第一条"));
    popup->show();
    QTRY_COMPARE(popup->popupOpacity(), 1.0f);
    popup->hideAnimation();
    QTRY_VERIFY(popup->popupOpacity() < 0.8f);

    popup->setPopupText(QStringLiteral("第二条"));
    popup->show();
    QTRY_COMPARE_WITH_TIMEOUT(popup->popupOpacity(), 1.0f, 1000);
    // The first fade-out must not finish the second message.
    QTest::qWait(1500);
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->popupOpacity(), 1.0f);
}

void tst_PopUp::centredOnParentAtItsSize()
{
    popup->setPopupText(QStringLiteral("第一行\n第二行\n第三行"));
    const QSize size = popup->size();
    QCOMPARE(size, popup->sizeHint());
    popup->setPopupText(QStringLiteral("一行"));
    QVERIFY(popup->height() < size.height());

    // The parent's client area is 640 x 480 at (100, 80), centred on (420, 320); an odd-sized
    // toast of 201 x 101 goes half of 200 and of 100 up and to the left of it.
    QCOMPARE(parent->geometry(), QRect(100, 80, 640, 480));
    popup->resize(201, 101);
    popup->show();
    QCOMPARE(popup->geometry(), QRect(320, 270, 201, 101));
}

void tst_PopUp::neverTakesFocus()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("the offscreen platform activates every window it shows; checked under X11");
    parent->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(parent.get()));
    popup->setPopupText(QStringLiteral("已保存"));
    popup->show();
    QTRY_COMPARE(popup->popupOpacity(), 1.0f);
    QCOMPARE(QApplication::activeWindow(), parent.get());
    QVERIFY(!popup->isActiveWindow());
}

void tst_PopUp::fadeTimes()
{
    ManualAnimationDriver driver;
    driver.install();
    const auto uninstall = qScopeGuard([&driver] { driver.uninstall(); });
    popup->setPopupText(QStringLiteral("已保存"));
    popup->show();
    // An animation joins the clock once the event loop has run.
    QTRY_VERIFY(driver.isRunning());
    driver.advanceBy(0);
    // Linear over 150 ms: halfway at 75 ms.
    driver.advanceBy(75);
    QCOMPARE(popup->popupOpacity(), 0.5f);
    driver.advanceBy(74);
    QVERIFY(popup->popupOpacity() < 1.0f);
    driver.advanceBy(1);
    QCOMPARE(popup->popupOpacity(), 1.0f);

    popup->hideAnimation();
    QCoreApplication::processEvents();
    driver.advanceBy(0);
    driver.advanceBy(500);
    QCOMPARE(popup->popupOpacity(), 0.5f);
    driver.advanceBy(499);
    QVERIFY(popup->popupOpacity() > 0.0f);
    QVERIFY(popup->isVisible());
    driver.advanceBy(1);
    QCOMPARE(popup->popupOpacity(), 0.0f);
    QVERIFY(!popup->isVisible());
}

void tst_PopUp::displayTime()
{
    popup->setPopupText(QStringLiteral("已保存"));
    popup->show();
    // The fade-out starts three seconds after show, whatever the fade-in took; a coarse timer
    // may fire up to 5 % early.
    const auto *timer = popup->findChild<QTimer *>();
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 3000);
    QVERIFY2(timer->remainingTime() >= 2800, qPrintable(QString::number(timer->remainingTime())));
    QSignalSpy fadeOut(timer, &QTimer::timeout);
    QVERIFY(!fadeOut.wait(2700));
    QVERIFY(fadeOut.wait(1000));
}

void tst_PopUp::paintedTranslucent()
{
    popup->setPopupText(QStringLiteral("已保存"));
    popup->resize(200, 60);
    QImage image(popup->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    popup->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    // The rounded box is a translucent dark grey; the 5 px band around it stays clear.
    const QColor box = image.pixelColor(8, 30);
    QVERIFY2(qAbs(box.alpha() - 180) <= 2, qPrintable(box.name(QColor::HexArgb)));
    QVERIFY2(qAbs(box.red() - 60) <= 2 && box.red() == box.green() && box.green() == box.blue(),
             qPrintable(box.name(QColor::HexArgb)));
    QCOMPARE(image.pixelColor(2, 30).alpha(), 0);
    QCOMPARE(image.pixelColor(100, 2).alpha(), 0);
}

QTEST_MAIN(tst_PopUp)
#include "tst_popup.moc"

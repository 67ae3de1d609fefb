#include "support/testenvironment.h"
#include "widgets/popup.h"

#include <QApplication>
#include <QtTest>

#include <memory>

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
    popup->show();
    const QRect parentRect = parent->geometry();
    QCOMPARE(popup->geometry(),
             QRect(int(parentRect.width() * 0.5 + parentRect.left() - size.width() / 2),
                   int(parentRect.height() * 0.5 + parentRect.top() - size.height() / 2),
                   size.width(), size.height()));

    popup->setPopupText(QStringLiteral("一行"));
    QVERIFY(popup->height() < size.height());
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

QTEST_MAIN(tst_PopUp)
#include "tst_popup.moc"

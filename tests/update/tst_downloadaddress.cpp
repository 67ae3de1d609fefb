#include "support/testenvironment.h"
#include "update/downloadaddress.h"

#include "app/config.h"

#include <QTest>
#include <QUrl>

#include <memory>

class tst_DownloadAddress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void isWebAddress_data();
    void isWebAddress();
    void savedFileName_data();
    void savedFileName();
    void fallbackFollowsTheConfiguredHost();

private:
    std::unique_ptr<TestEnvironment> environment;
};

void tst_DownloadAddress::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
}

void tst_DownloadAddress::isWebAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("web");

    QTest::newRow("https") << "https://example.invalid/Pagivo.exe" << true;
    QTest::newRow("http upper case") << "HTTP://example.invalid/Pagivo.exe" << true;
    QTest::newRow("local file") << "file:///home/user/evil.exe" << false;
    QTest::newRow("windows path") << "C:/Windows/System32/calc.exe" << false;
    QTest::newRow("unc share") << "\\\\server\\share\\setup.exe" << false;
    QTest::newRow("ftp") << "ftp://example.invalid/Pagivo.exe" << false;
    QTest::newRow("no host") << "http:///Pagivo.exe" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_DownloadAddress::isWebAddress()
{
    QFETCH(QString, address);
    QTEST(DownloadAddress::isWebAddress(QUrl(address, QUrl::TolerantMode)), "web");
}

void tst_DownloadAddress::savedFileName_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");

    const QString fallback = QStringLiteral("Pagivo_v2.8.0_macOS.dmg");
    QTest::newRow("plain") << "https://h.invalid/dl/Pagivo_2.8.0.exe"
                           << "Pagivo_2.8.0.exe";
    QTest::newRow("query dropped") << "https://h.invalid/dl/Pagivo.exe?token=a/b&x=1"
                                   << "Pagivo.exe";
    QTest::newRow("fragment dropped") << "https://h.invalid/dl/Pagivo.exe#top"
                                      << "Pagivo.exe";
    QTest::newRow("encoded blank decoded") << "https://h.invalid/dl/Pagivo%20Setup.exe"
                                           << "Pagivo Setup.exe";
    QTest::newRow("forbidden characters replaced")
            << "https://h.invalid/dl/a%3Ab%2Ac%3Fd%22e%3Cf%3Eg%7Ch%5Ci.exe"
            << "a_b_c_d_e_f_g_h_i.exe";
    QTest::newRow("encoded slashes cannot climb folders") << "https://h.invalid/dl/..%2F..%2Fx.exe"
                                                          << "x.exe";
    QTest::newRow("trailing slash") << "https://h.invalid/dl/" << fallback;
    QTest::newRow("host only") << "https://h.invalid" << fallback;
    QTest::newRow("dot") << "https://h.invalid/dl/." << fallback;
    QTest::newRow("dot dot") << "https://h.invalid/dl/.." << fallback;
}

void tst_DownloadAddress::savedFileName()
{
    QFETCH(QString, address);
    QTEST(DownloadAddress::savedFileName(QUrl(address, QUrl::TolerantMode),
                                         QStringLiteral("2.8.0")),
          "name");
}

void tst_DownloadAddress::fallbackFollowsTheConfiguredHost()
{
    QCOMPARE(DownloadAddress::fallbackUrl(DownloadAddress::configuredReleaseHost(), "2.8.0"),
             QStringLiteral("https://releases.pagivo.invalid/updates/pagivo/"
                            "Pagivo_v2.8.0_macOS.dmg"));
    QVERIFY(writeConfigValue(configFilePath(), "updatehost", "http://127.0.0.1:8080/"));
    QCOMPARE(DownloadAddress::fallbackUrl(DownloadAddress::configuredReleaseHost(), "2.8.0"),
             QStringLiteral("http://127.0.0.1:8080/updates/pagivo/Pagivo_v2.8.0_macOS.dmg"));
}

QTEST_MAIN(tst_DownloadAddress)
#include "tst_downloadaddress.moc"

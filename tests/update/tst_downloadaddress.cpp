/*
 * Checks with tables of addresses which ones count as web addresses and what file name a download
 * is saved under. Each _data method fills the rows for the test of the same name, which Qt Test
 * runs once per row. The expected names keep a download inside its folder and away from names that
 * Windows reserves for devices.
 */
#include "support/testenvironment.h"
#include "update/downloadaddress.h"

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

private:
    std::unique_ptr<TestEnvironment> environment;
};

void tst_DownloadAddress::initTestCase()
{
    // Held in a member so that it lasts through all the tests and goes with the test object.
    environment = std::make_unique<TestEnvironment>();
}

void tst_DownloadAddress::isWebAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("web");

    QTest::newRow("https") << "https://example.invalid/Pagivo.exe" << true;
    QTest::newRow("http upper case") << "HTTP://example.invalid/Pagivo.exe" << true;
    QTest::newRow("local file") << "file:///home/user/evil.exe" << false;
    // QUrl takes the drive letter for a scheme, "c", so having some scheme is not enough to pass.
    QTest::newRow("windows path") << "C:/Windows/System32/calc.exe" << false;
    QTest::newRow("unc share") << "\\\\server\\share\\setup.exe" << false;
    QTest::newRow("ftp") << "ftp://example.invalid/Pagivo.exe" << false;
    // Three slashes leave the host empty, which rules the address out despite its web scheme.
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

    // The version in this name is the one savedFileName() below passes as its second argument.
    const QString fallback = QStringLiteral("Pagivo_v2.8.0_macOS.dmg");
    QTest::newRow("plain") << "https://h.invalid/dl/Pagivo_2.8.0.exe"
                           << "Pagivo_2.8.0.exe";
    // The slash inside the query must not count as the last one of the path, or the name would
    // become "b".
    QTest::newRow("query dropped") << "https://h.invalid/dl/Pagivo.exe?token=a/b&x=1"
                                   << "Pagivo.exe";
    QTest::newRow("fragment dropped") << "https://h.invalid/dl/Pagivo.exe#top"
                                      << "Pagivo.exe";
    QTest::newRow("encoded blank decoded") << "https://h.invalid/dl/Pagivo%20Setup.exe"
                                           << "Pagivo Setup.exe";
    // The escapes decode to : * ? " < > | and \, and each turns into one underscore.
    QTest::newRow("forbidden characters replaced")
            << "https://h.invalid/dl/a%3Ab%2Ac%3Fd%22e%3Cf%3Eg%7Ch%5Ci.exe"
            << "a_b_c_d_e_f_g_h_i.exe";
    // The name decodes to "../../x.exe", of which only the part after the last slash is kept.
    QTest::newRow("encoded slashes cannot climb folders") << "https://h.invalid/dl/..%2F..%2Fx.exe"
                                                          << "x.exe";
    QTest::newRow("trailing slash") << "https://h.invalid/dl/" << fallback;
    QTest::newRow("host only") << "https://h.invalid" << fallback;
    QTest::newRow("dot") << "https://h.invalid/dl/." << fallback;
    QTest::newRow("dot dot") << "https://h.invalid/dl/.." << fallback;

    // Windows would drop trailing dots and blanks, or open a device instead of a file.
    QTest::newRow("trailing dots and blanks") << "https://h.invalid/dl/Pagivo.exe.%20.%20"
                                              << "Pagivo.exe";
    // Nothing is left once the trailing dots and blanks are gone, so the fallback steps in.
    QTest::newRow("only dots and blanks") << "https://h.invalid/dl/.%20..%20" << fallback;
    QTest::newRow("device") << "https://h.invalid/dl/CON"
                            << "_CON";
    QTest::newRow("device in lower case") << "https://h.invalid/dl/nul"
                                          << "_nul";
    QTest::newRow("device with an extension") << "https://h.invalid/dl/aux.exe"
                                              << "_aux.exe";
    // The part before the first dot decides, here "Prn" and not "Prn.tar".
    QTest::newRow("device with two extensions") << "https://h.invalid/dl/Prn.tar.gz"
                                                << "_Prn.tar.gz";
    // The blank is ignored when the name is compared with the devices but stays in the result.
    QTest::newRow("device with a blank before the dot") << "https://h.invalid/dl/COM1%20.exe"
                                                        << "_COM1 .exe";
    // The dots have to go before the device check: "LPT9.." becomes "LPT9", then "_LPT9".
    QTest::newRow("device with trailing dots") << "https://h.invalid/dl/LPT9.."
                                               << "_LPT9";
    QTest::newRow("numbered devices run 1 to 9") << "https://h.invalid/dl/COM0.exe"
                                                 << "COM0.exe";
    QTest::newRow("a longer name is no device") << "https://h.invalid/dl/CONSOLE.exe"
                                                << "CONSOLE.exe";
    QTest::newRow("device name inside a name") << "https://h.invalid/dl/Pagivo.CON"
                                               << "Pagivo.CON";
}

void tst_DownloadAddress::savedFileName()
{
    QFETCH(QString, address);
    QTEST(DownloadAddress::savedFileName(QUrl(address, QUrl::TolerantMode),
                                         QStringLiteral("2.8.0")),
          "name");
}

QTEST_MAIN(tst_DownloadAddress)
#include "tst_downloadaddress.moc"

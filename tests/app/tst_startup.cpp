#include "support/testhttpserver.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

/**
 * Start-up of the real program: a copy of the binary in a folder of its own, with its own
 * user.ini, home and settings, asks a local server for the release manifest.
 */
class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void manifestLanguage_data();
    void manifestLanguage();
};

void tst_Startup::manifestLanguage_data()
{
    QTest::addColumn<QByteArray>("language"); // the line written to user.ini, if any
    QTest::addColumn<QByteArray>("path");

    QTest::newRow("no language") << QByteArray() << QByteArray("/updates/update-config-zh.json");
    QTest::newRow("en") << QByteArray("language=en")
                        << QByteArray("/updates/update-config-en.json");
    QTest::newRow("EN is not English")
            << QByteArray("language=EN") << QByteArray("/updates/update-config-zh.json");
    QTest::newRow("zh") << QByteArray("language=zh")
                        << QByteArray("/updates/update-config-zh.json");
}

void tst_Startup::manifestLanguage()
{
    QFETCH(QByteArray, language);
    QFETCH(QByteArray, path);

    TestHttpServer server;
    QVERIFY(server.listen());
    server.serveJson(QString::fromLatin1(path), "{}");

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString binary = folder.filePath(QStringLiteral("pagivo"));
    QVERIFY(QFile::copy(QStringLiteral(PAGIVO_BINARY), binary));
    QFile ini(folder.filePath(QStringLiteral("user.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[config]\nupdatehost=" + server.url(QString()).toEncoded() + '\n' + language + '\n');
    ini.close();

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), folder.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       folder.filePath(QStringLiteral("home/config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(binary, QStringList());
    QVERIFY(program.waitForStarted());

    QSignalSpy asked(&server, &TestHttpServer::requestReceived);
    const bool answered = asked.wait(15000);
    program.kill();
    program.waitForFinished();
    QVERIFY2(answered, "the program asked for no manifest");
    QCOMPARE(asked.first().first().toByteArray(), path);
}

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"

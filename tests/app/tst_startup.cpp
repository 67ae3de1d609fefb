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
    void noSessionNotice();
    void oneCheckAtStart();

private:
    struct StartUp
    {
        /** The path of the first request, empty when none came. */
        QByteArray request;
        /** The requests the server received in all. */
        int requests = 0;
        QByteArray standardError;
    };
    /**
     * Starts the program with \a userIni beside it, waits until it asks its update host for
     * the manifest (start-up is done by then), lets it run \a runOnMs longer and stops it;
     * the host answers with \a manifest.
     */
    static StartUp startUp(const QByteArray &userIni, const QString &manifestPath, int runOnMs = 0,
                           const QByteArray &manifest = "{}");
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

    QCOMPARE(startUp(language, QString::fromLatin1(path)).request, path);
}

void tst_Startup::noSessionNotice()
{
    // Without XDG_RUNTIME_DIR, as in a container, Qt would say so at every start.
    const StartUp started = startUp(QByteArray(), QStringLiteral("/updates/update-config-zh.json"));

    QVERIFY(!started.request.isEmpty());
    QVERIFY2(!started.standardError.contains("XDG_RUNTIME_DIR"), started.standardError);
}

void tst_Startup::oneCheckAtStart()
{
    // A release on offer, so that the notice and the window's indicator both have their turn;
    // neither may ask again, nor may any timer of the first seconds.
    const StartUp started = startUp(
            QByteArray(), QStringLiteral("/updates/update-config-zh.json"), 6500,
            R"({"releases": [{"version": "9.0", "platforms": [{"name": "linux"}, {"name": "windows"}]}]})");

    QCOMPARE(started.request, QByteArray("/updates/update-config-zh.json"));
    QCOMPARE(started.requests, 1);
}

tst_Startup::StartUp tst_Startup::startUp(const QByteArray &userIni, const QString &manifestPath,
                                          int runOnMs, const QByteArray &manifest)
{
    StartUp result;
    TestHttpServer server;
    if (!server.listen())
        return result;
    server.serveJson(manifestPath, manifest);

    QTemporaryDir folder;
    const QString binary = folder.filePath(QStringLiteral("pagivo"));
    QFile ini(folder.filePath(QStringLiteral("user.ini")));
    if (!folder.isValid() || !QFile::copy(QStringLiteral(PAGIVO_BINARY), binary)
        || !ini.open(QIODevice::WriteOnly))
        return result;
    ini.write("[config]\nupdatehost=" + server.url(QString()).toEncoded() + '\n' + userIni + '\n');
    ini.close();

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), folder.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       folder.filePath(QStringLiteral("home/config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    program.setProcessEnvironment(environment);
    program.start(binary, QStringList());
    if (!program.waitForStarted())
        return result;

    QSignalSpy asked(&server, &TestHttpServer::requestReceived);
    const bool answered = asked.wait(15000);
    if (answered && runOnMs > 0)
        QTest::qWait(runOnMs);
    result.requests = asked.size();
    program.kill();
    program.waitForFinished();
    if (answered)
        result.request = asked.first().first().toByteArray();
    result.standardError = program.readAllStandardError();
    return result;
}

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"

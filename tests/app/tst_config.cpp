/*
 * Checks the settings layer: reading and writing keys of an INI file, turning stored text into
 * typed settings, building the manifest address and choosing which user.ini is in use. One
 * TestEnvironment, made in initTestCase(), supplies the folder for all tests, and init() clears
 * the shared file before each test function and data row, so no test sees another's values. The
 * conversions are table driven: each _data() function feeds its rows to the function of the same
 * name. On Linux a private mount provides a folder that even root cannot write.
 */
#include "app/config.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>

#ifdef Q_OS_LINUX
#include <sched.h>
#include <sys/mount.h>
#endif

namespace {

#ifdef Q_OS_LINUX
/** Why the last system call failed, for a test's failure message. */
QByteArray systemError(const char *call)
{
    // Call this directly after the failing system call, because a later library call may overwrite
    // errno.
    return QByteArray(call) + ": " + std::strerror(errno);
}

/**
 * Binds \a folder read-only onto itself, as a read-only medium holds a portable copy: root
 * writes through permission bits, but not through a read-only mount. The mount goes into a
 * mount namespace of this process's own that propagates nothing to the machine's, so it is
 * never seen outside the test and the kernel drops it when the process ends, even if the
 * test dies before it unmounts. Returns the failure, or an empty text.
 */
QByteArray bindReadOnly(const QString &folder)
{
    // The process needs only one namespace of its own, so later calls skip this step. The flag is
    // set only once both calls have succeeded.
    static bool ownNamespace = false;
    if (!ownNamespace) {
        // This needs administrator rights, which fits the only caller: it comes here when
        // permission bits did not stop the user from writing.
        if (unshare(CLONE_NEWNS) != 0)
            return systemError("unshare");
        // A new namespace starts with copies of the machine's mounts, and shared ones would still
        // pass changes back. MS_PRIVATE with MS_REC cuts that link for the whole tree, and must
        // come before the first bind.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return systemError("mount --make-rprivate /");
        ownNamespace = true;
    }
    const QByteArray path = QFile::encodeName(folder);
    // Binding the folder onto itself makes it a mount point, so that it can have mount flags of
    // its own.
    if (mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
        return systemError("mount --bind");
    // The kernel ignores MS_RDONLY while it creates a bind mount, so a second call has to remount
    // it read-only.
    if (mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        // The text is built before umount2(), which may change errno. Unmounting then leaves no
        // writable bind behind on failure.
        const QByteArray error = systemError("mount -o remount,bind,ro");
        umount2(path.constData(), MNT_DETACH);
        return error;
    }
    return {};
}

void unbind(const QString &folder)
{
    // MNT_DETACH takes the mount out of the tree at once, even if something still has the folder
    // open.
    umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}
#endif

} // namespace

class tst_Config : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void readMissingFile();
    void readRefusesEmptyPathOrKey();
    void writeRefusesEmptyPathOrKey();
    void writesKeepOtherKeys();
    void valuesAreStrings();
    void language_data();
    void language();
    void autoPage_data();
    void autoPage();
    void smartBreaks_data();
    void smartBreaks();
    void marginPercent_data();
    void marginPercent();
    void releaseHost_data();
    void releaseHost();
    void manifestAddress();
    void fileInUse_data();
    void fileInUse();
    void userFileIsCreatedOnFirstWrite();

private:
    // Owns the temporary surroundings from initTestCase() until the test object is destroyed.
    std::unique_ptr<TestEnvironment> environment;
    // The INI file that most tests share. init() sets it and removes the file, so each test starts
    // without one.
    QString path;
};

void tst_Config::initTestCase()
{
    environment = std::make_unique<TestEnvironment>();
}

void tst_Config::init()
{
    path = environment->dir() + QStringLiteral("/user.ini");
    QFile::remove(path);
}

void tst_Config::readMissingFile()
{
    // The old text shows that a read overwrites its output argument even when there is nothing to
    // find.
    QString value = QStringLiteral("stale");
    // A missing file counts as a successful read of an empty value, and reading must not create
    // the file.
    QVERIFY(readConfigValue(path, QStringLiteral("language"), value));
    QCOMPARE(value, QString());
    QVERIFY(!QFile::exists(path));
}

void tst_Config::readRefusesEmptyPathOrKey()
{
    QString value = QStringLiteral("stale");
    QVERIFY(!readConfigValue(QString(), QStringLiteral("language"), value));
    QCOMPARE(value, QString());
    // The value is made stale again, since the first refusal has already emptied it.
    value = QStringLiteral("stale");
    QVERIFY(!readConfigValue(path, QString(), value));
    QCOMPARE(value, QString());
}

void tst_Config::writeRefusesEmptyPathOrKey()
{
    QVERIFY(!writeConfigValue(path, QString(), QStringLiteral("x")));
    // A refused write must not leave an empty file behind.
    QVERIFY(!QFile::exists(path));
    QVERIFY(!writeConfigValue(QString(), QStringLiteral("marginsc"), QStringLiteral("5")));
}

void tst_Config::writesKeepOtherKeys()
{
    QVERIFY(writeConfigValue(path, QStringLiteral("marginsc"), QStringLiteral("15")));
    // The second write must keep the first key, and its non-ASCII characters and blank must
    // survive the trip through the file.
    QVERIFY(writeConfigValue(path, QStringLiteral("imagedir"), QStringLiteral("/tmp/图片 dir")));
    QString margin;
    QString folder;
    QVERIFY(readConfigValue(path, QStringLiteral("marginsc"), margin));
    QVERIFY(readConfigValue(path, QStringLiteral("imagedir"), folder));
    QCOMPARE(margin, QStringLiteral("15"));
    QCOMPARE(folder, QStringLiteral("/tmp/图片 dir"));

    // The keys live in the [config] group of a plain INI file.
    const QSettings raw(path, QSettings::IniFormat);
    QCOMPARE(raw.value(QStringLiteral("config/marginsc")).toString(), QStringLiteral("15"));
}

void tst_Config::valuesAreStrings()
{
    {
        // The inner block matters: QSettings writes its changes to disk at the latest in its
        // destructor, so the file is complete before readConfigValue() opens it.
        QSettings raw(path, QSettings::IniFormat);
        // Stored as a number on purpose; the read below must still give the text 25.
        raw.setValue(QStringLiteral("config/marginsc"), 25);
    }
    QString value;
    QVERIFY(readConfigValue(path, QStringLiteral("marginsc"), value));
    QCOMPARE(value, QStringLiteral("25"));
}

void tst_Config::language_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    // A null string stands for a key that is not there, here and in the tables below.
    QTest::newRow("missing") << QString() << "zh";
    QTest::newRow("en") << "en"
                        << "en";
    // Only the exact text "en" selects English. Another case or a trailing blank falls back to
    // "zh".
    QTest::newRow("upper case") << "EN"
                                << "zh";
    QTest::newRow("trailing blank") << "en "
                                    << "zh";
    QTest::newRow("zh") << "zh"
                        << "zh";
    QTest::newRow("other") << "fr"
                           << "zh";
}

void tst_Config::language()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QCOMPARE(languageSetting(stored), expected);
}

void tst_Config::autoPage_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("expected");
    // On by default: only "0" and "false" in any case switch it off, so "no", "off" and the
    // untrimmed "false " leave it on.
    QTest::newRow("missing") << QString() << true;
    QTest::newRow("false") << "false" << false;
    QTest::newRow("FALSE") << "FALSE" << false;
    QTest::newRow("False") << "False" << false;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("no") << "no" << true;
    QTest::newRow("off") << "off" << true;
    QTest::newRow("1") << "1" << true;
    QTest::newRow("false with blank") << "false " << true;
}

void tst_Config::autoPage()
{
    QFETCH(QString, stored);
    QFETCH(bool, expected);
    QCOMPARE(autoPageSetting(stored), expected);
}

void tst_Config::smartBreaks_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("expected");
    // The reverse of autoPage: off by default, and only "1" and "true" in any case switch it on.
    QTest::newRow("missing") << QString() << false;
    QTest::newRow("true") << "true" << true;
    QTest::newRow("TRUE") << "TRUE" << true;
    QTest::newRow("True") << "True" << true;
    QTest::newRow("1") << "1" << true;
    QTest::newRow("false") << "false" << false;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("yes") << "yes" << false;
    QTest::newRow("on") << "on" << false;
    QTest::newRow("2") << "2" << false;
    QTest::newRow("true with blank") << "true " << false;
}

void tst_Config::smartBreaks()
{
    QFETCH(QString, stored);
    QFETCH(bool, expected);
    QCOMPARE(smartBreaksSetting(stored), expected);
}

void tst_Config::marginPercent_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    // A missing value gives the default of 10, while text that is present but is not a number
    // gives 0.
    QTest::newRow("missing") << QString() << 10;
    QTest::newRow("15") << "15" << 15;
    QTest::newRow("abc") << "abc" << 0;
    // 99999999999 is above 2147483647, the largest 32-bit int, so the conversion fails and gives
    // 0.
    QTest::newRow("too large for int") << "99999999999" << 0;
    // Only decimal digits count: 0x10 is neither 16 nor 10 but 0.
    QTest::newRow("hexadecimal") << "0x10" << 0;
    // Numbers outside the range are moved to its nearest end: -20 becomes 0, and 200 in the next
    // row becomes 30.
    QTest::newRow("negative") << "-20" << 0;
    QTest::newRow("above the commands' range") << "200" << 30;
}

void tst_Config::marginPercent()
{
    QFETCH(QString, stored);
    QFETCH(int, expected);
    QCOMPARE(marginPercentSetting(stored), expected);
}

void tst_Config::releaseHost_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing") << QString() << "https://releases.pagivo.invalid";
    QTest::newRow("configured") << "http://127.0.0.1:8080"
                                << "http://127.0.0.1:8080";
    // The slash is dropped because manifestUrl() puts "/updates/" directly after the host, which
    // would otherwise give two slashes.
    QTest::newRow("trailing slash") << "http://127.0.0.1:8080/"
                                    << "http://127.0.0.1:8080";
}

void tst_Config::releaseHost()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QCOMPARE(releaseHostSetting(stored), expected);
}

void tst_Config::manifestAddress()
{
    const QString host = QStringLiteral("https://h.invalid");
    QCOMPARE(manifestUrl(host, QStringLiteral("zh")),
             QStringLiteral("https://h.invalid/updates/update-config-zh.json"));
    QCOMPARE(manifestUrl(host, QStringLiteral("en")),
             QStringLiteral("https://h.invalid/updates/update-config-en.json"));
}

void tst_Config::fileInUse_data()
{
    // The first three columns describe the program's folder before the call; the last says whether
    // user.ini is expected there or in the user's folder.
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("besideProgram");

    QTest::newRow("writable folder, no file") << true << false << false << true;
    QTest::newRow("writable folder with a file") << true << true << false << true;
    QTest::newRow("folder that cannot be written, no file") << false << false << false << false;
    // An existing file beside the program wins even if it cannot be written. Without one, as in
    // the next row, the user's folder is chosen.
    QTest::newRow("read-only folder with a file") << true << true << true << true;
    QTest::newRow("read-only folder, no file") << true << false << true << false;
}

// Sets up the program's folder as the row describes, then compares the chosen path. The row's name
// is part of the folder's name, because the rows share one environment and must not find each
// other's files.
void tst_Config::fileInUse()
{
    QFETCH(bool, folderExists);
    QFETCH(bool, fileExists);
    QFETCH(bool, readOnly);
    QFETCH(bool, besideProgram);

    // A folder that does not exist cannot be written to, whoever runs the test.
    const QString program = environment->dir() + QStringLiteral("/program-")
            + QString::fromLatin1(QTest::currentDataTag())
                      .replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString user = environment->dir() + QStringLiteral("/home/.config/Pagivo");
    if (folderExists)
        QVERIFY(QDir().mkpath(program));
    // The file has to be written before the folder becomes read-only below.
    if (fileExists)
        QVERIFY(writeConfigValue(program + QStringLiteral("/user.ini"), QStringLiteral("marginsc"),
                                 QStringLiteral("5")));
    // Captured by reference, so the guard sees the value at the end of the test and unmounts only
    // what was mounted.
    bool bound = false;
    // Writable again at the end, so that the temporary folder can be removed.
    const auto restore = qScopeGuard([&] {
#ifdef Q_OS_LINUX
        // The unmount comes first, since permissions cannot be changed through a read-only mount.
        // The guard also runs when a QVERIFY returns early.
        if (bound)
            unbind(program);
#endif
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (readOnly) {
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
        // Still writable means that permission bits do not bind this user, as with root, so a
        // stronger means is needed.
        if (QFileInfo(program).isWritable()) {
#ifdef Q_OS_LINUX
            const QByteArray error = bindReadOnly(program);
            QVERIFY2(error.isEmpty(),
                     ("root writes through permission bits, and " + error).constData());
            // Set only after the check above, as bindReadOnly() leaves no mount behind when it
            // fails.
            bound = true;
#else
            QSKIP("permission bits do not keep this user from writing the folder");
#endif
        }
    }

    const QString expected = (besideProgram ? program : user) + QStringLiteral("/user.ini");
    QCOMPARE(configFilePathFor(program, user), expected);
}

void tst_Config::userFileIsCreatedOnFirstWrite()
{
    // The user's folder is that of the window state, under the user's configuration folder.
    QCOMPARE(userConfigFolder(),
             QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                     + QStringLiteral("/Pagivo"));
    // Nothing in this test creates the folders above the file, so the first write has to make
    // them.
    const QString file = environment->dir() + QStringLiteral("/fresh/.config/Pagivo/user.ini");
    QVERIFY(writeConfigValue(file, QStringLiteral("savepath"), QStringLiteral("/tmp/out")));
    QString value;
    QVERIFY(readConfigValue(file, QStringLiteral("savepath"), value));
    QCOMPARE(value, QStringLiteral("/tmp/out"));
    QVERIFY(QFile::exists(file));
}

// These tests need no window system, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_Config)
#include "tst_config.moc"

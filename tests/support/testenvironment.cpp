#include "support/testenvironment.h"

#include "app/config.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

TestEnvironment::TestEnvironment()
{
    QStandardPaths::setTestModeEnabled(true);
    // QSettings' native store on Linux follows XDG_CONFIG_HOME, which test mode leaves alone.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       home.path() + QStringLiteral("/config"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       home.path() + QStringLiteral("/config"));
    clearSettings();
    // Every test starts without the user.ini beside its executable.
    QFile::remove(configFilePath());
}

TestEnvironment::~TestEnvironment()
{
    QFile::remove(configFilePath());
}

void TestEnvironment::clearSettings()
{
    QSettings(QStringLiteral("Pagivo"), QStringLiteral("Settings")).clear();
    QSettings().clear();
}

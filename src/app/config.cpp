#include "app/config.h"

#include "app/buildconfig.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
const QString configGroup = QStringLiteral("config");
const QString configFileName = QStringLiteral("/user.ini");
// Named without the organisation, and known before the application's identity is set, so
// that start-up and every later access find the same file; the window state lives there too.
const QString userFolderName = QStringLiteral("/Pagivo");
} // namespace

QString configFilePath()
{
    return configFilePathFor(QCoreApplication::applicationDirPath(), userConfigFolder());
}

QString configFilePathFor(const QString &programFolder, const QString &userFolder)
{
    const QString besideProgram = programFolder + configFileName;
    // An existing file wins even where it cannot be written: an administrator's defaults for
    // an installed program, or a portable copy on a read-only medium.
    if (QFileInfo::exists(besideProgram) || QFileInfo(programFolder).isWritable())
        return besideProgram;
    return userFolder + configFileName;
}

QString userConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + userFolderName;
}

bool readConfigValue(const QString &path, const QString &key, QString &value)
{
    value.clear();
    if (path.isEmpty() || key.isEmpty())
        return false;
    const QSettings settings(path, QSettings::IniFormat);
    value = settings.value(configGroup + QLatin1Char('/') + key).toString();
    return true;
}

namespace {

bool writeConfigVariant(const QString &path, const QString &key, const QVariant &value)
{
    if (path.isEmpty() || key.isEmpty())
        return false;
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(configGroup);
    settings.setValue(key, value);
    settings.endGroup();
    // Flush now rather than at destruction so the next read of the file sees the value.
    settings.sync();
    return true;
}

} // namespace

bool writeConfigValue(const QString &path, const QString &key, const QString &value)
{
    return writeConfigVariant(path, key, value);
}

QStringList readConfigList(const QString &path, const QString &key)
{
    if (path.isEmpty() || key.isEmpty())
        return QStringList();
    const QSettings settings(path, QSettings::IniFormat);
    const QVariant value = settings.value(configGroup + QLatin1Char('/') + key);
    // One entry is stored as a plain text, which reads back as a string.
    if (value.typeId() == QMetaType::QString)
        return value.toString().isEmpty() ? QStringList() : QStringList {value.toString()};
    return value.toStringList();
}

bool writeConfigList(const QString &path, const QString &key, const QStringList &values)
{
    return writeConfigVariant(path, key, values);
}

QString languageSetting(const QString &stored)
{
    return stored == QLatin1String("en") ? stored : QStringLiteral("zh");
}

bool autoPageSetting(const QString &stored)
{
    const QString lower = stored.toLower();
    return lower != QLatin1String("false") && lower != QLatin1String("0");
}

bool joinOverlapSetting(const QString &stored)
{
    // On unless turned off, as break snapping is.
    return autoPageSetting(stored);
}

namespace {

// A switch that is off unless asked for.
bool isSwitchedOn(const QString &stored)
{
    const QString lower = stored.toLower();
    return lower == QLatin1String("true") || lower == QLatin1String("1");
}

} // namespace

bool smartBreaksSetting(const QString &stored)
{
    return isSwitchedOn(stored);
}

bool ocrSetting(const QString &stored)
{
    return isSwitchedOn(stored);
}

QString ocrLanguagesSetting(const QString &stored)
{
    const QString trimmed = stored.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("chi_sim+eng") : trimmed;
}

int marginPercentSetting(const QString &stored)
{
    if (stored.isEmpty())
        return 10;
    // Beyond 0 to 30 the margins would overlap or leave no room for the page.
    return qBound(0, stored.toInt(nullptr, 10), 30);
}

int storedMarginPercent()
{
    QString stored;
    readConfigValue(configFilePath(), QStringLiteral("marginsc"), stored);
    return marginPercentSetting(stored);
}

QString systemPaperName(const QString &papersizeFile)
{
    const QString fromEnvironment = qEnvironmentVariable("PAPERSIZE").trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    QFile file(papersizeFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // The file is a few bytes; anything longer is not a paper name worth reading on.
    const qint64 largestRead = 4096;
    const QStringList lines = QString::fromUtf8(file.read(largestRead)).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString words = line.section(QLatin1Char('#'), 0, 0).simplified();
        if (!words.isEmpty())
            return words.section(QLatin1Char(' '), 0, 0);
    }
    return QString();
}

Paper paperSetting(const QString &stored, const QString &systemName)
{
    const QString name = stored.isEmpty() ? systemName : stored;
    return Paper::fromName(name).value_or(Paper());
}

Paper storedPaper(const QString &papersizeFile)
{
    QString stored;
    readConfigValue(configFilePath(), QStringLiteral("papersize"), stored);
    // The system is asked only when user.ini names no paper.
    return paperSetting(stored, stored.isEmpty() ? systemPaperName(papersizeFile) : QString());
}

QString releaseHostSetting(const QString &stored)
{
    QString host = stored.isEmpty() ? QString::fromUtf8(defaultReleaseHost) : stored;
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

QString manifestUrl(const QString &host, const QString &language)
{
    const QString path = language == QLatin1String("zh")
            ? QStringLiteral("/updates/update-config-zh.json")
            : QStringLiteral("/updates/update-config-en.json");
    return host + path;
}

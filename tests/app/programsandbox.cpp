/*
 * Gives each test row a folder of its own in which to run a private copy of the program, and reads
 * back what the run left. install() comes first, as it sets the path that program() returns.
 * makeRowFolder() must be called inside a running Qt Test function, whose name and data tag become
 * the folder's name.
 */
#include "app/programsandbox.h"

#include "output/popplerpdf.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

bool ProgramSandbox::install(const QString &builtProgram)
{
    if (!root.isValid() || !QDir().mkpath(root.filePath(QStringLiteral("bin"))))
        return false;
    copy = root.filePath(QStringLiteral("bin/pagivo"));
    // QFile::copy() never overwrites, so a second install() into the same sandbox returns false.
    return QFile::copy(builtProgram, copy);
}

QString ProgramSandbox::makeRowFolder(const QString &contents) const
{
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        name += QLatin1Char('-') + QString::fromLatin1(QTest::currentDataTag());
    // The spaces go: row "one image to a file" of commandLines gets
    // rows/commandLines-one-image-to-a-file.
    const QString row = root.filePath(QStringLiteral("rows/")
                                      + name.replace(QLatin1Char(' '), QLatin1Char('-')));
    if (!QDir().mkpath(row + QStringLiteral("/out")))
        return QString();
    // cp copies by bytes, so a name that QDir cannot spell is copied too.
    const int copied = QProcess::execute(
            QStringLiteral("cp"), {QStringLiteral("-R"), contents + QStringLiteral("/."), row});
    // execute() returns a negative number when cp cannot start or crashes, so that fails here too.
    return copied == 0 ? row : QString();
}

QProcessEnvironment ProgramSandbox::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        environment.remove(QString::fromLatin1(name));
    // The sheets are A4 unless a test asks for another paper, whatever this machine's own.
    environment.insert(QStringLiteral("PAPERSIZE"), QStringLiteral("a4"));
    environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       root.filePath(QStringLiteral("home/config")));
    return environment;
}

QStringList ProgramSandbox::pdfsIn(const QString &folder)
{
    QStringList result;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        result << QStringLiteral("%1:%2").arg(name).arg(PopplerPdf(dir.filePath(name)).pageCount());
    return result;
}

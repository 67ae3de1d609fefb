/*
 * Runs the system's mount and umount commands, taking exit code 0 as success; mounted records the
 * first result and guards the later calls.
 */
#include "support/smallfilesystem.h"

#include <QDir>
#include <QProcess>

#include <unistd.h>

SmallFileSystem::SmallFileSystem(const QString &folder, const QString &size)
    : folder(folder)
{
    QDir().mkpath(folder);
    // execute() waits for the command and returns a negative number if it can't start, which also
    // counts as not mounted.
    mounted =
            QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=") + size, QStringLiteral("tmpfs"), folder})
            == 0;
}

SmallFileSystem::~SmallFileSystem()
{
    if (mounted)
        QProcess::execute(QStringLiteral("umount"), {folder});
}

bool SmallFileSystem::canMount()
{
    return ::geteuid() == 0;
}

bool SmallFileSystem::makeReadOnly() const
{
    return mounted
            && QProcess::execute(QStringLiteral("mount"),
                                 {QStringLiteral("-o"), QStringLiteral("remount,ro"), folder})
            == 0;
}

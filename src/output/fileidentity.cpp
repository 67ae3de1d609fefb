/*
 * Records a path's canonical name and, on Unix, its device and inode once, at construction;
 * comparing never touches the disk.
 */
#include "output/fileidentity.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

FileIdentity::FileIdentity(const QString &path)
{
    QFileInfo file(path);
    const QString linked = file.canonicalFilePath();
    if (!linked.isEmpty())
        file = QFileInfo(linked);
    // canonicalFilePath() is empty for a file not made yet, so its folder is resolved instead.
    name = QFileInfo(file.absolutePath()).canonicalFilePath() + QLatin1Char('/') + file.fileName();
#ifdef Q_OS_WIN
    name = name.toLower();
#endif
#ifdef Q_OS_UNIX
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
        hasInode = true;
        device = quint64(status.st_dev);
        inode = quint64(status.st_ino);
    }
#endif
}

bool FileIdentity::operator==(const FileIdentity &other) const
{
    // Names decide only when stat() succeeded for neither path.
    if (hasInode || other.hasInode)
        return hasInode == other.hasInode && device == other.device && inode == other.inode;
    return name == other.name;
}

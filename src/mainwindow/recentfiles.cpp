/*
 * Holds no list in memory: adding or removing reads the config file, changes the list and writes
 * it back whole.
 */
#include "mainwindow/recentfiles.h"

#include "app/config.h"

#include <QFileInfo>

namespace {
const QString recentKey = QStringLiteral("recent");
} // namespace

QStringList RecentFiles::withFile(QStringList files, const QString &path)
{
    // Removing first keeps a reopened file from appearing twice: A, B, C with C added gives C, A,
    // B.
    files.removeAll(path);
    files.prepend(path);
    return files.mid(0, limit);
}

QStringList RecentFiles::stored()
{
    // A hand edit may have left more, or the same file twice; the menu shows each once.
    QStringList files = readConfigList(configFilePath(), recentKey);
    files.removeAll(QString());
    files.removeDuplicates();
    return files.mid(0, limit);
}

void RecentFiles::add(const QString &path)
{
    store(withFile(stored(), absolute(path)));
}

void RecentFiles::remove(const QString &path)
{
    QStringList files = stored();
    files.removeAll(absolute(path));
    store(files);
}

QString RecentFiles::absolute(const QString &path)
{
    // Needs no file on disk, so the entry of a deleted document can still be matched and removed.
    return QFileInfo(path).absoluteFilePath();
}

void RecentFiles::store(const QStringList &files)
{
    writeConfigList(configFilePath(), recentKey, files);
}

/*
 * Writes an installer in a single call: open, write and commit run in that order, and the first
 * failure ends it.
 */
#include "update/installerfile.h"

#include <QByteArray>
#include <QSaveFile>

bool InstallerFile::save(const QString &path, const QByteArray &data, QString &error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        error = file.errorString();
        file.cancelWriting();
        return false;
    }
    error.clear();
    return true;
}

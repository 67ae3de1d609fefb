#pragma once

#include <QString>

class QByteArray;

/** Writes a downloaded installer to disk. */
class InstallerFile
{
public:
    /**
     * Writes \a data to \a path through a temporary file that replaces \a path only when
     * complete, so a failed write never leaves a half-written installer or destroys the file
     * that was there. On failure returns false and puts the file error into \a error.
     */
    static bool save(const QString &path, const QByteArray &data, QString &error);
};

#pragma once

#include <QString>

/**
 * Tells whether two paths name one file, whatever the spelling: through links, through
 * "." and "..", and through a second hard link. An existing file is known by its device
 * and inode where the system has them; a file not made yet by its folder's canonical path
 * and its name.
 */
class FileIdentity
{
public:
    explicit FileIdentity(const QString &path);

    bool operator==(const FileIdentity &other) const;
    bool operator!=(const FileIdentity &other) const { return !(*this == other); }

private:
    bool hasInode = false;
    quint64 device = 0;
    quint64 inode = 0;
    QString name;
};

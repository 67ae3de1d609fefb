#pragma once

#include <QString>

/**
 * A tmpfs of its own mounted at a folder, as small as asked, unmounted again when it goes:
 * a disk that is really full, or, made read-only, a file system that refuses writes even to
 * root. Mounting needs root; isMounted() says whether it worked.
 */
class SmallFileSystem
{
public:
    /** Mounts a tmpfs of \a size ("40k", "1m") at \a folder, made if missing. */
    SmallFileSystem(const QString &folder, const QString &size);
    ~SmallFileSystem();

    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool isMounted() const { return mounted; }
    /** Whether mounting can work at all: only root may. */
    static bool canMount();
    /** Refuses every write from now on; returns whether it worked. */
    bool makeReadOnly() const;

private:
    QString folder;
    bool mounted = false;
};

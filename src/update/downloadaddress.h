#pragma once

#include <QString>

class QUrl;

/**
 * Rules for the addresses that arrive from the network: which of them may be opened or
 * downloaded, where the installer falls back to, and the name it is saved under.
 */
class DownloadAddress
{
public:
    /** Only web addresses are handed to the browser or downloaded; anything else could make
        the desktop shell open or run a local file. */
    static bool isWebAddress(const QUrl &url);

    /** The release host set as `updatehost` in user.ini, or the built-in one. */
    static QString configuredReleaseHost();

    /** The installer address on \a releaseHost used when the version information has none. */
    static QString fallbackUrl(const QString &releaseHost, const QString &version);

    /** The file name used when the address gives no usable one. */
    static QString fallbackFileName(const QString &version);

    /**
     * The name the installer at \a url is saved under: the last path segment without any
     * query, with the characters Windows forbids in file names replaced by "_", trailing dots
     * and blanks removed and a device name (CON, NUL, COM1 ...) prefixed with "_"; the
     * fallback name for \a version when that leaves nothing.
     */
    static QString savedFileName(const QUrl &url, const QString &version);

    /**
     * The folder installers are saved in: the user's download folder, created when it does
     * not exist yet, or the temporary folder when there is none or it cannot be created.
     */
    static QString downloadFolder();

    /** \a path when nothing is there, otherwise the first free "NAME (N).SUFFIX" beside it. */
    static QString freeFilePath(const QString &path);
};

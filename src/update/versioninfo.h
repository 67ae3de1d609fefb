#pragma once

#include <QString>

/** What the download dialog offers: the new version, its change log, size and checksum. */
struct VersionInfo
{
    QString latestVersion;
    /** Change log, lines separated by "\n". */
    QString updateLog;
    /** Installer size as display text; may be empty. */
    QString updateSize;
    /** Expected MD5 of the installer as hexadecimal text; empty when none was given. */
    QString checksumMD5;
    /** Expected SHA-256 of the installer as hexadecimal text; empty when none was given. */
    QString checksumSHA256;
};

#pragma once

#include <QString>

/** One release as the manifest describes it, for the platform this program runs on. */
struct ReleaseInfo
{
    QString version;
    QString title;
    /** Release notes; may hold HTML markup, which the update notice renders. */
    QString description;
    QString downloadUrl;
    QString releaseDate;
    bool isForced = false;
    QString platform;
    /** Installer size in bytes; 0 when the manifest gives none. */
    qint64 fileSize = 0;
    /** Expected MD5 of the installer at downloadUrl, hexadecimal; empty when none is given. */
    QString md5;
    /** Expected SHA-256 of the installer, hexadecimal; empty when none is given. */
    QString sha256;
};

#pragma once

#include <QString>

/**
 * The checksums of the bytes a download received, as lower-case hexadecimal, and how they
 * compare with the ones the release gives for its installer.
 */
class InstallerDigests
{
public:
    enum class Verdict {
        Verified,
        /** The release gives a SHA-256 and the file has another one. */
        Sha256Mismatch,
        /** The SHA-256 matched or was not given; the release's MD5 is not the file's. */
        Md5Mismatch,
        /** The release gives no checksum at all, so nothing proves the file is the one. */
        NothingToCheck,
    };

    QString md5;
    QString sha256;

    /**
     * Checks \a expectedSha256 first and then \a expectedMd5 (each hexadecimal in any letter
     * case, empty when the release gives none); the file is verified only when every checksum
     * given matches and at least one is given.
     */
    Verdict verdict(const QString &expectedSha256, const QString &expectedMd5) const;

    /** Whether \a digest (lower-case hexadecimal) is \a expected in any letter case; nothing
        is trimmed, and an empty \a expected matches nothing. */
    static bool matches(const QString &digest, const QString &expected);
};

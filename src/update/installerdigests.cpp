#include "update/installerdigests.h"

InstallerDigests::Verdict InstallerDigests::verdict(const QString &expectedSha256,
                                                    const QString &expectedMd5) const
{
    if (expectedSha256.isEmpty() && expectedMd5.isEmpty())
        return Verdict::NothingToCheck;
    // The stronger checksum decides first: a file made to match an MD5 is still caught.
    if (!expectedSha256.isEmpty() && !matches(sha256, expectedSha256))
        return Verdict::Sha256Mismatch;
    if (!expectedMd5.isEmpty() && !matches(md5, expectedMd5))
        return Verdict::Md5Mismatch;
    return Verdict::Verified;
}

bool InstallerDigests::matches(const QString &digest, const QString &expected)
{
    return !expected.isEmpty() && expected.toLower() == digest;
}

#pragma once

#include <QByteArray>
#include <QString>

/**
 * Manifests for the platform the tests were built for: "this-platform" in a manifest's text
 * stands for its entry name, "other-platform" for the entry of the other system, and
 * "This-platform" for this one's name with a capital letter.
 */
class ManifestPlatform
{
public:
    /** Written out, not asked of the program: the program is what is being tested. */
    static QString name()
    {
#if defined(Q_OS_WIN)
        return QStringLiteral("windows");
#else
        return QStringLiteral("linux");
#endif
    }
    static QString otherName()
    {
        return name() == QLatin1String("linux") ? QStringLiteral("windows")
                                                : QStringLiteral("linux");
    }
    static QByteArray of(QByteArray manifest)
    {
        QString capitalised = name();
        if (!capitalised.isEmpty())
            capitalised[0] = capitalised.at(0).toUpper();
        return manifest.replace("other-platform", otherName().toUtf8())
                .replace("This-platform", capitalised.toUtf8())
                .replace("this-platform", name().toUtf8());
    }
};

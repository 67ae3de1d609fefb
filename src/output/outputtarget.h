#pragma once

#include "output/exportresult.h"

#include <QString>

/**
 * The file an export is to write, looked at before anything is written. A link is followed
 * to the file it names, which is then the one replaced, so the link stays a link. Only a
 * regular file, or a name not taken yet in an existing folder, may be written: a device, a
 * FIFO or a socket would be replaced by an ordinary file, and a link to nothing would make a
 * file wherever it points.
 */
class OutputTarget
{
public:
    explicit OutputTarget(const QString &path);

    /** Why the target must not be written; a succeeded result when it may. */
    ExportResult check() const { return refusal; }
    /** The file to write: the path given, or where its links lead. */
    QString filePath() const { return resolved; }

    /**
     * A template for QTemporaryFile that makes a hidden file ".NAME.XXXXXX" followed by
     * \a suffix beside \a file. NAME is cut short where the whole name would be longer than
     * file systems allow (255 bytes), so that every name that can be written can also be
     * written by way of a temporary file.
     */
    static QString hiddenTemplate(const QString &file, const QString &suffix);

private:
    QString resolved;
    ExportResult refusal;
};

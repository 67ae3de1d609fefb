#include "output/outputtarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The longest file name that the common file systems take, in bytes of the encoded name
// (UTF-16 units on Windows, which are never more than UTF-8 bytes).
const int longestFileName = 255;

} // namespace

OutputTarget::OutputTarget(const QString &path)
    : resolved(path)
{
    QFileInfo file(path);
    if (file.isSymbolicLink()) {
        // Empty for a link to nothing and for a loop of links.
        const QString linked = file.canonicalFilePath();
        if (linked.isEmpty()) {
            refusal = ExportResult(ExportResult::Failure::DanglingLink,
                                   QDir::toNativeSeparators(file.symLinkTarget()));
            return;
        }
        resolved = linked;
        file = QFileInfo(linked);
    }
    if (file.isDir())
        refusal = ExportResult(ExportResult::Failure::Folder);
    else if (file.exists() && !file.isFile())
        refusal = ExportResult(ExportResult::Failure::NotRegularFile);
    else if (!file.exists() && !QFileInfo(file.absolutePath()).isDir())
        refusal = ExportResult(ExportResult::Failure::MissingFolder,
                               QDir::toNativeSeparators(file.path()));
}

QString OutputTarget::hiddenTemplate(const QString &file, const QString &suffix)
{
    const QFileInfo info(file);
    const QString added = QStringLiteral(".XXXXXX") + suffix;
    const qsizetype room = longestFileName - QFile::encodeName(QLatin1Char('.') + added).size();
    QString name = info.fileName();
    // Cut whole characters off the end until the name fits; a surrogate pair goes together.
    while (QFile::encodeName(name).size() > room) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return info.absolutePath() + QLatin1String("/.") + name + added;
}

#include "output/exportresult.h"

#include <QFileDevice>

ExportResult::ExportResult(Failure failure, const QString &detail)
    : reason(failure)
    , message(detail)
{
}

ExportResult ExportResult::fromWriteError(const QFileDevice &file)
{
    // Qt reports a write that found no room as a resource error, and every other failed
    // write, a file-size limit included, as a write error with the system's text.
    if (file.error() == QFileDevice::ResourceError)
        return ExportResult(Failure::DiskFull, file.errorString());
    return ExportResult(Failure::WriteFailed, file.errorString());
}

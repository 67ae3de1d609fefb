#pragma once

#include <QString>

class QFileDevice;

/**
 * How an export ended. A failed export says why, in the words of the step that failed: the
 * check of the target before anything is written, or the system's own error for a file that
 * could not be made or written. Converts to true only for a complete PDF.
 */
class ExportResult
{
public:
    enum class Failure {
        None, ///< the PDF is complete at its place
        Stopped, ///< the job was stopped before its last page
        NothingToWrite, ///< no document is shown
        NotRegularFile, ///< the target is a device, a FIFO or a socket
        Folder, ///< a folder of the target's name is in the way
        DanglingLink, ///< the target is a link to nothing (or a loop of links)
        MissingFolder, ///< the target's folder does not exist
        CannotCreate, ///< no file can be made in the target's folder
        DiskFull, ///< the file system has no room left
        WriteFailed, ///< any other failed write; detail() says what happened
    };

    /** A complete PDF. */
    ExportResult() = default;
    /** A failed export, with what is known of it (see detail()). */
    explicit ExportResult(Failure failure, const QString &detail = QString());
    /** The failed write to \a file: a full disk, or another write error in its own words. */
    static ExportResult fromWriteError(const QFileDevice &file);

    bool succeeded() const { return reason == Failure::None; }
    explicit operator bool() const { return succeeded(); }
    Failure failure() const { return reason; }
    /**
     * The system's words for a failed file operation, the folder that is missing, or where a
     * link to nothing points; empty for the other failures.
     */
    QString detail() const { return message; }

private:
    Failure reason = Failure::None;
    QString message;
};

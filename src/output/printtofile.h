#pragma once

#include "output/exportresult.h"

#include <QString>

#include <memory>

class InterruptCleanup;
class QPrinter;
class QTemporaryFile;

/**
 * A print job that the print dialog sent to a PDF file, written all or nothing as an export
 * is: the printer writes into a hidden file beside the one chosen, which only a finished job
 * replaces. A job cancelled or failed leaves a file that was already there as it was. A job
 * for a printer is left alone.
 */
class PrintToFile
{
public:
    /** Points \a printer, when it prints to a PDF file, at a hidden file beside that file. */
    explicit PrintToFile(QPrinter &printer);
    ~PrintToFile();

    PrintToFile(const PrintToFile &) = delete;
    PrintToFile &operator=(const PrintToFile &) = delete;

    /** Why the chosen file must not be written; a succeeded result when it may. */
    ExportResult check() const { return refusal; }
    /** The file the user chose; empty for a job that goes to a printer. */
    QString target() const { return chosen; }
    /** Puts the finished job in place of the chosen file. Does nothing for a printer. */
    ExportResult commit();

private:
    QString chosen;
    ExportResult refusal;
    std::unique_ptr<QTemporaryFile> partial;
    std::unique_ptr<InterruptCleanup> cleanup;
};

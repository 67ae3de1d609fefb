#pragma once

#include <QString>
#include <QStringList>

/**
 * The export as a user starts it from a shell, `pagivo -o PDF PNG`, timed as a whole process
 * against a process that only decodes the PNG, and where the process's time goes: the
 * program's start and end, the decode, pagination and snapping, drawing the sheets, the
 * bands' encoding still running and the PDF rewrite, and the final write.
 */
class ProcessBenchmark
{
public:
    struct Breakdown
    {
        double startAndExitMs = 0;
        double decodeMs = 0;
        double paginateMs = 0;
        double drawMs = 0;
        double encodingMs = 0;
        double rewriteMs = 0;
        double writeMs = 0;
    };

    /** \a pngPath is the image; the PDFs go to \a pdfPath. */
    ProcessBenchmark(QString pngPath, QString pdfPath, QString scratchFolder);

    /** `pagivo -o` with \a options, in milliseconds, the best of a few runs; -1 on failure. */
    double wholeProcess(const QStringList &options) const;
    /** A process that decodes the PNG and ends, in milliseconds, the best of a few runs. */
    double decodeProcess() const;
    /**
     * The parts of the single layout's export, timed one after the other in this process as
     * the export takes them; the start and exit of the program is a process of its own.
     */
    Breakdown breakdown() const;

    /** The decode-only process's work; its exit status. */
    static int decodeOnly(const QString &pngPath);

private:
    double bestProcessMs(const QString &program, const QStringList &arguments) const;

    QString png;
    QString pdf;
    QString scratch;
};

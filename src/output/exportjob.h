#pragma once

#include "output/exportresult.h"
#include "output/jobsteps.h"
#include "output/sheetprinter.h"

#include <QObject>
#include <QPageSize>
#include <QString>

#include <memory>

class Document;
class PdfBandPrinter;
class QPainter;
class QThread;

/**
 * One PDF export of the layout a document shows: on a thread of its own, so that the window
 * stays responsive, or to its end on the calling thread, as the command line runs it. The
 * sheets are drawn from the image's pixels (never a pixmap), and the document is frozen while
 * the job runs, so that nothing the job reads changes under it. A stopped or failed export
 * leaves nothing behind and an earlier PDF of that name as it was.
 *
 * Progress counts steps: the sheets drawn, and whatever a stage plugged in after them adds to
 * steps() as it goes; each stage polls steps().isCancelled().
 */
class ExportJob : public QObject
{
    Q_OBJECT

public:
    /** An export of \a document's shown layout to the PDF \a path; \a document is not owned. */
    ExportJob(Document *document, QString path, QObject *parent = nullptr);
    /** Stops a job still running and waits for it: it reads the document's pixels. */
    ~ExportJob() override;

    /**
     * Freezes the document and starts the export on a thread of its own; finished() follows
     * on this object's thread once the document is thawed again.
     */
    void start();
    /** Runs the whole export on this thread and returns how it ended. */
    ExportResult run();
    /** Whether a job started with start() has not yet told finished(). */
    bool isRunning() const { return running; }
    /**
     * Waits here for a job started with start() to end, and tells finished() if it has not
     * yet: for a caller whose event loop ended before the job did, as when the program quits.
     */
    void wait();
    /** How the export ended; a failure with the reason, Stopped when it was cancelled. */
    ExportResult result() const { return outcome; }

    JobSteps &steps() { return jobSteps; }

    /**
     * Adds an invisible text layer, read in \a languages ("chi_sim+eng"), to every page; none
     * when empty. The pages recognised count as steps after the sheets.
     */
    void setTextLanguages(const QString &languages) { textLanguages = languages; }

public slots:
    /** Stops the job before its next step; nothing is written then. Safe from any thread. */
    void cancel();

signals:
    /** \a done of the \a total steps known so far are done; sent from the job's thread. */
    void progressed(int done, int total);
    /** The job ended (see result()) and the document takes edits again. */
    void finished();

private:
    void prepare();
    ExportResult write();
    bool drawSheets(QPainter &painter, PdfBandPrinter &printer);
    /** Counts the pages recognised as steps; false once the job is cancelled. */
    bool countRecognised(int done, int total);
    void end();

    Document *document;
    QString path;
    QString title;
    QPageSize pageSize;
    QString textLanguages;
    /** The pages recognised so far, and whether their count is among the steps. */
    int recognised = 0;
    bool recognitionCounted = false;
    std::unique_ptr<SheetPrinter> sheets;
    int sheetCount = 0;
    JobSteps jobSteps;
    ExportResult outcome;
    std::unique_ptr<QThread> thread;
    bool running = false;
};

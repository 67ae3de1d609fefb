#pragma once

#include "app/exportoptions.h"
#include "document/imageloader.h"
#include "output/fileidentity.h"

#include <QString>

#include <vector>

class Document;
class ExportResult;

/**
 * Writes one PDF per image without any window, through a document of its own set up as the
 * window sets up its document, so that the pages are exactly the ones the window would
 * export. Reports one line per image on standard error, with every name that would break the
 * line quoted (see shownName), and never touches user.ini or the window's settings.
 */
class BatchExporter
{
public:
    /** Exit status when every PDF was written. */
    static constexpr int successStatus = 0;
    /** Exit status when an image was refused or an export failed. */
    static constexpr int failureStatus = 1;

    explicit BatchExporter(ExportOptions options);

    /**
     * Converts every input in order, also after a failure, or with join all inputs into one
     * PDF; returns the exit status.
     */
    int run();

private:
    void setUp(Document &document) const;
    bool exportImage(Document &document, const QString &input);
    /** Joins every input into \a document and writes one PDF, or nothing when one is refused. */
    bool exportJoined(Document &document);
    /** Writes \a document to \a target and reports \a line with the pages and \a detail. */
    bool exportDocument(Document &document, const QString &target, const QString &line,
                        const QString &detail = QString());
    /** Writes the sheets of \a document's shown layout to \a target, or says why it did not. */
    ExportResult exportPdf(Document &document, const QString &target) const;
    /** Chooses the text layer from the options and user.ini, or why it cannot be added. */
    void setUpTextLayer();
    /** The PDF that \a input is written to. */
    QString targetFor(const QString &input) const;
    /** Why \a target must not be written for \a input; empty when it may. */
    QString targetConflict(const QString &input, const QString &target) const;
    /** Why an image gives no document, in the terms of its \a failure to load. */
    static QString refusal(ImageLoader::Failure failure);
    /** Why the export to \a target failed, as \a result tells it. */
    static QString exportFailure(const QString &target, const ExportResult &result);
    /** The name \a input was given by, in its nearest spelling: the PDF is named after it. */
    QString nameOf(const QString &input) const;
    /** \a input as the report lines name it: by the bytes it was given as. */
    QString shownInput(const QString &input) const;
    void report(const QString &line) const;
    static void reportFailure(const QString &line);

    ExportOptions options;
    /** The languages of the text layer; empty for none. */
    QString textLanguages;
    /** Why no image can get the text layer it was asked for; empty when it can. */
    QString textLayerMissing;
    /** The PDFs written so far in this run: none is written twice. */
    std::vector<FileIdentity> written;
};

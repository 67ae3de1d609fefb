#include "output/exportjob.h"

#include "document/document.h"
#include "output/encodedbanddrawer.h"
#include "output/pdfbandprinter.h"
#include "output/pdfexporter.h"
#include "output/textlayerwriter.h"

#include <QPainter>
#include <QThread>

#include <utility>

ExportJob::ExportJob(Document *document, QString path, QObject *parent)
    : QObject(parent)
    , document(document)
    , path(std::move(path))
    , jobSteps([this](int done, int total) { emit progressed(done, total); })
{
}

ExportJob::~ExportJob()
{
    if (!running)
        return;
    cancel();
    thread->wait();
    // Ended before finished() could be told: the document thaws here instead.
    document->setFrozen(false);
}

void ExportJob::prepare()
{
    // Everything the drawing reads is settled here, on the document's thread: the sheets in
    // their order, and the common scale of the four-up sheets, which drawing then only reads.
    sheets = std::make_unique<SheetPrinter>(document->sheetScene());
    sheetCount = document->sheetCount();
    title = document->title();
    pageSize = document->paper().pageSize();
    document->tallestColumn();
}

void ExportJob::start()
{
    prepare();
    document->setFrozen(true);
    running = true;
    thread.reset(QThread::create([this] { outcome = write(); }));
    connect(thread.get(), &QThread::finished, this, &ExportJob::end);
    thread->start();
}

ExportResult ExportJob::run()
{
    prepare();
    outcome = write();
    return outcome;
}

void ExportJob::wait()
{
    if (!running)
        return;
    thread->wait();
    end();
}

void ExportJob::cancel()
{
    jobSteps.cancel();
}

void ExportJob::end()
{
    // Told once, by whichever comes first: the thread's end or wait().
    if (!running)
        return;
    running = false;
    document->setFrozen(false);
    emit finished();
}

ExportResult ExportJob::write()
{
    // Without a sheet the printer would still write one blank page.
    if (sheetCount == 0)
        return ExportResult(ExportResult::Failure::NothingToWrite);
    PdfExporter exporter([this](QPainter &painter,
                                PdfBandPrinter &printer) { return drawSheets(painter, printer); },
                         title, pageSize);
    if (!textLanguages.isEmpty())
        exporter.setTextLayers(std::make_shared<TextLayerWriter>(
                TextRecognizer(textLanguages),
                [this](int done, int total) { return countRecognised(done, total); }));
    return exporter.write(path);
}

bool ExportJob::countRecognised(int done, int total)
{
    if (!recognitionCounted) {
        jobSteps.addSteps(total);
        recognitionCounted = true;
    }
    jobSteps.advance(done - recognised);
    recognised = done;
    return !jobSteps.isCancelled();
}

bool ExportJob::drawSheets(QPainter &painter, PdfBandPrinter &printer)
{
    jobSteps.addSteps(sheets->sheetsInRange(printer));
    sheets->print(
            painter, printer,
            [this](int, int) {
                jobSteps.advance();
                return !jobSteps.isCancelled();
            },
            EncodedBandDrawer(&printer));
    return !jobSteps.isCancelled();
}

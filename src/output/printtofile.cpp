#include "output/printtofile.h"

#include "output/interruptcleanup.h"
#include "output/outputtarget.h"
#include "output/pdfexporter.h"

#include <QPrinter>
#include <QTemporaryFile>

PrintToFile::PrintToFile(QPrinter &printer)
{
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return;
    const OutputTarget target(printer.outputFileName());
    refusal = target.check();
    if (!refusal)
        return;
    chosen = target.filePath();
    partial = std::make_unique<QTemporaryFile>(
            OutputTarget::hiddenTemplate(chosen, QStringLiteral(".part")));
    // Opening reserves a unique name; the printer then writes that file itself.
    if (!partial->open()) {
        refusal = ExportResult(ExportResult::Failure::CannotCreate, partial->errorString());
        return;
    }
    cleanup = std::make_unique<InterruptCleanup>(partial->fileName());
    partial->close();
    printer.setOutputFileName(partial->fileName());
}

// The partial file goes with its QTemporaryFile, before the cleanup lets go of its name.
PrintToFile::~PrintToFile()
{
    partial.reset();
    cleanup.reset();
}

ExportResult PrintToFile::commit()
{
    if (!partial || !refusal)
        return refusal;
    return PdfExporter::replaceFile(chosen, partial->fileName());
}

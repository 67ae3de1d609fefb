#include "pdfpagelabelreader.h"

#include <poppler-qt6.h>

#include <memory>

QStringList PdfPageLabelReader::labelsOf(const QString &fileName)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(fileName);
    QStringList labels;
    if (!document || document->isLocked())
        return labels;
    for (int i = 0; i < document->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page = document->page(i);
        labels << (page ? page->label() : QString());
    }
    return labels;
}

#include "output/pdfpagelabels.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

void PdfPageLabels::numberFromOne(QPDF &document)
{
    // One range from the first page: decimal numbers, which start at 1 unless told otherwise.
    QPDFObjectHandle decimal = QPDFObjectHandle::newDictionary();
    decimal.replaceKey("/S", QPDFObjectHandle::newName("/D"));
    QPDFObjectHandle ranges = QPDFObjectHandle::newArray();
    ranges.appendItem(QPDFObjectHandle::newInteger(0));
    ranges.appendItem(decimal);
    QPDFObjectHandle numberTree = QPDFObjectHandle::newDictionary();
    numberTree.replaceKey("/Nums", ranges);
    document.getRoot().replaceKey("/PageLabels", numberTree);
}

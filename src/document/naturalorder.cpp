#include "document/naturalorder.h"

#include <QCollator>
#include <QFileInfo>

#include <algorithm>

QStringList NaturalOrder::sorted(QStringList paths)
{
    // The C locale's collation, for an order that is the same on every machine.
    QCollator collator {QLocale::c()};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(paths.begin(), paths.end(), [&collator](const QString &a, const QString &b) {
        return collator.compare(QFileInfo(a).fileName(), QFileInfo(b).fileName()) < 0;
    });
    return paths;
}

#include "document/naturalorder.h"

#include <QCollator>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

QStringList NaturalOrder::sorted(QStringList paths)
{
    // The C locale's collation compares bytes, numbers and letter case included: English
    // stands in for it.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(paths.begin(), paths.end(), [&collator](const QString &a, const QString &b) {
        return collator.compare(QFileInfo(a).fileName(), QFileInfo(b).fileName()) < 0;
    });
    return paths;
}

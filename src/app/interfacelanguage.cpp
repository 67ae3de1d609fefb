#include "app/interfacelanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>

InterfaceLanguage::InterfaceLanguage(const QString &language)
{
    if (language == QLatin1String("en")) {
        // Without the file the interface stays Chinese; the language is still English.
        if (programTexts.load(QStringLiteral("norvane_en.qm"), QStringLiteral(":/i18n")))
            QCoreApplication::installTranslator(&programTexts);
        return;
    }
    // Qt's dialogs are English by themselves; without Qt's translations installed they stay so.
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                     QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
}

InterfaceLanguage::~InterfaceLanguage()
{
    QCoreApplication::removeTranslator(&qtTexts);
    QCoreApplication::removeTranslator(&programTexts);
}

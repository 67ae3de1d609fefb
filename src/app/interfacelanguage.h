#pragma once

#include <QTranslator>

class QString;

/**
 * The translations of the interface for the language of user.ini: the program's English
 * texts for "en", and Qt's own Chinese texts (file, print and colour dialogs) for every other
 * language, so that Qt's dialogs speak the program's language. Installed on the application
 * for as long as the object lives.
 */
class InterfaceLanguage
{
public:
    /** Installs the translations for \a language ("en" or "zh"). */
    explicit InterfaceLanguage(const QString &language);
    ~InterfaceLanguage();

    InterfaceLanguage(const InterfaceLanguage &) = delete;
    InterfaceLanguage &operator=(const InterfaceLanguage &) = delete;

private:
    QTranslator programTexts;
    QTranslator qtTexts;
};

#pragma once

#include "document/paper.h"

#include <QString>
#include <QStringList>

// The configuration file user.ini: every key lives in the group "config" and every value is a
// string. The file is opened anew for every access, so a hand edit takes effect at the next use
// without restarting.

/**
 * The path of the user.ini in use: the one beside the executable, or, for a program installed
 * where its user may not write, the one in the user's configuration folder.
 */
QString configFilePath();

/**
 * The user.ini for a program in \a programFolder: the one there when it exists or the folder
 * may be written to (a portable copy, a build from source), else the one in \a userFolder.
 */
QString configFilePathFor(const QString &programFolder, const QString &userFolder);

/** The user's own folder for user.ini: "Pagivo" in the per-user configuration folder. */
QString userConfigFolder();

/**
 * Reads "config/<key>" into \a value. \a value is cleared first; a missing key or file reads
 * as the empty string. Returns false only for an empty path or key.
 */
bool readConfigValue(const QString &path, const QString &key, QString &value);

/**
 * Writes "config/<key>" = \a value, keeping every other key of the file. Returns false only
 * for an empty path or key, in which case the file is not touched.
 */
bool writeConfigValue(const QString &path, const QString &key, const QString &value);

/**
 * Reads the list "config/<key>". A missing key or file reads as an empty list, and a plain
 * text value as a list of that one text.
 */
QStringList readConfigList(const QString &path, const QString &key);

/**
 * Writes "config/<key>" = \a values as a list, keeping every other key of the file. Returns
 * false only for an empty path or key, in which case the file is not touched.
 */
bool writeConfigList(const QString &path, const QString &key, const QStringList &values);

// How each stored text turns into the setting it stands for. A missing key arrives here as
// the empty string.

/** "en" exactly selects English; everything else is "zh". */
QString languageSetting(const QString &stored);

/** Automatic break snapping is on unless the text is "false" or "0" in any letter case. */
bool autoPageSetting(const QString &stored);

/** Smart page breaks are off unless the text is "true" or "1" in any letter case. */
bool smartBreaksSetting(const QString &stored);

/** The searchable text layer is off unless the text is "true" or "1" in any letter case. */
bool ocrSetting(const QString &stored);
/** The text layer's languages: "chi_sim+eng" when empty, else the text as it stands. */
QString ocrLanguagesSetting(const QString &stored);
/**
 * Joined images keep their repeated parts once unless the text is "false" or "0" in any
 * letter case.
 */
bool joinOverlapSetting(const QString &stored);

/**
 * Sheet margin in percent: 10 when empty, 0 when the text is not a decimal int, and kept
 * within 0 to 30, the range of the margin commands.
 */
int marginPercentSetting(const QString &stored);

/** The sheet margin in percent that marginsc of the user.ini in use gives now. */
int storedMarginPercent();

/**
 * The paper the system names as its default, as Debian's paper tools read it: the
 * environment variable PAPERSIZE, else the first word of \a papersizeFile outside its "#"
 * comments. Empty where neither names one.
 */
QString systemPaperName(const QString &papersizeFile = QStringLiteral("/etc/papersize"));

/**
 * The paper that the stored papersize text gives: the paper it names in any letter case, A4
 * for any other text, and the system's paper \a systemName (A4 where that names none the
 * program offers) when nothing is stored.
 */
Paper paperSetting(const QString &stored, const QString &systemName);

/** The paper that papersize of the user.ini in use gives now, or the system's default. */
Paper storedPaper(const QString &papersizeFile = QStringLiteral("/etc/papersize"));

/** The release host without a trailing "/": the built-in default when empty. */
QString releaseHostSetting(const QString &stored);

/** Address of the release manifest for \a language ("zh" or "en") on \a host. */
QString manifestUrl(const QString &host, const QString &language);

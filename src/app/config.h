#pragma once

#include <QString>

// The configuration file user.ini beside the executable: every key lives in the group
// "config" and every value is a string. The file is opened anew for every access, so a hand
// edit takes effect at the next use without restarting.

/** The path of user.ini in the executable's folder. */
QString configFilePath();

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

// How each stored text turns into the setting it stands for. A missing key arrives here as
// the empty string.

/** "en" exactly selects English; everything else is "zh". */
QString languageSetting(const QString &stored);

/** Automatic break snapping is on unless the text is "false" or "0" in any letter case. */
bool autoPageSetting(const QString &stored);

/** Smart page breaks are off unless the text is "true" or "1" in any letter case. */
bool smartBreaksSetting(const QString &stored);

/**
 * Sheet margin in percent: 10 when empty, 0 when the text is not a decimal int, and kept
 * within 0 to 30, the range of the margin commands.
 */
int marginPercentSetting(const QString &stored);

/** The release host without a trailing "/": the built-in default when empty. */
QString releaseHostSetting(const QString &stored);

/** Address of the release manifest for \a language ("zh" or "en") on \a host. */
QString manifestUrl(const QString &host, const QString &language);

#pragma once

#include <QString>

/**
 * The application a fuzz target runs in, made once for the whole run: Qt's offscreen platform,
 * the program's identity, Qt's test mode for settings (nothing touches the user's own), and
 * Qt's warnings silenced, since a damaged input makes the decoders warn on nearly every run
 * and printing them would only slow the fuzzer down.
 */
class FuzzApplication
{
public:
    /** Makes the application on the first call; later calls do nothing. */
    static void ensure(const char *programName);

    /** A folder of this run's own for the files a target writes. */
    static QString workFolder();
};

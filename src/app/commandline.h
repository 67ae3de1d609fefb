#pragma once

#include "app/exportoptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

/**
 * The program's command line: "pagivo [FILE]" opens FILE in the window, "pagivo -o PATH
 * [options] FILE..." writes PDFs without one. Help and errors are in English, as
 * command-line tools are.
 */
class CommandLine
{
public:
    /** Exit status of a command line that cannot be carried out as written. */
    static constexpr int usageErrorStatus = 2;

    CommandLine();

    /**
     * Whether the raw arguments set an option of ours (an export, help, version) and name no
     * platform. None of them shows a window, so they must also work where there is no
     * display; read before the application object exists, which is when the platform is
     * chosen.
     */
    static bool wantsOffscreenPlatform(int argc, char **argv);
    /**
     * Whether the window would have no display to appear on, where Qt would abort the
     * program: an X11 or Wayland system, no platform named (QT_QPA_PLATFORM, -platform) and
     * neither DISPLAY nor WAYLAND_DISPLAY set. Read before the application object exists.
     */
    static bool lacksDisplay(int argc, char **argv);

    /**
     * Parses \a arguments (the application's, with Qt's own options taken out). Returns
     * true when the program goes on, with a window or with an export; false when it is
     * done: help or version printed, or a usage error reported on standard error.
     */
    bool process(const QStringList &arguments);
    /** The exit status after process() returned false. */
    int exitStatus() const { return status; }

    bool exports() const { return exporting; }
    const ExportOptions &exportOptions() const { return options; }
    /** The absolute path of the file to open in the window; empty for none. */
    QString fileToOpen() const { return file; }

private:
    bool setsOwnOption() const;
    bool refuseExportOnlyOptions();
    bool takeExportOptions();
    bool takeMargin();
    bool takeOutput();
    bool refuse(const QString &message);

    QCommandLineParser parser;
    const QCommandLineOption outputOption;
    const QCommandLineOption fourUpOption;
    const QCommandLineOption pageNumbersOption;
    const QCommandLineOption marginOption;
    const QCommandLineOption trimOption;
    const QCommandLineOption noSnapOption;
    const QCommandLineOption smartBreaksOption;
    const QCommandLineOption quietOption;
    const QCommandLineOption helpOption;
    const QCommandLineOption versionOption;

    ExportOptions options;
    QString file;
    bool exporting = false;
    int status = 0;
};

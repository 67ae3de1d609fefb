#pragma once

#include "app/exportoptions.h"
#include "app/rawarguments.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

/**
 * The program's command line: "pagivo [FILE]" opens FILE in the window, "pagivo -o PATH
 * [options] FILE..." writes PDFs without one. It is read before the application object
 * exists, so that a usage error is one whether or not there is a display, and so that the
 * application object gets only Qt's own options (-platform, -style, ...) while every other
 * argument stays ours. Help and errors are in English, as command-line tools are.
 */
class CommandLine
{
public:
    /** Exit status of a command line that cannot be carried out as written. */
    static constexpr int usageErrorStatus = 2;

    CommandLine();

    /**
     * Reads the process's arguments. Returns true when the program goes on, with a window or
     * with an export; false when it is done: help or version printed, or a usage error
     * reported on standard error. Call once.
     */
    bool process(int argc, char **argv);
    /** The exit status after process() returned false. */
    int exitStatus() const { return status; }

    bool exports() const { return exporting; }
    const ExportOptions &exportOptions() const { return options; }
    /**
     * The absolute path of the file to open in the window; empty for none. For a name that Qt
     * cannot spell, a path to the same file (see RawArguments) whose folder means nothing.
     */
    QString fileToOpen() const { return file; }
    /** The absolute paths of every file to open in the window as one document, as given. */
    const QStringList &filesToOpen() const { return files; }
    /** Whether fileToOpen() is the file's own name, whose folder the open command remembers. */
    bool fileToOpenHasItsName() const { return fileHasItsName; }

    /** Whether Qt is told which platform to use (-platform NAME). */
    bool namesPlatform() const;
    /**
     * Whether the window would have no display to appear on, where Qt would abort the
     * program: an X11 or Wayland system, no platform named (QT_QPA_PLATFORM, -platform) and
     * neither DISPLAY nor WAYLAND_DISPLAY set.
     */
    bool lacksDisplay() const;

    /**
     * The argument count and vector for the application object: the program's name and Qt's
     * own options, each as "-name" followed by its value. Valid while this object lives.
     */
    int &applicationArgc() { return qtArgc; }
    char **applicationArgv() { return qtArgv.data(); }

private:
    void takeQtOptions(const QString &program);
    bool refuseExportOnlyOptions();
    bool takeExportOptions();
    bool takeMargin();
    bool takePaper();
    bool takeOutput();
    QString unknownOptionHint(const QStringList &arguments) const;
    QString shown(const QString &argument) const;
    QString helpText() const;
    bool refuse(const QString &message);

    QCommandLineParser parser;
    const QCommandLineOption outputOption;
    const QCommandLineOption fourUpOption;
    const QCommandLineOption pageNumbersOption;
    const QCommandLineOption marginOption;
    const QCommandLineOption paperOption;
    const QCommandLineOption trimOption;
    const QCommandLineOption noSnapOption;
    const QCommandLineOption smartBreaksOption;
    const QCommandLineOption ocrOption;
    const QCommandLineOption ocrLanguageOption;
    const QCommandLineOption quietOption;
    const QCommandLineOption joinOption;
    const QCommandLineOption keepOverlapsOption;
    const QCommandLineOption helpOption;
    const QCommandLineOption versionOption;
    const QList<QCommandLineOption> qtOptions;

    std::unique_ptr<RawArguments> raw;
    std::vector<QByteArray> qtArguments;
    std::vector<char *> qtArgv;
    int qtArgc = 0;

    ExportOptions options;
    QString file;
    QStringList files;
    bool fileHasItsName = true;
    bool exporting = false;
    int status = 0;
};

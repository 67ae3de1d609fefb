#include "app/commandline.h"

#include "app/buildconfig.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

const QString programName = QStringLiteral("pagivo");

QStringList rawArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// Whether Qt is told on the command line which platform to use.
bool namesPlatform(const QStringList &arguments)
{
    return arguments.contains(QLatin1String("-platform"))
            || arguments.contains(QLatin1String("--platform"));
}

const QString description = QStringLiteral(
        "Cuts a tall image into pages and lays them out on A4 sheets.\n"
        "\n"
        "  pagivo [FILE]                     open FILE in the window\n"
        "  pagivo -o PATH [OPTIONS] FILE...  write PDFs and exit, no window shown\n"
        "\n"
        "Without options the PDFs look as the window would make them, with the margin and\n"
        "break snapping of user.ini. Exit status: 0 when every PDF was written, 1 when an\n"
        "image was refused or an export failed, 2 for a usage error.");

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

CommandLine::CommandLine()
    : outputOption({QStringLiteral("o"), QStringLiteral("output")},
                   QStringLiteral("Write PDFs instead of opening the window. With one FILE, the "
                                  "PDF to write or an existing folder (long.png gives "
                                  "PATH/long.pdf); with several FILEs, an existing folder."),
                   QStringLiteral("PATH"))
    , fourUpOption(QStringLiteral("four-up"),
                   QStringLiteral("Four pages per sheet, in two columns of two."))
    , pageNumbersOption(QStringLiteral("page-numbers"),
                        QStringLiteral("Print the sheet number on every sheet."))
    , marginOption(QStringLiteral("margin"),
                   QStringLiteral("Sheet margin in percent, 0 to 30 in steps of 5 (default: "
                                  "marginsc of user.ini, else 10)."),
                   QStringLiteral("PERCENT"))
    , trimOption(QStringLiteral("trim"), QStringLiteral("Cut blank borders off each image first."))
    , noSnapOption(QStringLiteral("no-snap"),
                   QStringLiteral("Keep every break at its nominal row instead of moving it onto "
                                  "a light row."))
    , smartBreaksOption(QStringLiteral("smart-breaks"),
                        QStringLiteral("Move breaks onto gaps of any colour (dark backgrounds, "
                                       "coloured bubbles), not only onto light rows (default: "
                                       "smartbreaks of user.ini)."))
    , quietOption({QStringLiteral("q"), QStringLiteral("quiet")},
                  QStringLiteral("Report only the images that fail, not every PDF written."))
    , helpOption({QStringLiteral("h"), QStringLiteral("help")},
                 QStringLiteral("Show this help and exit."))
    , versionOption({QStringLiteral("v"), QStringLiteral("version")},
                    QStringLiteral("Show the version and exit."))
{
    // Single-dash words stay whole, as Qt's own options (-platform, -style) are written.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(description);
    parser.addOptions({outputOption, fourUpOption, pageNumbersOption, marginOption, trimOption,
                       noSnapOption, smartBreaksOption, quietOption, helpOption, versionOption});
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The image to open, or with -o the images to "
                                                "convert."),
                                 QStringLiteral("[FILE...]"));
}

bool CommandLine::wantsOffscreenPlatform(int argc, char **argv)
{
    const QStringList arguments = rawArguments(argc, argv);
    if (namesPlatform(arguments))
        return false;
    // Qt's own options are still in the list and count as unknown here, their values as
    // files; the options of ours are found all the same, and none of them needs a window.
    CommandLine commandLine;
    commandLine.parser.parse(arguments);
    return commandLine.setsOwnOption();
}

bool CommandLine::lacksDisplay(int argc, char **argv)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return !namesPlatform(rawArguments(argc, argv))
            && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
            && qEnvironmentVariableIsEmpty("DISPLAY")
            && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return false;
#endif
}

bool CommandLine::setsOwnOption() const
{
    for (const QCommandLineOption *option :
         {&outputOption, &fourUpOption, &pageNumbersOption, &marginOption, &trimOption,
          &noSnapOption, &smartBreaksOption, &quietOption, &helpOption, &versionOption}) {
        if (parser.isSet(*option))
            return true;
    }
    return false;
}

bool CommandLine::process(const QStringList &arguments)
{
    status = 0;
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    if (parser.isSet(helpOption)) {
        print(stdout, parser.helpText());
        return false;
    }
    if (parser.isSet(versionOption)) {
        print(stdout, QStringLiteral("%1 %2\n").arg(programName, QLatin1String(appVersion)));
        return false;
    }
    exporting = parser.isSet(outputOption);
    if (exporting)
        return takeExportOptions();

    if (!refuseExportOnlyOptions())
        return false;
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return refuse(QStringLiteral("the window opens one image; to convert several, "
                                     "give -o FOLDER"));
    if (!files.isEmpty())
        file = QFileInfo(files.first()).absoluteFilePath();
    return true;
}

bool CommandLine::refuseExportOnlyOptions()
{
    for (const QCommandLineOption *option :
         {&fourUpOption, &pageNumbersOption, &marginOption, &trimOption, &noSnapOption,
          &smartBreaksOption, &quietOption}) {
        if (parser.isSet(*option))
            return refuse(QStringLiteral("--%1 applies only with -o, --output")
                                  .arg(option->names().constLast()));
    }
    return true;
}

bool CommandLine::takeExportOptions()
{
    options.inputs = parser.positionalArguments();
    if (options.inputs.isEmpty())
        return refuse(QStringLiteral("-o, --output needs at least one image FILE"));
    options.fourUp = parser.isSet(fourUpOption);
    options.pageNumbers = parser.isSet(pageNumbersOption);
    options.trim = parser.isSet(trimOption);
    options.noSnap = parser.isSet(noSnapOption);
    options.smartBreaks = parser.isSet(smartBreaksOption);
    // The smart rule is a way of snapping: without snapping it would silently do nothing.
    if (options.noSnap && options.smartBreaks)
        return refuse(QStringLiteral("--no-snap and --smart-breaks exclude each other"));
    options.quiet = parser.isSet(quietOption);
    return takeMargin() && takeOutput();
}

bool CommandLine::takeMargin()
{
    if (!parser.isSet(marginOption))
        return true;
    const QStringList values = parser.values(marginOption);
    bool isNumber = false;
    const int percent = values.constLast().toInt(&isNumber, 10);
    // The window's margin commands move in steps of 5 between 0 and 30; other values
    // would give sheets the window can never show.
    if (values.size() > 1 || !isNumber || percent < 0 || percent > 30 || percent % 5 != 0)
        return refuse(QStringLiteral("--margin takes 0 to 30 in steps of 5, not '%1'")
                              .arg(values.join(QLatin1String("', '"))));
    options.marginPercent = percent;
    return true;
}

bool CommandLine::takeOutput()
{
    const QStringList values = parser.values(outputOption);
    if (values.size() > 1)
        return refuse(QStringLiteral("-o, --output given more than once"));
    const QString path = values.constFirst();
    if (path.isEmpty())
        return refuse(QStringLiteral("-o, --output needs a PATH"));
    options.output = path;
    const QFileInfo target(path);
    if (target.isDir()) {
        options.outputIsFolder = true;
        return true;
    }
    if (options.inputs.size() > 1) {
        return refuse(target.exists()
                              ? QStringLiteral("with several FILEs, -o needs a folder; %1 is a "
                                               "file")
                                        .arg(shown(path))
                              : QStringLiteral("output folder %1 does not exist").arg(shown(path)));
    }
    const QString normalised = QDir::fromNativeSeparators(path);
    if (normalised.endsWith(QLatin1Char('/')))
        return refuse(QStringLiteral("output folder %1 does not exist").arg(shown(path)));
    if (!QFileInfo(target.absolutePath()).isDir())
        return refuse(QStringLiteral("output folder %1 does not exist").arg(shown(target.path())));
    return true;
}

bool CommandLine::refuse(const QString &message)
{
    print(stderr,
          QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n")
                  .arg(programName, message));
    status = usageErrorStatus;
    return false;
}

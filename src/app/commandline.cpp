/*
 * Reads the program's arguments, decides between opening the window and exporting, and rejects
 * combinations that make no sense before any image is touched. process() parses first, then sets
 * aside the arguments meant for Qt, answers help and version, and finally collects either the
 * files to open or the export options. A false result means the program should end with the status
 * held here: 0 after help or version, the usage error after a refusal. Checks stop at the first
 * problem, so the user sees one message at a time. Names that are not valid UTF-8 are looked up in
 * the raw arguments whenever they are shown or passed on.
 */
#include "app/commandline.h"

#include "app/buildconfig.h"
#include "app/shownname.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

const QString programName = QStringLiteral("pagivo");
const QString platformOptionName = QStringLiteral("platform");
const QString endOfOptions = QStringLiteral("--");

// The options that QGuiApplication, QApplication and the X11 platform read for themselves.
// They are known here so that their values are not taken for images and a missing value is
// a usage error, not Qt's abort; they are handed on to the application object as they are.
QList<QCommandLineOption> qtOwnOptions()
{
    // The value name is more than help text: takeQtOptions() tells options with a value from plain
    // switches by whether it is empty. An option put into the wrong group would swallow the next
    // argument or leave its value among the images.
    QList<QCommandLineOption> qtOptions;
    for (const char *name : {"platform", "platformpluginpath", "platformtheme", "plugin",
                             "qwindowgeometry", "geometry", "qwindowtitle", "title", "qwindowicon",
                             "icon", "session", "style", "stylesheet", "display", "name", "visual"})
        qtOptions.append(
                QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("VALUE")));
    for (const char *name : {"reverse", "nograb", "dograb", "widgetcount"})
        qtOptions.append(QCommandLineOption(QString::fromLatin1(name), QString()));
    // They are accepted but kept out of the help, which lists the program's own options.
    for (QCommandLineOption &option : qtOptions)
        option.setFlags(QCommandLineOption::HiddenFromHelp);
    return qtOptions;
}

// The option name that QCommandLineParser reads in \a argument ("-x.png" and "--x.png=1"
// both name "x.png").
QString optionNameIn(QString argument)
{
    // The caller passes only arguments that start with a dash. A double dash loses two characters
    // and a single one loses one, and everything from the first equals sign on is dropped as a
    // value.
    argument.remove(0, argument.startsWith(endOfOptions) ? 2 : 1);
    return argument.section(QLatin1Char('='), 0, 0);
}

const QString description = QStringLiteral(
        "Cuts a tall image into pages and lays them out on A4 sheets (or Letter, Legal,\n"
        "A3, A5).\n"
        "\n"
        "  pagivo [FILE...]                  open FILE in the window; several as one\n"
        "  pagivo -o PATH [OPTIONS] FILE...  write PDFs and exit, no window shown\n"
        "\n"
        "Without options the PDFs look as the window would make them, with the margin and\n"
        "break snapping of user.ini. Exit status: 0 when every PDF was written, 1 when an\n"
        "image was refused or an export failed, 2 for a usage error.");

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

// Each option is a member so that the later steps can ask the parser about the same object and
// take its name for messages. Help and version are ordinary options here, because process() prints
// them itself and returns instead of letting the parser end the program.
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
    , paperOption(QStringLiteral("paper"),
                  QStringLiteral("Paper of the sheets: a4, letter, legal, a3 or a5 (default: "
                                 "papersize of user.ini, else the system's paper, else a4)."),
                  QStringLiteral("NAME"))
    , trimOption(QStringLiteral("trim"), QStringLiteral("Cut blank borders off each image first."))
    , noSnapOption(QStringLiteral("no-snap"),
                   QStringLiteral("Keep every break at its nominal row instead of moving it onto "
                                  "a light row."))
    , smartBreaksOption(QStringLiteral("smart-breaks"),
                        QStringLiteral("Move breaks onto gaps of any colour (dark backgrounds, "
                                       "coloured bubbles), not only onto light rows (default: "
                                       "smartbreaks of user.ini)."))
    , ocrOption(QStringLiteral("ocr"),
                QStringLiteral("Add a searchable, selectable text layer to the PDF (default: ocr "
                               "of user.ini)."))
    , ocrLanguageOption(QStringLiteral("ocr-lang"),
                        QStringLiteral("The languages of the text layer, joined by + (default: "
                                       "ocrlang of user.ini, else chi_sim+eng)."),
                        QStringLiteral("LANGS"))
    , quietOption({QStringLiteral("q"), QStringLiteral("quiet")},
                  QStringLiteral("Report only the images that fail, not every PDF written."))
    , joinOption(QStringLiteral("join"),
                 QStringLiteral("Join all FILEs, in the order given, into one document and "
                                "one PDF (-o names the PDF, or a folder for FIRST.pdf); the "
                                "parts repeated between screenshots are kept once."))
    , keepOverlapsOption(QStringLiteral("keep-overlaps"),
                         QStringLiteral("With --join, stack the images whole (default: "
                                        "joinoverlap of user.ini)."))
    , helpOption({QStringLiteral("h"), QStringLiteral("help")},
                 QStringLiteral("Show this help and exit."))
    , versionOption({QStringLiteral("v"), QStringLiteral("version")},
                    QStringLiteral("Show the version and exit."))
    , qtOptions(qtOwnOptions())
{
    // Single-dash words stay whole, as Qt's own options (-platform, -style) are written.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(description);
    // The help lists the options in this order. A new option that works only with an export also
    // belongs in the list of refuseExportOnlyOptions(), or the window mode would silently ignore
    // it.
    parser.addOptions({outputOption, fourUpOption, pageNumbersOption, marginOption, paperOption,
                       trimOption, noSnapOption, smartBreaksOption, ocrOption, ocrLanguageOption,
                       quietOption, joinOption, keepOverlapsOption, helpOption, versionOption});
    parser.addOptions(qtOptions);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The image to open (several as one document), or "
                                                "with -o the images to convert."),
                                 QStringLiteral("[FILE...]"));
}

// Meant for one call per object: the Qt arguments and the files are appended to their lists, so a
// second call would add to those of the first.
bool CommandLine::process(int argc, char **argv)
{
    raw = std::make_unique<RawArguments>(argc, argv);
    QStringList arguments = raw->list();
    // A process can be started with an empty argument list. The parser takes the first entry for
    // the program name, and constFirst() below needs one to exist.
    if (arguments.isEmpty())
        arguments.append(programName);
    status = 0;
    // Parsing fails on an unknown option or a missing value. The hint is empty unless one of the
    // unknown options turns out to be an existing file.
    if (!parser.parse(arguments))
        return refuse(parser.errorText() + unknownOptionHint(arguments));
    takeQtOptions(arguments.constFirst());
    // Help and version come before the checks on the other options, so they still answer when the
    // rest of the line would be refused. If both are given, help wins.
    if (parser.isSet(helpOption)) {
        print(stdout, helpText());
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
    const QStringList given = parser.positionalArguments();
    // Names are made absolute against the current working directory, so they keep pointing to the
    // same files if it changes later.
    for (const QString &name : given)
        files.append(QFileInfo(name).absoluteFilePath());
    if (!given.isEmpty()) {
        file = files.first();
        // False when the first file's name is not valid UTF-8, in which case its text is only a
        // substitute for the bytes that were given.
        fileHasItsName = !raw->unspelledNames().contains(given.first());
    }
    return true;
}

bool CommandLine::namesPlatform() const
{
    return parser.isSet(platformOptionName);
}

bool CommandLine::lacksDisplay() const
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // True only when no platform was chosen by option or environment and neither X11 nor Wayland
    // is announced. A variable that is set but empty counts as unset. macOS is left out because
    // its windows need neither variable.
    return !namesPlatform() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
            && qEnvironmentVariableIsEmpty("DISPLAY")
            && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return false;
#endif
}

// Rebuilds an argument list that holds the program name and Qt's options, without images or the
// program's own options. With "-style fusion long.png" it becomes the program name, "-style" and
// "fusion". The options come out in the order of qtOptions, not in the order typed.
void CommandLine::takeQtOptions(const QString &program)
{
    qtArguments.push_back(QFile::encodeName(program));
    for (const QCommandLineOption &option : qtOptions) {
        const QByteArray name = '-' + option.names().constFirst().toLatin1();
        if (option.valueName().isEmpty()) {
            if (parser.isSet(option))
                qtArguments.push_back(name);
            continue;
        }
        // Every value of a repeated option is handed on in turn, which leaves it to Qt to decide
        // which one counts.
        for (const QString &value : parser.values(option)) {
            qtArguments.push_back(name);
            qtArguments.push_back(QFile::encodeName(value));
        }
    }
    // The pointers lead into the buffers owned by qtArguments, so they are taken only once that
    // list is complete, and it must not be changed while qtArgv is in use.
    for (QByteArray &argument : qtArguments)
        qtArgv.push_back(argument.data());
    // The count is taken from the arguments, so the closing null pointer, which argv
    // conventionally ends with, is not included.
    qtArgc = int(qtArguments.size());
    qtArgv.push_back(nullptr);
}

bool CommandLine::refuseExportOnlyOptions()
{
    for (const QCommandLineOption *option :
         {&fourUpOption, &pageNumbersOption, &marginOption, &paperOption, &trimOption,
          &noSnapOption, &smartBreaksOption, &ocrOption, &ocrLanguageOption, &quietOption,
          &joinOption, &keepOverlapsOption}) {
        // The last name is the long one: quiet is declared as "q" and "quiet", so the message says
        // --quiet even when -q was typed.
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
    // Only inputs whose text differs from the bytes given get an entry; the exporter treats an
    // input without one as its own name.
    for (const QString &input : std::as_const(options.inputs)) {
        if (raw->unspelledNames().contains(input))
            options.inputNames.insert(input, raw->unspelledNames().value(input));
    }
    options.fourUp = parser.isSet(fourUpOption);
    options.pageNumbers = parser.isSet(pageNumbersOption);
    options.trim = parser.isSet(trimOption);
    options.noSnap = parser.isSet(noSnapOption);
    options.smartBreaks = parser.isSet(smartBreaksOption);
    // The smart rule is a way of snapping: without snapping it would silently do nothing.
    if (options.noSnap && options.smartBreaks)
        return refuse(QStringLiteral("--no-snap and --smart-breaks exclude each other"));
    options.ocr = parser.isSet(ocrOption);
    // If given more than once, the last value counts, whereas margin and paper refuse repeats.
    // Languages alone do not ask for a text layer: the exporter looks at them only when ocr is on
    // by option or by stored setting.
    if (parser.isSet(ocrLanguageOption))
        options.ocrLanguages = parser.values(ocrLanguageOption).constLast();
    options.quiet = parser.isSet(quietOption);
    options.join = parser.isSet(joinOption);
    options.keepOverlaps = parser.isSet(keepOverlapsOption);
    if (options.keepOverlaps && !options.join)
        return refuse(QStringLiteral("--keep-overlaps applies only with --join"));
    // The chain stops at the first refusal, so no second message is printed.
    return takeMargin() && takePaper() && takeOutput();
}

bool CommandLine::takeMargin()
{
    // Leaving the margin unset is what tells the exporter to use the stored one; a default filled
    // in here would override it.
    if (!parser.isSet(marginOption))
        return true;
    // Every value is kept so that a repeat can be refused and quoted in full: 5 and then 10 is
    // reported as '5', '10'.
    const QStringList values = parser.values(marginOption);
    bool isNumber = false;
    // toInt() returns 0 for text such as "abc", and 0 is a valid margin, so isNumber has to be
    // tested as well as the range. A value of 12 is a number in range but leaves 2 when divided by
    // 5, and is refused.
    const int percent = values.constLast().toInt(&isNumber, 10);
    // The window's margin commands move in steps of 5 between 0 and 30; other values
    // would give sheets the window can never show.
    if (values.size() > 1 || !isNumber || percent < 0 || percent > 30 || percent % 5 != 0)
        return refuse(QStringLiteral("--margin takes 0 to 30 in steps of 5, not '%1'")
                              .arg(values.join(QLatin1String("', '"))));
    options.marginPercent = percent;
    return true;
}

bool CommandLine::takePaper()
{
    // As with the margin, an unset paper leaves the choice to the exporter, which then takes the
    // stored one.
    if (!parser.isSet(paperOption))
        return true;
    const QStringList values = parser.values(paperOption);
    const std::optional<Paper> paper = Paper::fromName(values.constLast());
    // Unlike a hand-edited user.ini, a name typed for this run is worth a word when wrong.
    if (values.size() > 1 || !paper)
        return refuse(QStringLiteral("--paper takes a4, letter, legal, a3 or a5, not '%1'")
                              .arg(values.join(QLatin1String("', '"))));
    options.paper = paper;
    return true;
}

bool CommandLine::takeOutput()
{
    const QStringList values = parser.values(outputOption);
    if (values.size() > 1)
        return refuse(QStringLiteral("-o, --output given more than once"));
    // This function is reached only when the output option is set, so there is at least one value.
    const QString path = values.constFirst();
    if (path.isEmpty())
        return refuse(QStringLiteral("-o, --output needs a PATH"));
    // Written under its nearest spelling, the PDF would land beside the name asked for.
    if (raw->unspelledNames().contains(path))
        return refuse(
                QStringLiteral("cannot write %1: the name is not valid UTF-8").arg(shown(path)));
    options.output = path;
    const QFileInfo target(path);
    // An existing folder suits one input, several or a join, so it is accepted before the checks
    // that concern a single PDF.
    if (target.isDir()) {
        options.outputIsFolder = true;
        return true;
    }
    // The path is known not to be a folder here. If it exists it must be something else, so the
    // message can tell a file in the way from a folder that is missing. A join passes, since it
    // writes one PDF.
    if (options.inputs.size() > 1 && !options.join) {
        return refuse(target.exists()
                              ? QStringLiteral("with several FILEs, -o needs a folder; %1 is a "
                                               "file")
                                        .arg(shown(path))
                              : QStringLiteral("output folder %1 does not exist").arg(shown(path)));
    }
    // A closing slash asks for a folder, and an existing one was accepted above. cleanPath() drops
    // the slash, so that for "long.pdf/" the lookup finds the file long.pdf and the message can
    // say what it is.
    const QString normalised = QDir::fromNativeSeparators(path);
    if (normalised.endsWith(QLatin1Char('/'))) {
        return refuse(QFileInfo::exists(QDir::cleanPath(normalised))
                              ? QStringLiteral("%1 is a file, not a folder").arg(shown(path))
                              : QStringLiteral("output folder %1 does not exist").arg(shown(path)));
    }
    // The PDF itself need not exist, but its folder must. The test uses the absolute path, so a
    // bare "out.pdf" is checked against the working directory, while the message shows the folder
    // as it was typed.
    if (!QFileInfo(target.absolutePath()).isDir())
        return refuse(QStringLiteral("output folder %1 does not exist").arg(shown(target.path())));
    return true;
}

QString CommandLine::unknownOptionHint(const QStringList &arguments) const
{
    // An image whose name starts with "-" reads as an option: say how to name it.
    const QStringList unknown = parser.unknownOptionNames();
    // The first entry is skipped because it is the program name.
    for (const QString &argument : arguments.mid(1)) {
        // Whatever follows the double dash was already read as a file, so it cannot be the cause
        // of an unknown option.
        if (argument == endOfOptions)
            break;
        // All three conditions are needed for useful advice. "-x.png" starts with a dash, the
        // parser reported "x.png" as unknown, and a file of that name exists, so the hint suggests
        // "./-x.png". A mistyped option with no such file gets only the parser's error.
        if (argument.startsWith(QLatin1Char('-')) && unknown.contains(optionNameIn(argument))
            && QFileInfo::exists(argument))
            return QStringLiteral("\n%1: to open the file %2, put -- before it or write %3")
                    .arg(programName, shown(argument), shown(QStringLiteral("./") + argument));
    }
    return QString();
}

QString CommandLine::shown(const QString &argument) const
{
    // For a name that is not valid UTF-8 the original bytes are shown, so the message names what
    // was really typed.
    const auto name = raw->unspelledNames().constFind(argument);
    return name != raw->unspelledNames().cend() ? shownName(*name) : shownName(argument);
}

QString CommandLine::helpText() const
{
    // Without an application object the parser cannot name the program.
    QString text = parser.helpText();
    // Only the first line, the usage, is replaced; the description and the option list stay as the
    // parser wrote them.
    text.replace(0, text.indexOf(QLatin1Char('\n')),
                 QStringLiteral("Usage: %1 [options] [FILE...]").arg(programName));
    return text;
}

// Returns false every time, so that a check can print its message, set the exit status and give up
// in one return statement.
bool CommandLine::refuse(const QString &message)
{
    print(stderr,
          QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n")
                  .arg(programName, message));
    status = usageErrorStatus;
    return false;
}

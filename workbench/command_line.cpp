/*
 * Handles the start before any window exists. DisplayMissing tells whether Qt will have a display
 * to open, and AnswerCommandLine answers or refuses the arguments, giving an exit status when the
 * run ends there.
 */
#include "command_line.h"

#include "version.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace kestrava {

const char* const NoDisplayLine =
    "kestrava: Kestrava needs a graphical display, and neither DISPLAY nor WAYLAND_DISPLAY is set;"
    " \"xvfb-run -a kestrava\" runs it on a virtual one.\n";

bool DisplayMissing(int argc, char** argv)
{
    // Any of these being set means Qt has a platform or display to try, so the program's own
    // message is not needed.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    // Qt takes its platform option with one dash or two.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return false;
    return true;
}

std::optional<int> AnswerCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Kestrava, a workbench for the media files of the game Sundral. It takes no arguments:\n"
                       "its tools are in the main window's menus."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Print this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Print the program's version and exit."));
    parser.addOption(help);
    parser.addOption(version);

    QString problem;
    // A parse error and stray positional arguments are handled alike: one problem line, then the
    // usage.
    if (!parser.parse(arguments))
        problem = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        problem = QStringLiteral("Kestrava takes no arguments, not \"%1\".")
                      .arg(parser.positionalArguments().join(' '));
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "kestrava: %s\n\n%s", qPrintable(problem), qPrintable(parser.helpText()));
        // Status 2 for wrong usage, against 0 for help or version.
        return 2;
    }
    // Help is checked before version, so "-h -v" prints only the help.
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("kestrava %s\n", qPrintable(VersionNumber()));
        return 0;
    }
    return std::nullopt;
}

} // namespace kestrava

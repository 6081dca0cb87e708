#include "cli_common.h"

#include <QCoreApplication>

// Each command group declares its entry point here and lists it below.
namespace r52::cli {

static int RunVersion(const QStringList& args) {
    QCommandLineParser parser;
    int exitCode = ExitOk;
    if (!ParseCommandLine(parser, args, QStringLiteral("version"), exitCode))
        return exitCode;
    PrintOut(QStringLiteral("r52cli " R52_VERSION));
    return ExitOk;
}

static const Command kCommands[] = {
    {{"version"}, "Show the program version.", &RunVersion},
};

std::span<const Command> Commands() {
    return kCommands;
}

} // namespace r52::cli

#include "cli_common.h"

#include <QCoreApplication>

// Each command group declares its entry point here and lists it below.
namespace r52::cli {

int RunLangBuild(const QStringList& args);
int RunLangDump(const QStringList& args);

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
    {{"lang", "build"}, "Compile a language table into a language file.", &RunLangBuild},
    {{"lang", "dump"}, "Print a language file as a language table.", &RunLangDump},
};

std::span<const Command> Commands() {
    return kCommands;
}

} // namespace r52::cli

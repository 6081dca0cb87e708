/*
 * Collects every command's entry point in one table, kCommands, which Commands() hands out as a
 * span. Each row pairs the words that name a command, a one-line summary, and the function that
 * runs with the arguments after those words. The usage text lists the rows in table order.
 * Dispatch picks the row whose words match the start of the arguments longest, and IsGroup treats
 * the first word of any row of several words as a group with its own usage. The version command is
 * defined here too: it prints the version and the data folder, naming any expected file the folder
 * lacks.
 */
#include "cli_common.h"
#include "i18n/g_language.h"
#include "i18n/program_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Each command group declares its entry point here and lists it below.
namespace r52::cli {

int RunLangBuild(const QStringList& args);
int RunLangDump(const QStringList& args);
int RunInfo(const QStringList& args);
int RunRead(const QStringList& args);
int RunWrite(const QStringList& args);
int RunJournal(const QStringList& args);
int RunShow(const QStringList& args);
int RunDiff(const QStringList& args);
int RunSet(const QStringList& args);
int RunReport(const QStringList& args);
int RunCodesRead(const QStringList& args);
int RunCodesWrite(const QStringList& args);
int RunCodesShow(const QStringList& args);
int RunCodesCheck(const QStringList& args);
int RunDefaultsDecode(const QStringList& args);
int RunDefaultsEncode(const QStringList& args);
int RunFirmwareCheck(const QStringList& args);
int RunProvision(const QStringList& args);

// Where the language and defaults files are taken from, and which are missing:
// the first thing to look at when an installed copy shows keys instead of texts.
static QString DataFolderLine(const QString& dir) {
    QStringList missing;
    // Both names are relative to the data folder, so a folder that lacks the language file or the
    // defaults catalogue shows up in the version output rather than only as untranslated keys.
    for (const QString& name : {DefaultLanguageFileName, QStringLiteral("Settings/defaults.dfl")}) {
        if (!QFileInfo::exists(QDir(dir).filePath(name)))
            missing << name;
    }
    // With both files missing the line reads, for example, "Data folder: /opt/r52 (missing:
    // <language file>, Settings/defaults.dfl)". Native separators show backslashes on Windows.
    const QString line = QStringLiteral("Data folder: %1").arg(QDir::toNativeSeparators(dir));
    return missing.isEmpty() ? line
                             : line + QStringLiteral(" (missing: %1)").arg(missing.join(", "));
}

static int RunVersion(const QStringList& args) {
    QCommandLineParser parser;
    int exitCode = ExitOk;
    // When parsing does not succeed, the status it put in exitCode is returned unchanged and
    // nothing is printed here.
    if (!ParseCommandLine(parser, args, QStringLiteral("version"), exitCode))
        return exitCode;
    // Adjacent string literals join at compile time, so R52_VERSION has to expand to a string
    // literal.
    PrintOut(QStringLiteral("r52cli " R52_VERSION));
    PrintOut(DataFolderLine(ProgramDataDirectory()));
    return ExitOk;
}

// Row order is the order of the usage listing. A row whose words lengthen another's, such as
// "codes read" after a lone "codes", would still be found, because the longest match wins.
static const Command kCommands[] = {
    {{"version"}, "Show the program version.", &RunVersion},
    {{"lang", "build"}, "Compile a language table into a language file.", &RunLangBuild},
    {{"lang", "dump"}, "Print a language file as a language table.", &RunLangDump},
    {{"info"}, "Show the device's information and profile text.", &RunInfo},
    {{"read"}, "Read a device's settings into a configuration file.", &RunRead},
    {{"write"}, "Write a configuration file to a device under the code's rights.", &RunWrite},
    {{"journal"}, "List the journal of settings writes (all devices, or one).", &RunJournal},
    {{"show"}, "Show every field of a configuration file.", &RunShow},
    {{"diff"}, "Name the fields in which two configuration files differ.", &RunDiff},
    {{"provision"},
     "Write a template with each device's row of a sheet to many devices, verified.",
     &RunProvision},
    {{"set"}, "Change named fields of a configuration file, checked, into a new file.", &RunSet},
    {{"report"},
     "Make a report of a configuration file's or a device's settings (PDF or HTML).",
     &RunReport},
    {{"codes", "read"}, "Read the device's code table into a .uni file.", &RunCodesRead},
    {{"codes", "write"}, "Write a .uni file to the device's code table.", &RunCodesWrite},
    {{"codes", "show"}, "Show the entries of a .uni file.", &RunCodesShow},
    {{"codes", "check"},
     "Point out duplicate CIDs and other faults in a .uni file.",
     &RunCodesCheck},
    {{"defaults", "decode"}, "Print the catalogue text of a defaults file.", &RunDefaultsDecode},
    {{"defaults", "encode"}, "Encipher catalogue text into a defaults file.", &RunDefaultsEncode},
    {{"firmware", "check"},
     "Check a firmware file: product mark, variant, models.",
     &RunFirmwareCheck},
};

// The span refers to the static array, so it stays valid for the whole run.
std::span<const Command> Commands() {
    return kCommands;
}

} // namespace r52::cli

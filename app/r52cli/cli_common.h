#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <span>

namespace r52::cli {

// Exit status of every command.
enum ExitCode : int {
    ExitOk = 0,
    ExitDevice = 1, // the device refused, did not answer or is not suitable (diff: files differ;
                    // codes check: it found something)
    ExitUsage = 2,
    ExitFile = 3, // a bad or unreadable file (or output that could not be written)
    // write: the device took the first frame of the settings but not the
    // second (or the program was stopped between them): it holds a mix.
    ExitPartlyWritten = 4,
    // write: the device took the whole image, but the settings read back
    // differ from it (or could not be read back).
    ExitVerifyFailed = 5,
};

// The exit statuses as `--help` lists them.
[[nodiscard]] QString ExitStatusText();

// A command takes its own arguments (the command words already removed) and
// returns its exit status.
struct Command {
    QStringList words; // e.g. {"codes", "read"}
    QString summary;
    int (*run)(const QStringList& args);
};

std::span<const Command> Commands();

// Parses `args` for a command: adds --help, prints usage errors to stderr.
// Returns false when the command should exit now with `exitCode`.
[[nodiscard]] bool ParseCommandLine(QCommandLineParser& parser, const QStringList& args,
                                    const QString& commandName, int& exitCode);

// The parser's help with the usage line of the command being run
// ("Usage: r52cli codes read [options]"), not the program's path.
[[nodiscard]] QString HelpText(const QCommandLineParser& parser);

// The commands of a group (e.g. "codes"), as the program's usage lists them.
[[nodiscard]] QString GroupUsage(const QString& group);

// Adds "-o, --out <file>"; `what` describes the file ("Save to <file> (.cfg).").
void AddOutOption(QCommandLineParser& parser, const QString& what);
// The --out value, or empty after telling the user it is needed.
[[nodiscard]] QString RequiredOut(const QCommandLineParser& parser, const QString& commandName);

// Replaces `path` only once every byte is on disk; says so when it cannot.
[[nodiscard]] bool WriteOutput(const QString& path, const QByteArray& bytes);

// One line (a newline is added when missing); any thread.
void PrintOut(const QString& text);
void PrintErr(const QString& text);

// Flushes standard output. A failed write to it (a full disk, a closed pipe)
// is said on standard error and turns `status` 0 into ExitFile: output that
// went nowhere is no success.
[[nodiscard]] int FinishOutput(int status);

} // namespace r52::cli

/*
 * Shared plumbing for every command: parsing a command's own arguments with a built-in --help,
 * help and group usage texts under the command's name, atomic file output, and line-wise printing
 * to standard output and error under one lock. ParseCommandLine stores the command name that
 * HelpText later puts in the usage line, so HelpText only names the command after a parse.
 * PrintOut keeps the errno of the first failed flush, and FinishOutput, called as the command
 * ends, turns a lost standard output into ExitFile.
 */
#include "cli_common.h"

#include "settings/atomic_file.h"

#include <QCoreApplication>
#include <QMutex>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace r52::cli {

namespace {

// One command per run: the name its help text shows.
QString g_commandName;

// The first failed write to standard output (0: none so far).
int g_outputErrno = 0;

// Ports report from threads of their own: one line at a time.
QMutex& PrintLock() {
    static QMutex lock;
    return lock;
}

// Matches the command words joined by spaces, so {"codes", "read"} matches "codes read"; empty
// when no command has that name, which ParseCommandLine then shows as the description instead.
QString SummaryOf(const QString& commandName) {
    for (const Command& c : Commands())
        if (c.words.join(u' ') == commandName)
            return c.summary;
    return {};
}

} // namespace

QString ExitStatusText() {
    return QStringLiteral(
        "Exit status:\n"
        "  0  done\n"
        "  1  the device refused, did not answer or does not suit (diff: the files differ;\n"
        "     codes check and firmware check: something to point out)\n"
        "  2  wrong usage\n"
        "  3  a bad or unreadable file, or output that could not be written\n"
        "  4  write: the device took the first half of the settings but not the second;\n"
        "     it holds a mix until the backup named is written back\n"
        "  5  write: the device took the settings, but those read back differ (or could not\n"
        "     be read back); the settings that differ and the backup are named\n");
}

QString HelpText(const QCommandLineParser& parser) {
    QString text = parser.helpText();
    // Qt names the program by the path it was started with.
    const QString started = QStringLiteral("Usage: ") + QCoreApplication::arguments().value(0);
    const QString wanted = QStringLiteral("Usage: r52cli ") + g_commandName;
    if (text.startsWith(started))
        text.replace(0, started.size(), wanted);
    return text;
}

QString GroupUsage(const QString& group) {
    QString text = QStringLiteral("Usage: r52cli %1 <command> [options]\n\nCommands:\n").arg(group);
    // Only commands of two or more words whose first word is the group are listed; the width -24
    // left-aligns each name, padded to 24 characters.
    for (const Command& c : Commands())
        if (c.words.size() > 1 && c.words.first() == group)
            text += QStringLiteral("  %1  %2\n").arg(c.words.join(u' '), -24).arg(c.summary);
    text +=
        QStringLiteral("\nRun 'r52cli %1 <command> --help' for a command's options.\n").arg(group);
    return text;
}

bool ParseCommandLine(QCommandLineParser& parser, const QStringList& args,
                      const QString& commandName, int& exitCode) {
    g_commandName = commandName;
    const QString summary = SummaryOf(commandName);
    parser.setApplicationDescription(summary.isEmpty() ? commandName : summary);
    const QCommandLineOption help({"h", "help"}, "Show this help.");
    parser.addOption(help);
    QStringList full = args;
    // The parser takes the first element as the program's name, so this prepended element keeps
    // every user argument an option or positional argument.
    full.prepend(QStringLiteral("r52cli ") + commandName);
    if (!parser.parse(full)) {
        PrintErr(parser.errorText() + "\n" + HelpText(parser));
        exitCode = ExitUsage;
        return false;
    }
    // Help ends the command with success: false tells the caller to stop, not that it failed.
    if (parser.isSet(help)) {
        PrintOut(HelpText(parser) + QStringLiteral("\n") + ExitStatusText());
        exitCode = ExitOk;
        return false;
    }
    return true;
}

void AddOutOption(QCommandLineParser& parser, const QString& what) {
    parser.addOption({{"o", "out"}, what, QStringLiteral("file")});
}

QString RequiredOut(const QCommandLineParser& parser, const QString& commandName) {
    const QString out = parser.value(QStringLiteral("out"));
    // The caller must still check for an empty result; only the message is given here.
    if (out.isEmpty())
        PrintErr(commandName + QStringLiteral(" needs --out <file>."));
    return out;
}

bool WriteOutput(const QString& path, const QByteArray& bytes) {
    QString reason;
    if (WriteFileAtomically(path, bytes, &reason))
        return true;
    PrintErr(
        QStringLiteral("%1: cannot be written (%2); nothing was changed there.").arg(path, reason));
    return false;
}

void PrintOut(const QString& text) {
    // One lock for both streams keeps lines from port threads whole and in order.
    const QMutexLocker locker(&PrintLock());
    std::fputs(text.toLocal8Bit().constData(), stdout);
    if (!text.endsWith('\n'))
        std::fputc('\n', stdout);
    // Only the first failure's errno is kept; later failures do not overwrite it.
    if (std::fflush(stdout) != 0 && g_outputErrno == 0)
        g_outputErrno = errno;
}

void PrintErr(const QString& text) {
    const QMutexLocker locker(&PrintLock());
    std::fputs(text.toLocal8Bit().constData(), stderr);
    if (!text.endsWith('\n'))
        std::fputc('\n', stderr);
}

int FinishOutput(int status) {
    // ferror also catches failures of earlier writes that a flush now succeeding would hide.
    const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout);
    if (!failed)
        return status;
    // The stored errno is preferred because errno may since have been changed by other calls; with
    // neither set, EIO gives the message a reason.
    const int error = g_outputErrno != 0 ? g_outputErrno : errno;
    PrintErr(QStringLiteral("r52cli: the output could not be written (%1).")
                 .arg(QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO))));
    // A status that already reports a failure, e.g. ExitDevice, is kept rather than replaced.
    return status == ExitOk ? ExitFile : status;
}

} // namespace r52::cli

#include "cli_common.h"

#include "settings/atomic_file.h"

#include <QCoreApplication>
#include <cstdio>

namespace r52::cli {

namespace {

// One command per run: the name its help text shows.
QString g_commandName;

QString SummaryOf(const QString& commandName) {
    for (const Command& c : Commands())
        if (c.words.join(u' ') == commandName)
            return c.summary;
    return {};
}

} // namespace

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
    full.prepend(QStringLiteral("r52cli ") + commandName);
    if (!parser.parse(full)) {
        PrintErr(parser.errorText() + "\n" + HelpText(parser));
        exitCode = ExitUsage;
        return false;
    }
    if (parser.isSet(help)) {
        PrintOut(HelpText(parser));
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
    if (out.isEmpty())
        PrintErr(commandName + QStringLiteral(" needs --out <file>."));
    return out;
}

bool WriteOutput(const QString& path, const QByteArray& bytes) {
    if (WriteFileAtomically(path, bytes))
        return true;
    PrintErr(QStringLiteral("%1: cannot be written (no such folder, no permission or the disk "
                            "is full); nothing was changed there.")
                 .arg(path));
    return false;
}

void PrintOut(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stdout);
    if (!text.endsWith('\n'))
        std::fputc('\n', stdout);
    std::fflush(stdout);
}

void PrintErr(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stderr);
    if (!text.endsWith('\n'))
        std::fputc('\n', stderr);
}

} // namespace r52::cli

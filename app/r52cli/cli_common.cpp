#include "cli_common.h"

#include "settings/atomic_file.h"

#include <QCoreApplication>
#include <cstdio>

namespace r52::cli {

bool ParseCommandLine(QCommandLineParser& parser, const QStringList& args,
                      const QString& commandName, int& exitCode) {
    parser.setApplicationDescription(commandName);
    const QCommandLineOption help({"h", "help"}, "Show this help.");
    parser.addOption(help);
    QStringList full = args;
    full.prepend(QStringLiteral("r52cli ") + commandName);
    if (!parser.parse(full)) {
        PrintErr(parser.errorText() + "\n" + parser.helpText());
        exitCode = ExitUsage;
        return false;
    }
    if (parser.isSet(help)) {
        PrintOut(parser.helpText());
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

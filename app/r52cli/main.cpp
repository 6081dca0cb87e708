// r52cli: reads, writes, inspects and compares R52 configurations without the
// desktop tool.
#include "cli_common.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <memory>

using namespace r52::cli;

namespace {

QString Usage() {
    QString text = QStringLiteral("Usage: r52cli <command> [options]\n\nCommands:\n");
    for (const Command& c : Commands())
        text += QStringLiteral("  %1  %2\n").arg(c.words.join(' '), -24).arg(c.summary);
    text += QStringLiteral("\nRun 'r52cli <command> --help' for a command's options.\n\n");
    return text + ExitStatusText();
}

// The command whose words match the start of `args` longest, or nullptr.
const Command* FindCommand(const QStringList& args) {
    const Command* best = nullptr;
    for (const Command& c : Commands()) {
        if (c.words.size() <= args.size() && args.mid(0, c.words.size()) == c.words &&
            (!best || c.words.size() > best->words.size()))
            best = &c;
    }
    return best;
}

// "codes", "lang", "defaults": the first word of commands of several words.
bool IsGroup(const QString& word) {
    for (const Command& c : Commands())
        if (c.words.size() > 1 && c.words.first() == word)
            return true;
    return false;
}

// The command's exit status.
int Dispatch(const QStringList& args) {
    if (args.isEmpty() || args.first() == "--help" || args.first() == "-h" ||
        args.first() == "help") {
        PrintOut(Usage());
        return args.isEmpty() ? ExitUsage : ExitOk;
    }
    const Command* command = FindCommand(args);
    if (!command && IsGroup(args.first())) {
        const bool help = args.size() > 1 && (args[1] == "--help" || args[1] == "-h");
        if (help) {
            PrintOut(GroupUsage(args.first()));
            return ExitOk;
        }
        PrintErr((args.size() > 1
                      ? QStringLiteral("Unknown command '%1 %2'.\n\n").arg(args.first(), args[1])
                      : QString()) +
                 GroupUsage(args.first()));
        return ExitUsage;
    }
    if (!command) {
        PrintErr(QStringLiteral("Unknown command '%1'.\n\n").arg(args.first()) + Usage());
        return ExitUsage;
    }
    return command->run(args.mid(command->words.size()));
}

} // namespace

int main(int argc, char** argv) {
    // A report is laid out with fonts, which take a GUI application; without
    // a screen of its own (the program may run over ssh).
    const bool report = argc > 1 && qstrcmp(argv[1], "report") == 0;
    if (report && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The GUI application looks for a sandbox's marker in the runtime folder
    // and, without XDG_RUNTIME_DIR, warns on standard error; an empty private
    // folder of this run's own (gone when it ends) keeps the report quiet.
    std::unique_ptr<QTemporaryDir> runtimeDir;
    if (report && qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtimeDir = std::make_unique<QTemporaryDir>();
        if (runtimeDir->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir->path()));
    }
    const std::unique_ptr<QCoreApplication> app =
        report ? std::make_unique<QGuiApplication>(argc, argv)
               : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("r52cli"));
    return FinishOutput(Dispatch(QCoreApplication::arguments().mid(1)));
}

// show / diff / set: configuration files by named fields.
#include "cli_common.h"
#include "cli_device.h"
#include "i18n/program_data.h"
#include "settings/defaults_file.h"
#include "settings/field_setter.h"
#include "settings/field_table.h"

#include <QDir>
#include <QFile>
#include <memory>

namespace r52::cli {

std::unique_ptr<TConfigDataModule> LoadDefaultCodes(const QString& given) {
    const QString path =
        given.isEmpty() ? QDir(ProgramDataDirectory()).filePath(QLatin1String(DefaultsFileName))
                        : given;
    auto catalogue = std::make_unique<TConfigDataModule>();
    // A missing file is caught before LoadFile, and any load error other than None counts as
    // unreadable.
    if (!QFile::exists(path) || catalogue->LoadFile(path) != TDefaultsError::None) {
        // Only a path the user gave is reported; a missing default catalogue returns null
        // silently, and callers pass that null on.
        if (!given.isEmpty())
            PrintErr(QStringLiteral("%1: not a readable default-codes catalogue.").arg(path));
        return nullptr;
    }
    return catalogue;
}

int RunShow(const QStringList& args) {
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Configuration file."));
    parser.addOption({QStringLiteral("json"), QStringLiteral("Print JSON.")});
    int exitCode = ExitOk;
    if (!ParseCommandLine(parser, args, QStringLiteral("show"), exitCode))
        return exitCode;
    if (!ExpectPositional(parser, 1))
        return ExitUsage;
    const auto file = OpenConfig(parser.positionalArguments().first());
    if (!file)
        return ExitFile;
    // The fields come from the file's view, printed as JSON when --json is set.
    const std::vector<TNamedField> fields = ListFields(MakeConfigView(*file));
    PrintFields(fields, parser.isSet(QStringLiteral("json")));
    return ExitOk;
}

int RunDiff(const QStringList& args) {
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("a"), QStringLiteral("First configuration file."));
    parser.addPositionalArgument(QStringLiteral("b"), QStringLiteral("Second configuration file."));
    int exitCode = ExitOk;
    if (!ParseCommandLine(parser, args, QStringLiteral("diff"), exitCode))
        return exitCode;
    if (!ExpectPositional(parser, 2))
        return ExitUsage;
    const auto a = OpenConfig(parser.positionalArguments().at(0));
    // The second file is opened only when the first opened, so one bad first file fails without
    // touching the second.
    const auto b = a ? OpenConfig(parser.positionalArguments().at(1)) : std::nullopt;
    if (!a || !b)
        return ExitFile;
    const auto differences = DiffFields(MakeConfigView(*a), MakeConfigView(*b));
    for (const TFieldDifference& d : differences)
        PrintOut(QStringLiteral("%1: %2 -> %3").arg(d.name, d.a, d.b));
    if (differences.empty())
        PrintOut(QStringLiteral("The configurations are equal."));
    // Any difference exits with ExitDevice, so a script can test equality by the exit status
    // alone.
    return differences.empty() ? ExitOk : ExitDevice;
}

int RunSet(const QStringList& args) {
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Configuration file."));
    parser.addPositionalArgument(
        QStringLiteral("NAME=VALUE"),
        QStringLiteral("Fields as 'r52cli show' names and writes them, e.g. "
                       "settings.network1.accountIdText=1A2C (\"settings.\" may be left out)."),
        QStringLiteral("NAME=VALUE..."));
    AddOutOption(parser, QStringLiteral("Save the changed configuration to <file> (.cfg)."));
    parser.addOption({QStringLiteral("defaults"),
                      QStringLiteral("Default-codes catalogue that a protocol change takes its "
                                     "codes from (default: Settings/defaults.dfl of the data "
                                     "folder)."),
                      QStringLiteral("file")});
    int exitCode = ExitOk;
    if (!ParseCommandLine(parser, args, QStringLiteral("set"), exitCode))
        return exitCode;
    QStringList words = parser.positionalArguments();
    // The first word is the file and the rest are assignments, so fewer than two words is a usage
    // error shown with the help.
    if (words.size() < 2) {
        PrintErr(QStringLiteral("Give a configuration file and at least one NAME=VALUE.\n") +
                 HelpText(parser));
        return ExitUsage;
    }
    // --out is required before anything else is opened.
    const QString out = RequiredOut(parser, QStringLiteral("set"));
    if (out.isEmpty())
        return ExitUsage;
    std::vector<TFieldAssignment> changes;
    // Every assignment is parsed before the file is opened; the first malformed word ends with
    // ExitUsage and nothing is read.
    for (const QString& word : words.mid(1)) {
        const auto change = ParseAssignment(word);
        if (!change) {
            PrintErr(QStringLiteral("'%1' is not NAME=VALUE.").arg(word));
            return ExitUsage;
        }
        changes.push_back(*change);
    }
    const auto file = OpenConfig(words.first());
    if (!file)
        return ExitFile;
    TConfigView view = MakeConfigView(*file);
    // Without --defaults the value is empty and the default catalogue is tried; a null catalogue
    // is still passed on.
    const auto defaults = LoadDefaultCodes(parser.value(QStringLiteral("defaults")));
    // SetFields changes the view in place and returns every refusal; all refusals are listed, and
    // any one of them stops the save.
    const std::vector<TFieldRefusal> refusals = SetFields(view, changes, defaults.get());
    for (const TFieldRefusal& refusal : refusals)
        PrintErr(RefusalLine(refusal));
    if (!refusals.empty()) {
        PrintErr(QStringLiteral("Nothing was written."));
        return ExitUsage;
    }
    QString reason;
    // Only the settings record comes from the edited view; the info frame, profile text and file
    // access code are kept from the opened file. An empty key means the save succeeded.
    const QString key = SaveConfigFile(
        out, {file->infoFrame, file->profileText, view.settings.Record(), file->fileAccessCode},
        &reason);
    if (!key.isEmpty()) {
        PrintKeyError(key, QStringLiteral("%1: %2").arg(out, reason));
        return ExitFile;
    }
    // A fresh view of the unchanged file is compared with the edited one, so an assignment to a
    // field's current value is not counted as changed.
    const auto changed = DiffFields(MakeConfigView(*file), view);
    // A code change is named, never printed: terminals and logs keep it.
    for (const TFieldDifference& d : changed)
        PrintOut(d.name == u"settings.adminCode" || d.name == u"settings.userCode"
                     ? QStringLiteral("%1: changed (codes are not shown)").arg(d.name)
                     : QStringLiteral("%1: %2 -> %3").arg(d.name, d.a, d.b));
    // The count is of fields that differ, which can be smaller than the number of assignments
    // given.
    PrintOut(QStringLiteral("Saved %1 (%2 field(s) changed).").arg(out).arg(changed.size()));
    return ExitOk;
}

} // namespace r52::cli

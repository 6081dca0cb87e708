// show / diff: configuration files by named fields.
#include "cli_common.h"
#include "cli_device.h"
#include "settings/field_table.h"

namespace r52::cli {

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
    const auto b = a ? OpenConfig(parser.positionalArguments().at(1)) : std::nullopt;
    if (!a || !b)
        return ExitFile;
    const auto differences = DiffFields(MakeConfigView(*a), MakeConfigView(*b));
    for (const TFieldDifference& d : differences)
        PrintOut(QStringLiteral("%1: %2 -> %3").arg(d.name, d.a, d.b));
    if (differences.empty())
        PrintOut(QStringLiteral("The configurations are equal."));
    return differences.empty() ? ExitOk : ExitDevice;
}

} // namespace r52::cli

// lang build / lang dump: the language file from its readable table and back.
#include "cli_common.h"
#include "i18n/language_file.h"
#include "i18n/language_table.h"

#include <QFile>
#include <QStringDecoder>
#include <cstdio>
#include <optional>

namespace r52::cli {

namespace {

// Larger than any language file or table; a bigger input is not one.
constexpr qint64 kMaxInputBytes = 64 * 1024 * 1024;

// The size is checked before readAll, so a huge input is refused without being loaded. Every
// failure prints its reason and returns nullopt, which the callers turn into ExitFile.
std::optional<QByteArray> ReadInput(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        PrintErr(QStringLiteral("%1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    if (file.size() > kMaxInputBytes) {
        PrintErr(QStringLiteral("%1: larger than %2 bytes").arg(path).arg(kMaxInputBytes));
        return std::nullopt;
    }
    return file.readAll();
}

std::optional<LanguageFile> ReadTable(const QString& path) {
    const auto bytes = ReadInput(path);
    if (!bytes)
        return std::nullopt;
    // A stateless decoder decodes the whole input in one call. hasError then catches any invalid
    // sequence, and the whole file is refused rather than having bad bytes replaced.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(*bytes);
    if (utf8.hasError()) {
        PrintErr(QStringLiteral("%1: not UTF-8 text").arg(path));
        return std::nullopt;
    }
    const LanguageTableRead read = ParseLanguageTable(text);
    // When parsing fails, read.file is empty, so returning it gives nullopt once the error has
    // been printed.
    if (!read.file)
        PrintErr(QStringLiteral("%1: %2").arg(path, read.error));
    return read.file;
}

// Shared by build and dump: it adds the input argument and -o/--output, then insists on exactly
// one input. A false return always leaves exitCode set, either by ParseCommandLine or to ExitUsage
// here.
bool ParseInOut(QCommandLineParser& parser, const QStringList& args, const QString& name,
                const QString& inputHelp, int& exitCode) {
    parser.addPositionalArgument(QStringLiteral("input"), inputHelp);
    parser.addOption({{"o", "output"}, QStringLiteral("Write to <file>."), QStringLiteral("file")});
    if (!ParseCommandLine(parser, args, name, exitCode))
        return false;
    if (parser.positionalArguments().size() != 1) {
        PrintErr(QStringLiteral("Give exactly one input file.\n") + HelpText(parser));
        exitCode = ExitUsage;
        return false;
    }
    return true;
}

} // namespace

int RunLangBuild(const QStringList& args) {
    QCommandLineParser parser;
    int exitCode = ExitOk;
    if (!ParseInOut(parser, args, QStringLiteral("lang build"),
                    QStringLiteral("Language table (UTF-8, tab-separated)."), exitCode))
        return exitCode;
    // Build has no stdout fallback, unlike dump, so --output is required.
    if (!parser.isSet(QStringLiteral("output"))) {
        PrintErr(QStringLiteral("lang build needs --output <file>."));
        return ExitUsage;
    }
    const QString input = parser.positionalArguments().first();
    const auto table = ReadTable(input);
    if (!table)
        return ExitFile;
    // Every problem is printed before the table is refused, so one run lists them all.
    const QStringList problems = CheckLanguageTable(*table);
    for (const QString& problem : problems)
        PrintErr(QStringLiteral("%1: %2").arg(input, problem));
    if (!problems.isEmpty())
        return ExitFile;
    const LanguageFileWrite written = WriteLanguageFile(*table);
    // A table that WriteLanguageFile cannot turn into bytes, or a failed write, both give
    // ExitFile.
    if (!written.bytes || !WriteOutput(parser.value(QStringLiteral("output")), *written.bytes))
        return ExitFile;
    // For example: "120 keys in en, de".
    PrintOut(QStringLiteral("%1 keys in %2")
                 .arg(table->entries.size())
                 .arg(table->languages.join(", ")));
    return ExitOk;
}

int RunLangDump(const QStringList& args) {
    QCommandLineParser parser;
    int exitCode = ExitOk;
    if (!ParseInOut(parser, args, QStringLiteral("lang dump"),
                    QStringLiteral("Language file (GLanguage.lng)."), exitCode))
        return exitCode;
    const QString input = parser.positionalArguments().first();
    const auto bytes = ReadInput(input);
    if (!bytes)
        return ExitFile;
    const LanguageFileRead read = ReadLanguageFile(*bytes);
    if (!read.file) {
        PrintErr(QStringLiteral("%1: %2").arg(input, read.error));
        return ExitFile;
    }
    // Cut texts are only a warning; the dump still succeeds.
    if (read.cutStrings > 0)
        PrintErr(QStringLiteral("%1: %2 texts longer than 255 bytes were cut")
                     .arg(input)
                     .arg(read.cutStrings));
    const QByteArray text = FormatLanguageTable(*read.file).toUtf8();
    if (parser.isSet(QStringLiteral("output")))
        return WriteOutput(parser.value(QStringLiteral("output")), text) ? ExitOk : ExitFile;
    // The text goes out as raw UTF-8 bytes and is flushed before the exit code is returned.
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    std::fflush(stdout);
    return ExitOk;
}

} // namespace r52::cli

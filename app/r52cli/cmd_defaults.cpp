// defaults decode / encode: the enciphered default-codes catalogue file.
#include "cli_common.h"
#include "cli_device.h"
#include "settings/defaults_file.h"

#include <QFile>
#include <cstdio>

namespace r52::cli {

namespace {

int DefaultsFailure(const QString& path, TDefaultsError error) {
    PrintErr(QStringLiteral("%1: %2").arg(path, DefaultsErrorText(error)));
    // Every failure prints the path and the error's text; only BadKey counts as a usage error, and
    // any other error as a file error.
    return error == TDefaultsError::BadKey ? ExitUsage : ExitFile;
}

bool ParseDefaults(QCommandLineParser& parser, const QStringList& args, const QString& name,
                   int& exitCode) {
    // --key defaults to the built-in key text, so value() always has a key to pass on.
    parser.addOption({QStringLiteral("key"),
                      QStringLiteral("DES key text of 8 characters (default: the built-in key)."),
                      QStringLiteral("text"), QString::fromLatin1(DefaultsKeyText)});
    if (!ParseCommandLine(parser, args, name, exitCode))
        return false;
    // exitCode is set to ExitUsage before the positional check, so a false return carries it; on
    // success the caller ignores exitCode.
    exitCode = ExitUsage;
    return ExpectPositional(parser, 1);
}

} // namespace

int RunDefaultsDecode(const QStringList& args) {
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Defaults file (.dfl)."));
    int exitCode = ExitOk;
    if (!ParseDefaults(parser, args, QStringLiteral("defaults decode"), exitCode))
        return exitCode;
    const QString path = parser.positionalArguments().first();
    const TDefaultsResult text =
        ReadDefaultsFile(path, parser.value(QStringLiteral("key")).toLatin1());
    if (!text.ok())
        return DefaultsFailure(path, text.error);
    // The decoded bytes go to standard output raw through fwrite, a newline is added only if the
    // text lacks one, and the stream is flushed before returning.
    std::fwrite(text.bytes.constData(), 1, static_cast<std::size_t>(text.bytes.size()), stdout);
    if (!text.bytes.endsWith('\n'))
        std::fputc('\n', stdout);
    std::fflush(stdout);
    return ExitOk;
}

int RunDefaultsEncode(const QStringList& args) {
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Catalogue text (INI)."));
    AddOutOption(parser, QStringLiteral("Write to <file> (.dfl)."));
    int exitCode = ExitOk;
    if (!ParseDefaults(parser, args, QStringLiteral("defaults encode"), exitCode))
        return exitCode;
    const QString out = RequiredOut(parser, QStringLiteral("defaults encode"));
    if (out.isEmpty())
        return ExitUsage;
    const QString path = parser.positionalArguments().first();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        PrintErr(QStringLiteral("%1: %2").arg(path, file.errorString()));
        return ExitFile;
    }
    // One byte past the maximum is read so that a larger file is told apart as TooLarge.
    const QByteArray text = file.read(DefaultsMaxFileSize + 1);
    if (text.size() > DefaultsMaxFileSize)
        return DefaultsFailure(path, TDefaultsError::TooLarge);
    QString reason;
    const TDefaultsError error =
        WriteDefaultsFile(out, ToCrLfLines(TrimCatalogueText(text)),
                          parser.value(QStringLiteral("key")).toLatin1(), &reason);
    // A write failure concerns the output, so its message names out and the reason; other errors
    // name the input path through DefaultsFailure.
    if (error == TDefaultsError::FileWrite) {
        PrintErr(QStringLiteral("%1: %2: %3").arg(out, DefaultsErrorText(error), reason));
        return ExitFile;
    }
    if (error != TDefaultsError::None)
        return DefaultsFailure(path, error);
    PrintOut(QStringLiteral("Wrote %1.").arg(out));
    return ExitOk;
}

} // namespace r52::cli

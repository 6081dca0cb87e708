/*
 * Helpers for the commands that talk to the device or read settings files: messages looked up by
 * key, access codes taken from the environment or a prompt and checked, port options taken from
 * --port or found by discovery, configuration files opened with their checks, and fields printed
 * as lines or JSON. A device command goes through ParseDeviceCommand, which adds the port options,
 * runs ParseCommandLine, checks the number of file arguments and then reads the port options. Each
 * failure prints its reason to standard error and yields an empty optional with the exit status
 * set.
 */
#include "cli_device.h"

#include "cli_common.h"
#include "cli_prompt.h"
#include "i18n/g_language.h"
#include "i18n/program_data.h"
#include "link/port_discovery.h"
#include "settings/access_code.h"
#include "settings/settings_layout.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QtGlobal>

namespace r52::cli {

namespace {

constexpr const char* kAccessCodeVariable = "R52_ACCESS_CODE";
constexpr const char* kFileCodeVariable = "R52_FILE_ACCESS_CODE";

// Loads the shared language once, on first use; the load result is ignored, and a key without a
// text then comes back in the form KeyMessage checks for.
TGLanguage& Language() {
    static bool loaded = false;
    TGLanguage& language = TGLanguage::Instance();
    if (!loaded) {
        loaded = true;
        language.SetMessageHandler([](const QString&) {}); // keys are printed anyway
        (void)language.LoadLanguageFile();
    }
    return language;
}

// The bounds count bytes after AccessCodeBytes converted the text, not typed characters; a NUL
// byte is refused at any length.
bool ValidCodeLength(const QByteArray& code) {
    return code.size() >= static_cast<qsizetype>(settings_layout::AccessCodeMinLength) &&
           code.size() <= static_cast<qsizetype>(settings_layout::AccessCodeWidth) &&
           !code.contains('\0');
}

} // namespace

QString KeyMessage(const QString& key) {
    const QString text = Language().Translate(key);
    // A missing text comes back as the key in question marks, e.g. "?ErrorNoResponse?", compared
    // here without regard to case.
    const QString missing = QStringLiteral("?%1?").arg(key);
    // Without a text the key alone would tell the user nothing.
    if (text.compare(missing, Qt::CaseInsensitive) == 0)
        return QStringLiteral("Failed with the message [%1]; its text is missing (no %2, or the "
                              "file lacks the key).")
            .arg(key, QDir::toNativeSeparators(
                          QDir(ProgramDataDirectory()).filePath(DefaultLanguageFileName)));
    return QStringLiteral("%1 [%2]").arg(text, key);
}

QString KeyErrorText(const QString& key, const QString& detail) {
    return detail.isEmpty() ? KeyMessage(key) : KeyMessage(key) + "\n" + detail;
}

void PrintKeyError(const QString& key, const QString& detail) {
    PrintErr(KeyErrorText(key, detail));
}

// A code typed in the terminal's encoding as the bytes the device stores.
std::optional<QByteArray> CheckedCode(const std::optional<QByteArray>& typed,
                                      const char* variable) {
    // Environment values are always present, so none here means the prompt reached the end of
    // input.
    if (!typed) {
        PrintErr(QStringLiteral("No access code: set %1 or type it when asked.")
                     .arg(QLatin1String(variable)));
        return std::nullopt;
    }
    // Typed bytes are read in the terminal's local encoding, then converted to the device's bytes;
    // none when a character cannot be stored.
    const QString text = QString::fromLocal8Bit(*typed);
    const auto code = AccessCodeBytes(text);
    if (!code) {
        PrintErr(UnstorableCodeText(text));
        return std::nullopt;
    }
    if (!ValidCodeLength(*code)) {
        PrintErr(QStringLiteral("The access code must have 4 to 6 characters."));
        return std::nullopt;
    }
    return code;
}

std::optional<QByteArray> ObtainAccessCode() {
    // The environment wins over the prompt, so a script never blocks on a terminal.
    if (qEnvironmentVariableIsSet(kAccessCodeVariable))
        return CheckedCode(qgetenv(kAccessCodeVariable), kAccessCodeVariable);
    return CheckedCode(PromptAccessCode(), kAccessCodeVariable);
}

std::optional<QByteArray> ObtainFileAccessCode(bool ask) {
    if (qEnvironmentVariableIsSet(kFileCodeVariable))
        return CheckedCode(qgetenv(kFileCodeVariable), kFileCodeVariable);
    // An empty code, unlike none, means "no file code" and is not an error.
    if (!ask)
        return QByteArray();
    // The prompt's label differs, but any message names the file code's variable.
    return CheckedCode(PromptAccessCode("Access code of the file: "), kFileCodeVariable);
}

void AddPortOptions(QCommandLineParser& parser) {
    parser.addOption({QStringLiteral("port"),
                      QStringLiteral("Serial device of the R52, e.g. /dev/ttyACM0 (default: the "
                                     "one USB serial port of the device, when there is one)."),
                      QStringLiteral("path")});
    parser.addOption({QStringLiteral("timeout-ms"),
                      QStringLiteral("Wait at most <ms> for each answer (default 15000)."),
                      QStringLiteral("ms")});
}

// The port the user did not name: the one USB CDC port present.
std::optional<QString> DiscoverPort() {
    const TDevicePortSearch search = FindDevicePort(SystemPorts());
    switch (search.outcome) {
    case TDevicePortSearch::Found:
        return search.port;
    case TDevicePortSearch::None:
        PrintErr(QStringLiteral("No R52 found: there is no USB serial port. Connect the device "
                                "by USB, or give its port with --port <path>."));
        return std::nullopt;
    // Several candidates fall through to the message below, which lists them all.
    case TDevicePortSearch::Several:
        break;
    }
    PrintErr(QStringLiteral("Several USB serial ports could be the R52: %1. Choose one with "
                            "--port <path>.")
                 .arg(search.candidates.join(QStringLiteral(", "))));
    return std::nullopt;
}

namespace {

// The file a port name leads to: links (by-id names included) followed.
QString ResolvedPort(const QString& port) {
    const QFileInfo info(port);
    // canonicalFilePath is empty for a path that does not exist; the cleaned absolute path still
    // lets relative and absolute spellings compare equal.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Two names of one port would have two threads talk over each other to one
// device; each port must be given once, under whatever name.
bool DistinctPorts(const QStringList& ports) {
    QStringList resolved;
    for (const QString& port : ports) {
        const QString path = ResolvedPort(port);
        // resolved grows in step with ports, so an index found here also points at the name as the
        // user gave it.
        const qsizetype earlier = resolved.indexOf(path);
        resolved << path;
        if (earlier < 0)
            continue;
        const QString& first = ports.at(earlier);
        PrintErr(
            first == port
                ? QStringLiteral("Each --port may be given once (%1 is given twice).").arg(port)
                : QStringLiteral("--port %1 and --port %2 are the same port (%3): give each "
                                 "device once.")
                      .arg(first, port, path));
        return false;
    }
    return true;
}

} // namespace

std::optional<PortOptions> ReadPortOptions(const QCommandLineParser& parser, int& exitCode,
                                           bool several) {
    PortOptions o;
    // Preset so every failure below is a usage error, except discovery, which sets ExitDevice
    // itself.
    exitCode = ExitUsage;
    o.ports = parser.values(QStringLiteral("port"));
    if (o.ports.isEmpty()) {
        const auto found = DiscoverPort();
        if (!found) {
            exitCode = ExitDevice;
            return std::nullopt;
        }
        o.ports = QStringList{*found};
    }
    o.port = o.ports.value(0);
    // An empty value comes from "--port" given an empty string.
    if (o.ports.contains(QString())) {
        PrintErr(QStringLiteral("--port needs the path of the device.\n") + HelpText(parser));
        return std::nullopt;
    }
    if (o.ports.size() > 1 && !several) {
        PrintErr(QStringLiteral("This command works on one device: give --port once."));
        return std::nullopt;
    }
    if (!DistinctPorts(o.ports))
        return std::nullopt;
    o.timeoutMs = 15000;
    if (parser.isSet(QStringLiteral("timeout-ms"))) {
        bool ok = false;
        o.timeoutMs = parser.value(QStringLiteral("timeout-ms")).toInt(&ok);
        // A value that is not a whole number, e.g. "15s", leaves ok false; the accepted range is 1
        // to 600000 ms.
        if (!ok || o.timeoutMs < 1 || o.timeoutMs > 600000) {
            PrintErr(QStringLiteral("--timeout-ms needs a number of 1 to 600000."));
            return std::nullopt;
        }
    }
    return o;
}

bool ExpectPositional(const QCommandLineParser& parser, qsizetype count) {
    if (parser.positionalArguments().size() == count)
        return true;
    PrintErr(QStringLiteral("Expected %1 file argument(s).\n").arg(count) + HelpText(parser));
    return false;
}

std::optional<PortOptions> ParseDeviceCommand(QCommandLineParser& parser, const QStringList& args,
                                              const QString& name, qsizetype files, int& exitCode,
                                              bool several) {
    AddPortOptions(parser);
    if (!ParseCommandLine(parser, args, name, exitCode))
        return std::nullopt;
    // After a successful parse the status is set to usage, so a wrong number of files ends with 2.
    exitCode = ExitUsage;
    if (!ExpectPositional(parser, files))
        return std::nullopt;
    return ReadPortOptions(parser, exitCode, several);
}

std::optional<OpenConfigResult> OpenConfig(const QString& path) {
    OpenConfigResult file = OpenConfigFile(path, {});
    // The file's own detail is preferred; otherwise the path is given as the detail.
    if (!file.errorKey.isEmpty()) {
        PrintKeyError(file.errorKey, file.detail.isEmpty() ? path : file.detail);
        return std::nullopt;
    }
    // A file that opened but holds no settings record is reported under the settings-loading key.
    if (!file.settingsIsType4) {
        PrintKeyError(QString::fromLatin1(config_file_key::ErrorLoadSettings),
                      QStringLiteral("%1: the file holds no settings record.").arg(path));
        return std::nullopt;
    }
    return file;
}

namespace {

// A field's value for the human output.
QString ValueText(const TNamedField& field, const FieldOutput& how) {
    // Secret values are shown only when how.codes asks for them; without a language only "set" or
    // "not set" is printed, judged by whether the text is empty.
    if (field.secret && !how.codes) {
        if (how.lang != nullptr)
            return FieldDisplayText(field, *how.lang);
        return FieldText(field.value).isEmpty() ? QStringLiteral("not set") : QStringLiteral("set");
    }
    // A secret shown because codes were asked for always gives its raw text, even with a language.
    return how.lang != nullptr && !field.secret ? FieldDisplayText(field, *how.lang)
                                                : FieldText(field.value);
}

} // namespace

QStringList FieldLines(const std::vector<TNamedField>& fields, const FieldOutput& how) {
    QStringList lines;
    for (const TNamedField& field : fields) {
        // Labels come from the language when one is given, else the stable field name.
        const QString label = how.lang != nullptr ? FieldLabelText(field, *how.lang) : field.name;
        QString text = ValueText(field, how);
        // A text of several lines starts on the next line, indented.
        if (!text.contains(u'\n')) {
            lines << label + QStringLiteral(": ") + text;
            continue;
        }
        // E.g. "a\nb\n" becomes "label:\n    a\n    b": trimming drops the trailing newline before
        // each line break gains four spaces.
        text = text.trimmed().replace(u'\n', QStringLiteral("\n    "));
        lines << label + QStringLiteral(":\n    ") + text;
    }
    return lines;
}

void PrintFields(const std::vector<TNamedField>& fields, const FieldOutput& how) {
    if (how.json) {
        // The whole document goes out in one call, and labels and language play no part in JSON.
        PrintOut(QString::fromUtf8(QJsonDocument(FieldsToJson(fields, how.codes)).toJson()));
        return;
    }
    // Each line is its own PrintOut, so the lock is taken per line.
    for (const QString& line : FieldLines(fields, how))
        PrintOut(line);
}

} // namespace r52::cli

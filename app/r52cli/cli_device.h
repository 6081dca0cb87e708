#pragma once

// Helpers of the device and file commands: message texts by key, the access
// code, the port options and the configuration-file checks.

#include "settings/config_file.h"
#include "settings/field_table.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QString>
#include <memory>
#include <optional>

namespace r52::cli {

// The translated text of `key` followed by the key, e.g.
// "The device does not answer. ... [ErrorNoResponse]"; a fixed English
// sentence around the key when the language file has no text for it.
[[nodiscard]] QString KeyMessage(const QString& key);
// KeyMessage and, when given, the detail on a line of its own.
[[nodiscard]] QString KeyErrorText(const QString& key, const QString& detail = {});
// Prints KeyErrorText.
void PrintKeyError(const QString& key, const QString& detail = {});

// The access code from R52_ACCESS_CODE, else asked on the terminal without
// echo (or read as one line from a non-terminal standard input). Never an
// argument. Empty (with a message printed) when none of 4 to 6 characters
// could be had.
[[nodiscard]] std::optional<QByteArray> ObtainAccessCode();
// The file's own code for a write whose file does not open with the device's
// code: R52_FILE_ACCESS_CODE, else asked like the access code when `ask` is
// set. Empty when neither; none (with a message printed) for a bad code.
[[nodiscard]] std::optional<QByteArray> ObtainFileAccessCode(bool ask);

struct PortOptions {
    QString port;      // the first (or only) port
    QStringList ports; // every --port, in the order given
    int timeoutMs = 0;
};

// --port and --timeout-ms. Without --port the device is the one USB CDC port
// present; none or several end the command (`exitCode` 1) with a message.
void AddPortOptions(QCommandLineParser& parser);
// With `several`, --port may be given more than once (each port once).
[[nodiscard]] std::optional<PortOptions> ReadPortOptions(const QCommandLineParser& parser,
                                                         int& exitCode, bool several = false);

// Exactly `count` positional arguments, else usage text and false.
[[nodiscard]] bool ExpectPositional(const QCommandLineParser& parser, qsizetype count);

// Parses a device command with its port options; `files` positional file
// arguments are expected. Empty with `exitCode` set when it should end now.
[[nodiscard]] std::optional<PortOptions> ParseDeviceCommand(QCommandLineParser& parser,
                                                            const QStringList& args,
                                                            const QString& name, qsizetype files,
                                                            int& exitCode, bool several = false);

// Opens a configuration file with the checks of an Open; prints why not.
// Only files holding a settings record pass.
[[nodiscard]] std::optional<OpenConfigResult> OpenConfig(const QString& path);

// The default-codes catalogue as the window loads it, or the `given` file;
// none when the file is missing or unreadable (said only for a given file).
[[nodiscard]] std::unique_ptr<TConfigDataModule> LoadDefaultCodes(const QString& given);

// Fields as "name: value" lines (a value of several lines continues indented).
[[nodiscard]] QStringList FieldLines(const std::vector<TNamedField>& fields);

// Fields as "name: value" lines (a value of several lines continues indented),
// or as one JSON document.
void PrintFields(const std::vector<TNamedField>& fields, bool json);

} // namespace r52::cli

#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace r52 {

// What the command line asks of a run of the desktop tool.
struct TStartOptions {
    bool demo = false; // start the simulated device beside the program and use it
    QString port;      // this port for this run; stored settings stay as they are
    QString error;     // a usage error; the run ends with it
};

// Parses the program's own options (Qt's own, such as -platform, are taken
// out by QApplication before).
[[nodiscard]] TStartOptions ParseStartOptions(const QStringList& args);

// True when the raw arguments ask for --help or --version, which need no
// display.
[[nodiscard]] bool AsksForTextOnly(const QStringList& rawArgs);

[[nodiscard]] QString StartHelpText();

// Reads one environment variable; empty when unset.
using TEnvironment = std::function<QString(const char* name)>;
[[nodiscard]] QString SystemEnvironment(const char* name);

// Empty when the window can be shown: a display is named, or the platform
// chosen (QT_QPA_PLATFORM or -platform) needs none. Otherwise the one
// sentence that tells the user what is missing and what to do.
[[nodiscard]] QString NoDisplaySentence(const QStringList& rawArgs, const TEnvironment& env);
// The sentence for a display that is named but cannot be used; `reason`,
// the window system's complaint, is added in brackets.
[[nodiscard]] QString UnusableDisplaySentence(const TEnvironment& env, const QString& reason = {});

} // namespace r52

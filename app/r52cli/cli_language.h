#pragma once

// The language of labels and values in human output (--lang), independent of
// the language the desktop tool last chose.

#include "i18n/g_language.h"

#include <QCommandLineParser>
#include <memory>

namespace r52::cli {

// Adds "--lang <en|de>".
void AddLanguageOption(QCommandLineParser& parser);

// The texts of the language --lang names ("en", "de" or a language's name in
// the language file; English when not given), from the data folder's language
// file. Null with `exitCode` ExitUsage (message printed) for a language the
// file lacks; null with `exitCode` untouched when the language file cannot be
// loaded (a note on standard error): the caller then prints names.
[[nodiscard]] std::unique_ptr<TGLanguage> OpenLanguage(const QCommandLineParser& parser,
                                                       int& exitCode);

// "--names": the stable field names and plain values instead of labels.
inline const QString NamesOption = QStringLiteral("names");

// Adds --names and --lang.
void AddWordOptions(QCommandLineParser& parser);

// The language of labels in `lang`, left null when `names` (or the language
// file is missing: names then). False when the command ends now with
// `exitCode`.
[[nodiscard]] bool WordsOf(const QCommandLineParser& parser, bool names,
                           std::unique_ptr<TGLanguage>& lang, int& exitCode);

} // namespace r52::cli

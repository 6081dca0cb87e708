#pragma once

#include "i18n/language_file.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace r52 {

// The readable source of the language file: UTF-8 text, tab-separated.
//   # comment lines and blank lines are skipped
//   key<TAB>English<TAB>Deutsch          <- header: "key", then the language names
//   Read<TAB>Read<TAB>Lesen              <- one row per key, one column per language
// Inside a field, \n stands for a line break, \t for a tab, \r for a carriage
// return, \\ for a backslash and \# for a "#" (needed at the start of a key).

struct LanguageTableRead {
    std::optional<LanguageFile> file; // nullopt: see error
    QString error;                    // names the line
};

[[nodiscard]] LanguageTableRead ParseLanguageTable(QStringView text);

// The table text of a file; ParseLanguageTable of it gives the file back.
[[nodiscard]] QString FormatLanguageTable(const LanguageFile& file);

// What keeps a table from being a complete language file: empty texts, keys
// given twice (letter case ignored), texts of one key whose "%s" placeholders
// differ in number between languages, texts the binary format cannot hold.
// Empty when there is nothing to report.
[[nodiscard]] QStringList CheckLanguageTable(const LanguageFile& file);

} // namespace r52

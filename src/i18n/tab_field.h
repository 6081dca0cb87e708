#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace r52 {

// One field of our tab-separated text files (language table, frequency list).
// Inside a field, \n stands for a line break, \t for a tab, \r for a carriage
// return, \\ for a backslash and \# for a "#".

// `text` escaped; at the start of a line a leading "#" is escaped too, as it
// would otherwise read as a comment.
[[nodiscard]] QString EscapeTabField(const QString& text, bool lineStart = false);

// The text of an escaped field; nullopt for a backslash that starts no escape.
[[nodiscard]] std::optional<QString> UnescapeTabField(QStringView field);

} // namespace r52

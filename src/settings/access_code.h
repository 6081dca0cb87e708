#pragma once

// Access codes as the device holds them: one byte per character, read and
// written as Latin-1. A character without such a byte (for example "€" or
// "ł") cannot be stored: every place a code is typed refuses it instead of
// sending a substitute byte that another code may share.

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>
#include <optional>

namespace r52 {

// Printable Latin-1: blank to "~" and U+00A0 to U+00FF.
[[nodiscard]] bool IsStorableCodeChar(QChar c);

// The first character of `code` the device cannot store (a whole code point);
// empty when there is none.
[[nodiscard]] QString UnstorableCodeChar(QStringView code);

// The bytes sent and stored for `code`; none when a character cannot be stored.
[[nodiscard]] std::optional<QByteArray> AccessCodeBytes(QStringView code);

// The text of stored code bytes (up to the first NUL).
[[nodiscard]] QString AccessCodeText(QByteArrayView bytes);

// Fixed English for the command-line tool: why `code` is refused, naming the
// character; empty when every character can be stored.
[[nodiscard]] QString UnstorableCodeText(QStringView code);

} // namespace r52

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

namespace r52 {

// The language file keeps its texts as single-byte Windows-1252 ("ANSI") text.
// The table is our own so the conversion never depends on a codec being present.

// Every byte maps to one character; the five bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same
// value, as Windows itself does, so decoding and encoding round-trip every byte.
[[nodiscard]] QString DecodeWindows1252(QByteArrayView bytes);

// nullopt when a character has no Windows-1252 byte; `badChar` then names it.
[[nodiscard]] std::optional<QByteArray> EncodeWindows1252(QStringView text,
                                                          QChar* badChar = nullptr);

} // namespace r52

/*
 * Converts between text and single-byte Windows-1252 using one 32-entry table for the bytes 0x80
 * to 0x9F; every other byte maps to the character of the same value.
 */
#include "i18n/win1252.h"

#include <array>
#include <cstdint>

namespace r52 {

namespace {

// Characters of the bytes 0x80..0x9F; the rest of the range equals Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98..9F
};

std::optional<uint8_t> ByteOf(char16_t c) {
    // Below 0x80 and from 0xA0 to 0xFF the character value is the byte itself.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<uint8_t>(c);
    // Otherwise a linear search, where table position i gives the byte 0x80 + i; a character found
    // nowhere gives nullopt.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == c)
            return static_cast<uint8_t>(0x80 + i);
    }
    return std::nullopt;
}

} // namespace

QString DecodeWindows1252(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<uint8_t>(b);
        // Only 0x80 to 0x9F go through the table, so decoding never fails and yields one character
        // per byte.
        text.append(QChar(u >= 0x80 && u < 0xA0 ? kHighControls[u - 0x80] : char16_t(u)));
    }
    return text;
}

std::optional<QByteArray> EncodeWindows1252(QStringView text, QChar* badChar) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const auto b = ByteOf(c.unicode());
        // Stops at the first character without a byte; the part encoded so far is not returned.
        if (!b) {
            if (badChar)
                *badChar = c;
            return std::nullopt;
        }
        bytes.append(static_cast<char>(*b));
    }
    return bytes;
}

} // namespace r52

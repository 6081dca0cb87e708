#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace r52 {

// Binary language file "GLanguage.lng", all little-endian:
//   int32 L; L x (int32 n, n bytes name);
//   int32 K; K x (int32 n, n bytes key; L x (int32 m, m bytes text))
// Strings are Windows-1252 without terminator, at most 255 bytes; a zero byte
// ends a string early.
inline constexpr qsizetype LanguageStringMaxBytes = 255;

struct LanguageEntry {
    QString key;
    QStringList texts; // one per language, in the order of the names
    friend bool operator==(const LanguageEntry&, const LanguageEntry&) = default;
};

struct LanguageFile {
    QStringList languages;
    std::vector<LanguageEntry> entries; // file order; several may carry the same key
    friend bool operator==(const LanguageFile&, const LanguageFile&) = default;
};

struct LanguageFileRead {
    std::optional<LanguageFile> file; // nullopt: the file was rejected
    QString error;                    // why it was rejected (fixed English text)
    int cutStrings = 0;               // strings longer than 255 bytes, kept cut to 255
};

// Checks every length against the bytes left before reading. A string longer
// than 255 bytes is cut to its first 255 bytes (the rest is skipped, so the
// entries after it stay aligned); a negative count or length, or a file that
// ends inside a field, rejects the whole file. Bytes after the last entry are
// ignored.
[[nodiscard]] LanguageFileRead ReadLanguageFile(QByteArrayView bytes);

struct LanguageFileWrite {
    std::optional<QByteArray> bytes; // nullopt: nothing can be written
    QString error;
};

// Refuses (rather than cuts) a string that does not fit the format: a
// character without a Windows-1252 byte, a zero character, more than 255
// bytes, or an entry whose text count differs from the language count.
[[nodiscard]] LanguageFileWrite WriteLanguageFile(const LanguageFile& file);

} // namespace r52

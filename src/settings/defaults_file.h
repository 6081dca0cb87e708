#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace r52 {

// The default-codes catalogue file: the INI text padded with NUL bytes to a
// multiple of 8 and enciphered with DES in ECB mode. The key is a setting; this
// is the key the shipped file is made with.
inline constexpr const char* DefaultsKeyText = "Kq3vLw9b";
// Beside the programs.
inline constexpr const char* DefaultsFileName = "Settings/defaults.dfl";
inline constexpr qsizetype DesBlockSize = 8;
// A catalogue is a few kilobytes; anything far larger is not one.
inline constexpr qsizetype DefaultsMaxFileSize = 4 * 1024 * 1024;

enum class TDefaultsError {
    None,
    Empty,     // no bytes at all
    BadLength, // not a whole number of 8-byte blocks
    BadKey,    // the key is not 8 bytes
    NotText,   // deciphered bytes are not catalogue text (wrong key or damaged file)
    TooLarge,  // above DefaultsMaxFileSize
    FileOpen,
    FileRead,
    FileWrite,
};

// A short English description for logs and the command-line tool.
[[nodiscard]] QString DefaultsErrorText(TDefaultsError error);

struct TDefaultsResult {
    TDefaultsError error = TDefaultsError::None;
    QByteArray bytes; // empty unless ok()
    [[nodiscard]] bool ok() const { return error == TDefaultsError::None; }
};

// Plain DES-ECB over whole blocks: BadLength unless data is a non-empty
// multiple of 8 bytes, BadKey unless the key is 8 bytes (parity bits ignored).
[[nodiscard]] TDefaultsResult DesEcbEncrypt(QByteArrayView data, QByteArrayView key);
[[nodiscard]] TDefaultsResult DesEcbDecrypt(QByteArrayView data, QByteArrayView key);

// Text -> file bytes: NUL padding to a multiple of 8, then DES-ECB. Empty text
// and text holding a NUL (which reading would cut) are refused.
[[nodiscard]] TDefaultsResult EncipherDefaults(QByteArrayView text,
                                               QByteArrayView key = DefaultsKeyText);
// File bytes -> catalogue text: DES-ECB, then every leading and trailing byte
// up to 32 (blanks, control characters, the padding) removed. NotText when the
// remainder holds a control character other than TAB, CR and LF.
[[nodiscard]] TDefaultsResult DecipherDefaults(QByteArrayView file,
                                               QByteArrayView key = DefaultsKeyText);

// Leading and trailing bytes up to 32 removed.
[[nodiscard]] QByteArray TrimCatalogueText(QByteArrayView text);
// Every line end (LF, CR LF or CR) made CR LF, as the file form has them.
[[nodiscard]] QByteArray ToCrLfLines(QByteArrayView text);

// Whole-file helpers. Reading refuses files above DefaultsMaxFileSize; writing
// goes through a temporary file, so a failed write leaves the old file, and
// creates the folder when it is missing; `reason` (when given) receives the
// system's words for a FileWrite failure.
[[nodiscard]] TDefaultsResult ReadDefaultsFile(const QString& path,
                                               QByteArrayView key = DefaultsKeyText);
[[nodiscard]] TDefaultsError WriteDefaultsFile(const QString& path, QByteArrayView text,
                                               QByteArrayView key = DefaultsKeyText,
                                               QString* reason = nullptr);

} // namespace r52

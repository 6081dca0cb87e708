/*
 * Turns default-code catalogue text into enciphered file bytes and back, with whole-file read and
 * write helpers. The encipher path pads the text with NUL bytes to whole 8-byte blocks and runs
 * DES-ECB through nettle. The decipher path runs DES-ECB, trims bytes up to 32 from both ends and
 * refuses control characters. Writing enciphers first, so bad text or a bad key never touches the
 * disk, then makes the folder and writes the file atomically.
 */
#include "settings/defaults_file.h"

#include "settings/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <nettle/des.h>

namespace r52 {
namespace {

// The block size used for padding and length checks must equal nettle's DES block.
static_assert(DES_BLOCK_SIZE == DesBlockSize);

enum class Direction { Encrypt, Decrypt };

TDefaultsResult Fail(TDefaultsError e) {
    return {e, {}};
}

// The checks run in order, key then emptiness then length, so an 8-byte key is reported before a
// bad data length.
TDefaultsResult DesEcb(QByteArrayView data, QByteArrayView key, Direction direction) {
    if (key.size() != DES_KEY_SIZE)
        return Fail(TDefaultsError::BadKey);
    if (data.isEmpty())
        return Fail(TDefaultsError::Empty);
    if (data.size() % DesBlockSize != 0)
        return Fail(TDefaultsError::BadLength);
    des_ctx ctx;
    // A weak key still schedules, but such a key is no secret; refuse it.
    if (des_set_key(&ctx, reinterpret_cast<const uint8_t*>(key.data())) == 0)
        return Fail(TDefaultsError::BadKey);
    QByteArray out(data.size(), '\0');
    auto* dst = reinterpret_cast<uint8_t*>(out.data());
    const auto* src = reinterpret_cast<const uint8_t*>(data.data());
    const auto n = static_cast<std::size_t>(data.size());
    // ECB: the cipher runs on each block by itself, so one call covers all.
    if (direction == Direction::Encrypt)
        des_encrypt(&ctx, n, dst, src);
    else
        des_decrypt(&ctx, n, dst, src);
    return {TDefaultsError::None, out};
}

bool IsCatalogueText(QByteArrayView text) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes 128 and above pass, so Latin-1 or UTF-8 text is accepted.
        if (u < 32 && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

} // namespace

QString DefaultsErrorText(TDefaultsError error) {
    switch (error) {
    case TDefaultsError::None:
        return QStringLiteral("no error");
    case TDefaultsError::Empty:
        return QStringLiteral("the defaults data is empty");
    case TDefaultsError::BadLength:
        return QStringLiteral("the defaults data is not a whole number of 8-byte blocks");
    case TDefaultsError::BadKey:
        return QStringLiteral("the defaults key must be 8 bytes and not a weak DES key");
    case TDefaultsError::NotText:
        return QStringLiteral("the deciphered defaults are not catalogue text "
                              "(wrong key or damaged file)");
    case TDefaultsError::TooLarge:
        return QStringLiteral("the defaults file is too large");
    case TDefaultsError::FileOpen:
        return QStringLiteral("the defaults file cannot be opened");
    case TDefaultsError::FileRead:
        return QStringLiteral("the defaults file cannot be read");
    case TDefaultsError::FileWrite:
        return QStringLiteral("the defaults file cannot be written");
    }
    // Reached only for a value outside the enumeration.
    return QStringLiteral("unknown error");
}

TDefaultsResult DesEcbEncrypt(QByteArrayView data, QByteArrayView key) {
    return DesEcb(data, key, Direction::Encrypt);
}

TDefaultsResult DesEcbDecrypt(QByteArrayView data, QByteArrayView key) {
    return DesEcb(data, key, Direction::Decrypt);
}

TDefaultsResult EncipherDefaults(QByteArrayView text, QByteArrayView key) {
    if (text.isEmpty())
        return Fail(TDefaultsError::Empty);
    if (text.contains('\0'))
        return Fail(TDefaultsError::NotText);
    QByteArray padded = text.toByteArray();
    // For example, 13 bytes leave a rest of 5, so 3 NULs are appended for 16 bytes.
    const qsizetype rest = padded.size() % DesBlockSize;
    if (rest != 0)
        padded.append(DesBlockSize - rest, '\0');
    return DesEcbEncrypt(padded, key);
}

TDefaultsResult DecipherDefaults(QByteArrayView file, QByteArrayView key) {
    // The size is checked before any deciphering work.
    if (file.size() > DefaultsMaxFileSize)
        return Fail(TDefaultsError::TooLarge);
    TDefaultsResult plain = DesEcbDecrypt(file, key);
    if (!plain.ok())
        return plain;
    // Trimming strips the NUL padding, and also any leading or trailing blanks and line ends of
    // the original text. Text that trims to nothing passes as an empty success.
    QByteArray text = TrimCatalogueText(plain.bytes);
    if (!IsCatalogueText(text))
        return Fail(TDefaultsError::NotText);
    return {TDefaultsError::None, text};
}

QByteArray TrimCatalogueText(QByteArrayView text) {
    auto low = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && low(text[begin]))
        ++begin;
    while (end > begin && low(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toByteArray();
}

QByteArray ToCrLfLines(QByteArrayView text) {
    QByteArray out;
    // Reserves about one extra byte per 16 for added CRs.
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out.append("\r\n");
            // A CR directly followed by LF makes one line end, so "a\r\nb\rc\n" becomes
            // "a\r\nb\r\nc\r\n".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out.append(c);
        }
    }
    return out;
}

TDefaultsResult ReadDefaultsFile(const QString& path, QByteArrayView key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(TDefaultsError::FileOpen);
    if (file.size() > DefaultsMaxFileSize)
        return Fail(TDefaultsError::TooLarge);
    // Reading at most one byte past the limit means a file that grew after the size check reaches
    // DecipherDefaults oversized and is refused there.
    const QByteArray bytes = file.read(DefaultsMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return Fail(TDefaultsError::FileRead);
    return DecipherDefaults(bytes, key);
}

TDefaultsError WriteDefaultsFile(const QString& path, QByteArrayView text, QByteArrayView key,
                                 QString* reason) {
    const TDefaultsResult cipher = EncipherDefaults(text, key);
    if (!cipher.ok())
        return cipher.error;
    const QString folder = QFileInfo(path).absolutePath();
    // Only a folder failure sets `reason` here; for the write itself, `reason` is passed on to
    // WriteFileAtomically.
    if (!QDir().mkpath(folder)) {
        if (reason)
            *reason = QStringLiteral("the folder %1 cannot be made").arg(folder);
        return TDefaultsError::FileWrite;
    }
    if (!WriteFileAtomically(path, cipher.bytes, reason))
        return TDefaultsError::FileWrite;
    return TDefaultsError::None;
}

} // namespace r52

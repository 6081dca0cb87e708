/*
 * Checks access codes against the device's one-byte Latin-1 storage and converts them between text
 * and bytes. The storable check gates the conversion.
 */
#include "settings/access_code.h"

namespace r52 {

bool IsStorableCodeChar(QChar c) {
    const char16_t u = c.unicode();
    // This excludes the control ranges U+0000–U+001F and U+007F–U+009F, and everything above
    // U+00FF; "€" (U+20AC), for example, is refused.
    return (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u <= 0xFF);
}

QString UnstorableCodeChar(QStringView code) {
    for (qsizetype i = 0; i < code.size(); ++i) {
        if (IsStorableCodeChar(code[i]))
            continue;
        // A surrogate pair is returned whole, so the message names the full character and not half
        // of it.
        const bool pair =
            code[i].isHighSurrogate() && i + 1 < code.size() && code[i + 1].isLowSurrogate();
        return code.mid(i, pair ? 2 : 1).toString();
    }
    return {};
}

std::optional<QByteArray> AccessCodeBytes(QStringView code) {
    if (!UnstorableCodeChar(code).isEmpty())
        return std::nullopt;
    // All characters have been checked to be U+00FF or below, so toLatin1 loses nothing here.
    return code.toLatin1();
}

QString AccessCodeText(QByteArrayView bytes) {
    const qsizetype nul = bytes.indexOf('\0');
    // Without a NUL the whole byte array is the code.
    return QString::fromLatin1(nul < 0 ? bytes : bytes.first(nul));
}

QString UnstorableCodeText(QStringView code) {
    const QString bad = UnstorableCodeChar(code);
    if (bad.isEmpty())
        return {};
    return QStringLiteral(
               "The access code holds \"%1\", which the device cannot store. Use letters, "
               "digits and signs of Western European text (Latin-1).")
        .arg(bad);
}

} // namespace r52

/*
 * Converts event codes between stored bytes and edited text in three forms chosen by CodeKind: a
 * decimal byte, a Contact ID (a qualifier letter and eight hex digits), and a run of hex digits
 * packed two per byte, high nibble first. Parsing is lenient: missing or non-hex characters read
 * as 0, and a bad byte leaves 0, so validation belongs to EventCodeMask and IsEventCodeText. Test
 * periods, ping intervals and input timeouts are also converted between stored units and edited
 * values, clamped to their ranges.
 */
#include "settings/event_code.h"

#include "settings/settings_layout.h"

#include <QRegularExpression>
#include <algorithm>

namespace r52 {

namespace {

const char HexDigitChars[] = "0123456789ABCDEF";

// Masking to the low nibble keeps any argument inside the 16-character table.
QChar HexChar(unsigned nibble) {
    return QChar::fromLatin1(HexDigitChars[nibble & 0x0Fu]);
}

// Character `i` of the text as a nibble; beyond the end or not a hex digit: 0.
uint8_t NibbleAt(const QString& text, qsizetype i) {
    if (i < 0 || i >= text.size())
        return 0;
    const char16_t c = text[i].unicode();
    if (c >= u'0' && c <= u'9')
        return static_cast<uint8_t>(c - u'0');
    if (c >= u'A' && c <= u'F')
        return static_cast<uint8_t>(c - u'A' + 10);
    if (c >= u'a' && c <= u'f')
        return static_cast<uint8_t>(c - u'a' + 10);
    return 0;
}

uint8_t PairAt(const QString& text, qsizetype high, qsizetype low) {
    return static_cast<uint8_t>((NibbleAt(text, high) << 4) | NibbleAt(text, low));
}

// Digit i (from 0) of the nibbles packed high first from `first`.
unsigned DigitAt(const EventCodeBytes& code, std::size_t first, std::size_t i) {
    // E.g. first 1 and i 3 read byte code[2], low nibble.
    const uint8_t b = code[first + i / 2];
    return (i % 2 == 0) ? (b >> 4) : (b & 0x0Fu);
}

// An unknown qualifier shows as '?', which QualifierFromLetter turns back into 0.
QChar QualifierLetter(uint8_t q) {
    switch (q) {
    case QualifierNew:
        return u'E';
    case QualifierRestore:
        return u'R';
    case QualifierPrevious:
        return u'P';
    default:
        return u'?';
    }
}

uint8_t QualifierFromLetter(QChar c) {
    switch (c.unicode()) {
    case u'E':
        return QualifierNew;
    case u'R':
        return QualifierRestore;
    case u'P':
        return QualifierPrevious;
    default:
        return 0;
    }
}

// The layout is "E123 45 678": the qualifier letter, then digits 0..7 from byte 1 on, with a blank
// before digits 3 and 5.
QString ContactIdToText(const EventCodeBytes& code) {
    QString text(1, QualifierLetter(code[0]));
    for (std::size_t i = 0; i < 8; ++i) {
        if (i == 3 || i == 5)
            text += u' ';
        text += HexChar(DigitAt(code, 1, i));
    }
    return text;
}

EventCodeBytes ContactIdFromText(const QString& text) {
    EventCodeBytes code{};
    code[0] = QualifierNew;
    // Empty text or "0" gives qualifier New with all digits 0.
    if (text.isEmpty() || text == QLatin1String("0"))
        return code;
    code[0] = QualifierFromLetter(text[0]);
    // The positions skip the blanks at 4 and 7. E.g. "E123 45 678" gives bytes 0x12, 0x34, 0x56
    // and 0x78, which ContactIdToText turns back into the same text.
    code[1] = PairAt(text, 1, 2);
    code[2] = PairAt(text, 3, 5);
    code[3] = PairAt(text, 6, 8);
    code[4] = PairAt(text, 9, 10);
    return code;
}

QString HexDigitsToText(const EventCodeBytes& code, int digits) {
    // The digit count is clamped to 0..MaxHexDigits, so a negative count gives empty text.
    const auto n = static_cast<std::size_t>(std::clamp(digits, 0, MaxHexDigits));
    QString text;
    for (std::size_t i = 0; i < n; ++i)
        text += HexChar(DigitAt(code, 0, i));
    return text;
}

EventCodeBytes HexDigitsFromText(const QString& text) {
    EventCodeBytes code{};
    // Two characters per byte across the whole code; a shorter text leaves the remaining bytes 0.
    for (qsizetype i = 0; i < static_cast<qsizetype>(code.size()); ++i)
        code[static_cast<std::size_t>(i)] = PairAt(text, 2 * i, 2 * i + 1);
    return code;
}

EventCodeBytes ByteFromText(const QString& text) {
    EventCodeBytes code{};
    bool ok = false;
    // Decimal only; non-numeric text or a value above 255 leaves the byte 0.
    const uint value = text.toUInt(&ok, 10);
    if (ok && value <= 0xFF)
        code[0] = static_cast<uint8_t>(value);
    return code;
}

} // namespace

QString EventCodeToText(const EventCodeBytes& code, CodeKind kind, int digits) {
    switch (kind) {
    case CodeKind::Byte:
        return QString::number(code[0]);
    case CodeKind::ContactId:
        return ContactIdToText(code);
    case CodeKind::HexDigits:
        return HexDigitsToText(code, digits);
    }
    return {};
}

EventCodeBytes EventCodeFromText(const QString& text, CodeKind kind) {
    switch (kind) {
    case CodeKind::Byte:
        return ByteFromText(text);
    case CodeKind::ContactId:
        return ContactIdFromText(text);
    case CodeKind::HexDigits:
        return HexDigitsFromText(text);
    }
    return {};
}

QString EventCodeDisplayText(const QString& stored, CodeKind kind, bool hexSwitch) {
    // Only byte codes with the hex switch are shown in hex, e.g. stored "255" shows "FF"; empty
    // text, "-" and unparsable text pass through unchanged.
    if (!hexSwitch || kind != CodeKind::Byte || stored.isEmpty() || stored == QLatin1String("-"))
        return stored;
    bool ok = false;
    const uint value = stored.toUInt(&ok, 10);
    return ok ? QString::number(value, 16).toUpper() : stored;
}

// Whole hours, then whole minutes of the rest, dropping leftover seconds: 5430 s gives 1 h 30 min.
// A negative value gives a default period.
HoursMinutes TestPeriodFromSeconds(int32_t seconds) {
    if (seconds < 0)
        return {};
    return {seconds / 3600, (seconds % 3600) / 60};
}

int32_t TestPeriodToSeconds(HoursMinutes period) {
    const int h = std::clamp(period.hours, 0, TestPeriodMaxHours);
    const int m = std::clamp(period.minutes, 0, 59);
    return h * 3600 + m * 60;
}

HoursMinutes NormalizeTestPeriod(HoursMinutes period) {
    // A zero period becomes one minute, and at the maximum hour the minutes are dropped so the
    // period never exceeds TestPeriodMaxHours hours.
    if (period.hours == 0 && period.minutes == 0)
        period.minutes = 1;
    if (period.hours == TestPeriodMaxHours)
        period.minutes = 0;
    return period;
}

int PingMinutesFromSeconds(int32_t seconds) {
    // Whole minutes, leftover seconds dropped; negative gives 0.
    return seconds < 0 ? 0 : seconds / 60;
}

int32_t PingSecondsFromMinutes(int minutes) {
    return std::clamp(minutes, 0, PingMaxMinutes) * 60;
}

QString EventCodeMask(CodeKind kind, int digits, bool hexSwitch) {
    switch (kind) {
    case CodeKind::Byte:
        // The decimal alternation limits the value to 0..255; the hex form allows one or two
        // digits.
        return hexSwitch ? QStringLiteral("[0-9A-Fa-f]{1,2}")
                         : QStringLiteral("25[0-5]|2[0-4][0-9]|1{0,1}\\d{0,2}");
    case CodeKind::ContactId:
        return QStringLiteral("[ERPerp][\\dA-Fa-f]{3}\\x20[\\dA-Fa-f]{2}\\x20[\\dA-Fa-f]{3}");
    case CodeKind::HexDigits:
        return QStringLiteral("[\\dA-Fa-f]{%1}").arg(digits);
    }
    return QStringLiteral("\\d{1,3}");
}

bool IsEventCodeText(const QString& text, CodeKind kind, int digits) {
    if (text.isEmpty())
        return false;
    // Validates with the hex switch off, so byte codes must be decimal; the pattern is anchored so
    // the whole text has to match.
    const QRegularExpression mask(
        QRegularExpression::anchoredPattern(EventCodeMask(kind, digits, false)));
    return mask.match(text.toUpper()).hasMatch();
}

uint16_t InputTimeoutToStored(int delay) {
    // Negative delays count as 0, the quotient truncates, and results above 0xFFFF are capped to
    // fit 16 bits.
    const int stored = std::max(delay, 0) / settings_layout::InputTimeoutUnit;
    return static_cast<uint16_t>(std::min(stored, 0xFFFF));
}

int InputTimeoutFromStored(uint16_t stored) {
    // The unit is multiplied back, so a delay that was not a multiple of InputTimeoutUnit returns
    // rounded down.
    return stored * settings_layout::InputTimeoutUnit;
}

} // namespace r52

#pragma once

// Event codes: the six stored bytes of a code and its text form in each code
// kind, plus the period and delay conversions of the reporting settings.

#include <QString>
#include <array>
#include <cstdint>

namespace r52 {

using EventCodeBytes = std::array<uint8_t, 6>;

// The code kind of a network's protocol (catalogue key "ev"). Values outside
// 1..3 are possible in a catalogue; they convert to empty text and zero bytes.
enum class CodeKind : int {
    Byte = 1,      // one byte, decimal text
    ContactId = 2, // "E130 01 015"
    HexDigits = 3, // d hexadecimal digits, up to 12
};

inline constexpr int MaxHexDigits = 12;
inline constexpr int ContactIdTextLength = 11;

// Qualifier bytes of the Contact ID kind.
inline constexpr uint8_t QualifierNew = 1;      // "E"
inline constexpr uint8_t QualifierRestore = 3;  // "R"
inline constexpr uint8_t QualifierPrevious = 6; // "P"

// Stored bytes to text. Kind 3 shows the first `digits` digits (cut to
// 0..12). A Contact ID qualifier other than 1, 3 or 6 shows as "?", which
// reads back as qualifier 0.
[[nodiscard]] QString EventCodeToText(const EventCodeBytes& code, CodeKind kind, int digits = 0);

// Text to stored bytes. Never reads beyond the text: missing characters count
// as "0". Characters that are not hex digits count as 0 (lower-case hex
// digits are read as their value). Kind 1 text that is not a number 0..255
// stores 0. Kind 2: empty or "0" stores 01 00 00 00 00 00; a first character
// other than "E", "R", "P" stores qualifier 0.
[[nodiscard]] EventCodeBytes EventCodeFromText(const QString& text, CodeKind kind);

// What a code column shows: with the network's hex switch on, a kind-1 code
// (neither empty nor "-") shows as upper-case hex without leading zeros.
[[nodiscard]] QString EventCodeDisplayText(const QString& stored, CodeKind kind, bool hexSwitch);

// The pattern a code edit takes for a network (whole text, upper case forced
// before it is matched): kind 1 a byte in decimal (0..255, may be empty) or,
// with the codes-in-hex switch on, one or two hex digits; kind 2 "E130 01 015";
// kind 3 exactly `digits` hex digits; any other kind up to three digits.
[[nodiscard]] QString EventCodeMask(CodeKind kind, int digits, bool hexSwitch);
// True when the whole `text` (upper-cased) fits the mask of the kind with the
// switch off and is not empty: a code as it is stored and shown.
[[nodiscard]] bool IsEventCodeText(const QString& text, CodeKind kind, int digits);

struct HoursMinutes {
    int hours = 0;
    int minutes = 0;
    friend bool operator==(const HoursMinutes&, const HoursMinutes&) = default;
};

inline constexpr int TestPeriodMaxHours = 168;
inline constexpr int TestDelayMaxHours = 24;
inline constexpr int PingMaxMinutes = 1440;

// Test report period. Negative seconds show as 0 h 0 min; the store clamps
// hours to 0..168 and minutes to 0..59.
[[nodiscard]] HoursMinutes TestPeriodFromSeconds(int32_t seconds);
[[nodiscard]] int32_t TestPeriodToSeconds(HoursMinutes period);
// The rule applied when an edit is left: 0:00 becomes 0:01, 168:xx becomes 168:00.
[[nodiscard]] HoursMinutes NormalizeTestPeriod(HoursMinutes period);

// Ping period: minutes (clamped to 0..1440 on store) <-> seconds.
[[nodiscard]] int PingMinutesFromSeconds(int32_t seconds);
[[nodiscard]] int32_t PingSecondsFromMinutes(int minutes);

// Input delay: stored as delay / 20 in 16 bits (clamped), shown as stored x 20.
[[nodiscard]] uint16_t InputTimeoutToStored(int delay);
[[nodiscard]] int InputTimeoutFromStored(uint16_t stored);

} // namespace r52

/*
 * Covers the conversions between event code text and the six stored bytes for each CodeKind, the
 * display and validation helpers built on them, and the helpers that convert and clamp test
 * periods, ping intervals and input timeouts. Each case goes from text to bytes with
 * EventCodeFromText and back with EventCodeToText, so the expected shown text is what the stored
 * bytes read as, not the input. In these cases the converters refuse nothing, and missing or bad
 * characters count as zero. The strict whole-text check belongs to IsEventCodeText and
 * EventCodeMask.
 */
#include "settings/event_code.h"

#include <gtest/gtest.h>

namespace r52 {
namespace {

std::string Hex(const EventCodeBytes& b) {
    std::string s;
    // Each byte takes two hex digits and a blank, plus the terminating NUL.
    char buf[4];
    for (uint8_t x : b) {
        std::snprintf(buf, sizeof buf, "%02X ", x);
        s += buf;
    }
    // Drops the blank after the last byte, so six bytes read as "82 00 00 00 00 00".
    s.pop_back();
    return s;
}

struct TextCase {
    const char* text;
    CodeKind kind;
    int digits;
    const char* stored;
    const char* shown; // text read back from the stored bytes
};

TEST(EventCode, TextToBytesAndBack) {
    // Byte kind stores the decimal in the first byte (130 is 0x82). Contact ID stores a qualifier
    // byte (E as 01, R as 03, P as 06), then its eight digits two per byte, so "E130 01 015" gives
    // 13 00 10 15. "0" and the empty text store qualifier 01 and zeros.
    const TextCase cases[] = {
        {"130", CodeKind::Byte, 0, "82 00 00 00 00 00", "130"},
        {"0", CodeKind::Byte, 0, "00 00 00 00 00 00", "0"},
        {"255", CodeKind::Byte, 0, "FF 00 00 00 00 00", "255"},
        {"E123 45 678", CodeKind::ContactId, 0, "01 12 34 56 78 00", "E123 45 678"},
        {"E130 01 015", CodeKind::ContactId, 0, "01 13 00 10 15 00", "E130 01 015"},
        {"R602 00 000", CodeKind::ContactId, 0, "03 60 20 00 00 00", "R602 00 000"},
        {"P1AB CD EF0", CodeKind::ContactId, 0, "06 1A BC DE F0 00", "P1AB CD EF0"},
        {"0", CodeKind::ContactId, 0, "01 00 00 00 00 00", "E000 00 000"},
        {"", CodeKind::ContactId, 0, "01 00 00 00 00 00", "E000 00 000"},
        {"12AB", CodeKind::HexDigits, 4, "12 AB 00 00 00 00", "12AB"},
        {"12AB", CodeKind::HexDigits, 8, "12 AB 00 00 00 00", "12AB0000"},
        {"123456789ABCDEF", CodeKind::HexDigits, 12, "12 34 56 78 9A BC", "123456789ABC"},
        {"", CodeKind::HexDigits, 3, "00 00 00 00 00 00", "000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const EventCodeBytes bytes = EventCodeFromText(QString::fromLatin1(c.text), c.kind);
        EXPECT_EQ(Hex(bytes), c.stored);
        EXPECT_EQ(EventCodeToText(bytes, c.kind, c.digits).toStdString(), c.shown);
    }
}

TEST(EventCode, MalformedTextNeverReadsPastItsEnd) {
    const TextCase cases[] = {
        // Missing characters count as "0".
        {"E1", CodeKind::ContactId, 0, "01 10 00 00 00 00", "E100 00 000"},
        {"R13", CodeKind::ContactId, 0, "03 13 00 00 00 00", "R130 00 000"},
        {"E130 01", CodeKind::ContactId, 0, "01 13 00 10 00 00", "E130 01 000"},
        {"E", CodeKind::ContactId, 0, "01 00 00 00 00 00", "E000 00 000"},
        // An unknown qualifier stores 0 and shows as "?".
        {"X130 01 015", CodeKind::ContactId, 0, "00 13 00 10 15 00", "?130 01 015"},
        {"e130 01 015", CodeKind::ContactId, 0, "00 13 00 10 15 00", "?130 01 015"},
        // Lower-case digits are hex digits; anything else counts as 0.
        {"E1ab cd ef0", CodeKind::ContactId, 0, "01 1A BC DE F0 00", "E1AB CD EF0"},
        {"E1Z3 01 015", CodeKind::ContactId, 0, "01 10 30 10 15 00", "E103 01 015"},
        {"E130 01 015 99", CodeKind::ContactId, 0, "01 13 00 10 15 00", "E130 01 015"},
        {"1g", CodeKind::HexDigits, 2, "10 00 00 00 00 00", "10"},
        // Kind 1 that is no number 0..255 stores 0.
        {"256", CodeKind::Byte, 0, "00 00 00 00 00 00", "0"},
        {"-1", CodeKind::Byte, 0, "00 00 00 00 00 00", "0"},
        {"abc", CodeKind::Byte, 0, "00 00 00 00 00 00", "0"},
        {"", CodeKind::Byte, 0, "00 00 00 00 00 00", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const EventCodeBytes bytes = EventCodeFromText(QString::fromLatin1(c.text), c.kind);
        EXPECT_EQ(Hex(bytes), c.stored);
        EXPECT_EQ(EventCodeToText(bytes, c.kind, c.digits).toStdString(), c.shown);
    }
}

TEST(EventCode, UnknownKindGivesEmptyTextAndZeroBytes) {
    // 7 is no CodeKind value used here, so both directions give nothing: empty text and six zero
    // bytes.
    const auto other = static_cast<CodeKind>(7);
    EXPECT_TRUE(EventCodeToText({1, 2, 3, 4, 5, 6}, other, 4).isEmpty());
    EXPECT_EQ(EventCodeFromText("E130 01 015", other), EventCodeBytes{});
}

TEST(EventCode, HexDigitCountIsBounded) {
    const EventCodeBytes b{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    // Six bytes hold at most 12 digits, so a larger count shows all 12 and a negative one shows
    // nothing.
    EXPECT_EQ(EventCodeToText(b, CodeKind::HexDigits, 99), "123456789ABC");
    EXPECT_EQ(EventCodeToText(b, CodeKind::HexDigits, -3), "");
}

TEST(EventCode, HexSwitchShowsKindOneCodesInHex) {
    struct Case {
        const char* stored;
        CodeKind kind;
        bool hex;
        const char* shown;
    };
    // With hex on, a Byte code's decimal text is shown in hex (255 as FF, 130 as 82) and 0 stays
    // "0". A "-" or empty text passes through unchanged, and the other kinds ignore the switch.
    const Case cases[] = {
        {"255", CodeKind::Byte, true, "FF"},
        {"130", CodeKind::Byte, true, "82"},
        {"0", CodeKind::Byte, true, "0"},
        {"-", CodeKind::Byte, true, "-"},
        {"", CodeKind::Byte, true, ""},
        {"255", CodeKind::Byte, false, "255"},
        {"12AB", CodeKind::HexDigits, true, "12AB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(EventCodeDisplayText(QString::fromLatin1(c.stored), c.kind, c.hex).toStdString(),
                  c.shown);
    }
}

TEST(EventCode, WholeTextsAreCheckedByTheirKindsMask) {
    const struct {
        const char* text;
        CodeKind kind;
        int digits;
        bool valid;
    } cases[] = {
        {"0", CodeKind::Byte, 0, true},
        {"255", CodeKind::Byte, 0, true},
        {"256", CodeKind::Byte, 0, false},
        {"", CodeKind::Byte, 0, false},
        {"1F", CodeKind::Byte, 0, false},
        {"e130 01 015", CodeKind::ContactId, 0, true},
        {"P6A2 0B 1FF", CodeKind::ContactId, 0, true},
        {"X130 01 015", CodeKind::ContactId, 0, false},
        {"E130 01 15", CodeKind::ContactId, 0, false},
        {"E13001015", CodeKind::ContactId, 0, false},
        {"0a0B", CodeKind::HexDigits, 4, true},
        {"0A0", CodeKind::HexDigits, 4, false},
        {"0A0BC", CodeKind::HexDigits, 4, false},
        {"0G0B", CodeKind::HexDigits, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsEventCodeText(QString::fromLatin1(c.text), c.kind, c.digits), c.valid);
    }
    // The mask follows the hex switch: Byte kind with hex on takes one or two hex digits, and an
    // unknown kind falls back to up to three decimal digits.
    EXPECT_EQ(EventCodeMask(CodeKind::Byte, 0, true), QStringLiteral("[0-9A-Fa-f]{1,2}"));
    EXPECT_EQ(EventCodeMask(static_cast<CodeKind>(7), 0, false), QStringLiteral("\\d{1,3}"));
}

TEST(Periods, TestPeriodSecondsAndHoursMinutes) {
    // 2 hours 30 minutes is 2*3600 + 30*60 = 9000 seconds. Leftover seconds are dropped and
    // negative values give 0:00.
    EXPECT_EQ(TestPeriodToSeconds({2, 30}), 9000);
    EXPECT_EQ(TestPeriodFromSeconds(9000), (HoursMinutes{2, 30}));
    EXPECT_EQ(TestPeriodFromSeconds(59), (HoursMinutes{0, 0}));
    EXPECT_EQ(TestPeriodFromSeconds(168 * 3600 + 59 * 60 + 59), (HoursMinutes{168, 59}));
    EXPECT_EQ(TestPeriodFromSeconds(-1), (HoursMinutes{0, 0}));
    // Hours and minutes are clamped to at most 168 hours 59 minutes before conversion.
    EXPECT_EQ(TestPeriodToSeconds({200, 75}), 168 * 3600 + 59 * 60) << "clamped";
    // Normalizing raises 0:00 to one minute and lowers 168:30 to 168:00, so the largest normalized
    // period has no minutes.
    EXPECT_EQ(NormalizeTestPeriod({0, 0}), (HoursMinutes{0, 1}));
    EXPECT_EQ(NormalizeTestPeriod({168, 30}), (HoursMinutes{168, 0}));
    EXPECT_EQ(NormalizeTestPeriod({5, 30}), (HoursMinutes{5, 30}));
}

TEST(Periods, PingAndInputDelay) {
    // Ping minutes convert to seconds and are capped at 86400 (one day), and seconds convert back
    // to whole minutes rounded down, with negatives giving 0.
    EXPECT_EQ(PingSecondsFromMinutes(1440), 86400);
    EXPECT_EQ(PingSecondsFromMinutes(5000), 86400);
    EXPECT_EQ(PingMinutesFromSeconds(119), 1);
    EXPECT_EQ(PingMinutesFromSeconds(-60), 0);
    // The stored input timeout counts steps of 20: 25 stores as 1 (rounded down) and reads back as
    // 20. Negatives store 0, and results above 16 bits are capped at 0xFFFF (2000000 / 20 =
    // 100000).
    EXPECT_EQ(InputTimeoutToStored(25), 1);
    EXPECT_EQ(InputTimeoutFromStored(1), 20);
    EXPECT_EQ(InputTimeoutToStored(1200000), 60000);
    EXPECT_EQ(InputTimeoutToStored(-40), 0);
    EXPECT_EQ(InputTimeoutToStored(2000000), 0xFFFF);
}

} // namespace
} // namespace r52

/*
 * Checks the production CRC table against a table built here from the reflected shift rule, with
 * entry 0x5F as the one deliberate difference. Check values confirm that only inputs whose
 * register reaches that entry get a different sum. Further tests cover the range overload's bounds
 * and the key stream: its index wraps at 256, it takes the low byte of a table entry, and applying
 * it twice restores the bytes.
 */
#include "protocol/crc16.h"

#include <gtest/gtest.h>
#include <string_view>
#include <vector>

namespace r52 {
namespace {

std::span<const uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The table of the plain rule, built independently of the production table.
uint16_t PlainRuleEntry(unsigned i) {
    // Eight shift steps fold in the constant whenever a set low bit drops out. For example, i = 1
    // goes through 0x8408, 0x4204, 0x2102, 0x1081, 0x8C48, 0x4624, 0x2312 and ends at 0x1189.
    unsigned c = i;
    for (int bit = 0; bit < 8; ++bit)
        c = (c & 1u) ? (c >> 1) ^ 0x8408u : c >> 1;
    return static_cast<uint16_t>(c);
}

uint16_t PlainRuleCrc(std::span<const uint8_t> bytes) {
    unsigned c = 0;
    // The low byte of register XOR input picks the entry, and the register's high byte moves down.
    // The register starts at 0 and gets no final XOR.
    for (uint8_t b : bytes)
        c = PlainRuleEntry((c ^ b) & 0xFF) ^ (c >> 8);
    return static_cast<uint16_t>(c);
}

TEST(Crc16Table, FollowsTheReflectedRuleExceptEntry5F) {
    for (unsigned i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        // Only this index departs from the rule. The production table holds 0x0072 where the rule
        // gives 0xAA72, as the check after the loop pins.
        if (i == 0x5F)
            EXPECT_EQ(Crc16Table[i], 0x0072);
        else
            EXPECT_EQ(Crc16Table[i], PlainRuleEntry(i));
    }
    EXPECT_EQ(PlainRuleEntry(0x5F), 0xAA72);
}

TEST(Crc16, CheckValues) {
    struct Case {
        std::string_view input;
        uint16_t expected;
    };
    const Case cases[] = {
        {"abc", 0x58E9},       // never reaches entry 0x5F: same as the plain rule
        {"_", 0x0072},         // reaches the patched entry directly
        {"123456789", 0x2189}, // the catalogued check value of the plain rule
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(Crc16(Bytes(c.input)), c.expected);
    }
}

TEST(Crc16, DiffersFromPlainRuleOnlyWhenRegisterPassesEntry5F) {
    // The first byte makes (c ^ b) & 0xFF == 0x5F at the first step.
    const std::vector<uint8_t> first5F = {0x5F, 0x01, 0x02};
    EXPECT_NE(Crc16(first5F), PlainRuleCrc(first5F));
    const std::vector<uint8_t> avoids = {0x01, 0x02, 0x03};
    EXPECT_EQ(Crc16(avoids), PlainRuleCrc(avoids));
}

TEST(Crc16, RangeOverloadCoversStartAndCountAndNeverReadsPastTheEnd) {
    const std::vector<uint8_t> buf = {'x', 'x', 'a', 'b', 'c'};
    // Start 2 with count 3 covers "abc". A count of 1000 is cut to the 3 bytes left. A start equal
    // to the size reads nothing, so the register stays 0.
    EXPECT_EQ(Crc16(buf, 2, 3), 0x58E9);
    EXPECT_EQ(Crc16(buf, 2, 1000), 0x58E9);
    EXPECT_EQ(Crc16(buf, 5, 1), 0);
}

TEST(KeyStream, WrapsAfter255AndUsesLowBytesOfTable) {
    std::vector<uint8_t> zeros(4, 0);
    ApplyKeyStream(zeros, 0xFE);
    // The indices run 0xFE, 0xFF, 0x00, 0x01, so the index wraps at 256 instead of growing.
    EXPECT_EQ(zeros[0], KeyByte(0xFE));
    EXPECT_EQ(zeros[1], KeyByte(0xFF));
    EXPECT_EQ(zeros[2], KeyByte(0x00));
    EXPECT_EQ(zeros[3], KeyByte(0x01));
    // 0x72 is the low byte of the patched entry 0x0072. 0x15F gives the same byte because only its
    // low eight bits select the entry.
    EXPECT_EQ(KeyByte(0x5F), 0x72);
    EXPECT_EQ(KeyByte(0x15F), KeyByte(0x5F));
}

TEST(KeyStream, AppliedTwiceRestoresTheBytes) {
    std::vector<uint8_t> bytes(600);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 31 + 7);
    const auto original = bytes;
    ApplyKeyStream(bytes, 0xC3);
    EXPECT_NE(bytes, original);
    // The same start index undoes the first pass, so one function serves for both masking and
    // unmasking.
    ApplyKeyStream(bytes, 0xC3);
    EXPECT_EQ(bytes, original);
}

} // namespace
} // namespace r52

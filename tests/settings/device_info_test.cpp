/*
 * Covers ParseDeviceInfo on records built by InfoRecord. The boot loader text sits at offset 1 and
 * the firmware text at offset 22, each at most 21 bytes, the serial is a little-endian 32-bit
 * value at offsets 43 to 46, and profile text starts at offset 60. The parser splits words at
 * blanks and commas and takes the model as the firmware field's second word. It ends each text at
 * a NUL or at its field's end, and fills only the fields the record is long enough to hold. A
 * frame is parsed only up to its set length.
 */
#include "settings/device_info.h"

#include <gtest/gtest.h>
#include <vector>

namespace r52 {
namespace {

std::vector<uint8_t> InfoRecord(const char* boot, const char* firmware, uint32_t serial,
                                const QByteArray& profile) {
    // The record is zero-filled, so a text shorter than 21 bytes is followed by a NUL, and byte 0
    // stays zero.
    std::vector<uint8_t> d(60 + static_cast<std::size_t>(profile.size()), 0);
    // At most 21 bytes are copied, so a longer text is cut off at its field's end and its NUL is
    // not copied.
    std::copy_n(boot, std::min<std::size_t>(std::strlen(boot), 21), d.begin() + 1);
    std::copy_n(firmware, std::min<std::size_t>(std::strlen(firmware), 21), d.begin() + 22);
    for (int i = 0; i < 4; ++i)
        d[43 + i] = static_cast<uint8_t>(serial >> (8 * i));
    std::copy(profile.begin(), profile.end(), d.begin() + 60);
    return d;
}

TEST(DeviceInfo, ReadsVersionsSerialAndProfile) {
    const auto d = InfoRecord("B2.01,2013 x", "V121122 R52C more", 4000000000u,
                              QByteArray("[R52C]\r\ninC=5\r\n\0junk", 20));
    const TDeviceInfo info = ParseDeviceInfo(d);
    EXPECT_EQ(info.bootLoaderVersion, "B2.01");
    EXPECT_EQ(info.firmwareVersion, "V121122");
    EXPECT_EQ(info.model, "R52C");
    EXPECT_TRUE(info.hasSerial);
    EXPECT_EQ(info.serial, 4000000000u);
    // The serial 4000000000 lies above the signed 32-bit range, so it must be read as unsigned.
    EXPECT_EQ(info.profileText, "[R52C]\r\ninC=5\r\n");
}

TEST(DeviceInfo, WordsSplitAtBlanksAndCommas) {
    struct Case {
        const char* boot;
        const char* firmware;
        const char* bootWord;
        const char* fw;
        const char* model;
    };
    // Leading blanks are skipped and a comma ends a word just as a blank does; an empty boot field
    // gives an empty word, and a firmware field with one word gives no model.
    const Case cases[] = {
        {"B1 2", "V150512 R52", "B1", "V150512", "R52"},
        {"  B1,", "  V150512   R52 ", "B1", "V150512", "R52"},
        {"", "V150512", "", "V150512", ""},
        // 21 characters without a NUL: the text ends at the field's end.
        {"ABCDEFGHIJKLMNOPQRSTU", "V123456 R52CXXXXXXXXXXX", "ABCDEFGHIJKLMNOPQRSTU", "V123456",
         "R52CXXXXXXXXX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firmware);
        const TDeviceInfo info = ParseDeviceInfo(InfoRecord(c.boot, c.firmware, 1, {}));
        EXPECT_EQ(info.bootLoaderVersion.toStdString(), c.bootWord);
        EXPECT_EQ(info.firmwareVersion.toStdString(), c.fw);
        EXPECT_EQ(info.model.toStdString(), c.model);
        EXPECT_TRUE(info.profileText.isEmpty());
    }
}

TEST(DeviceInfo, ShortRecordsYieldEmptyFieldsWithoutOverread) {
    // The full record is 62 bytes: 60 fixed bytes and the two profile bytes.
    const auto full = InfoRecord("B1", "V121122 R52C", 77, "ab");
    struct Case {
        std::size_t size;
        const char* fw;
        bool hasSerial;
        const char* profile;
    };
    // Cut at 25 bytes, only "V12" of the firmware field (offsets 22 to 24) is present. The serial
    // needs bytes up to offset 46, so 46 bytes give none and 47 do. Each byte past 60 adds one
    // profile character.
    const Case cases[] = {
        {0, "", false, ""},         {1, "", false, ""},          {25, "V12", false, ""},
        {46, "V121122", false, ""}, {47, "V121122", true, ""},   {60, "V121122", true, ""},
        {61, "V121122", true, "a"}, {62, "V121122", true, "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // An exact-size copy lets the sanitizers catch any read past the end.
        const std::vector<uint8_t> d(full.begin(), full.begin() + static_cast<long>(c.size));
        const TDeviceInfo info = ParseDeviceInfo(d);
        EXPECT_EQ(info.firmwareVersion.toStdString(), c.fw);
        EXPECT_EQ(info.hasSerial, c.hasSerial);
        // A missing serial reads as 0.
        EXPECT_EQ(info.serial, c.hasSerial ? 77u : 0u);
        EXPECT_EQ(info.profileText.toStdString(), c.profile);
    }
}

TEST(DeviceInfo, FrameRecordUsesItsLength) {
    TDeviceFrame f;
    InitFrame(f, 1, 0);
    const auto d = InfoRecord("B1", "V121122 R52C", 77, "[x]");
    SetFrameData(f, d);
    f.DataArea()[d.size()] = 'Z'; // beyond Length: never read
    EXPECT_EQ(ParseDeviceInfo(f).profileText, "[x]");
    // "V121122 " fills offsets 22 to 29, so "R52C" starts at offset 30 of the record, which this
    // shorter length leaves outside the data.
    f.SetLength(19 + 30);
    EXPECT_EQ(ParseDeviceInfo(f).model, "") << "the model word lies past the data";
}

} // namespace
} // namespace r52

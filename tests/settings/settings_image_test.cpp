/*
 * Pins the byte layout of a settings record and the rules for merging one record into another.
 * TSettingsImage wraps a TDeviceFrame and offers typed getters and setters over its data area. The
 * tests write a field, then read the raw bytes back with U8, which fixes each offset, byte order
 * and bit mask. CheckAccessCode compares a held code with the admin and user codes in a record.
 * MergeSettings copies a file record onto a device record but keeps guarded ranges from the device
 * unless both records grant the matching right, and it refuses mismatched frame types and the
 * foreign types tested.
 */
#include "protocol/crc16.h"
#include "settings/settings_image.h"

#include <gtest/gtest.h>
#include <set>

namespace r52 {
namespace {

namespace sl = settings_layout;
using enum ReportingNetwork;

// Sets each byte to i*mul+add modulo 256, then the frame type. Two records with different
// multipliers differ at most offsets, so a merge result shows which side each byte came from.
TDeviceFrame PatternRecord(uint8_t type, int mul, int add) {
    TDeviceFrame f;
    for (std::size_t i = 0; i < f.bytes.size(); ++i)
        f.bytes[i] = static_cast<uint8_t>(static_cast<int>(i) * mul + add);
    f.SetFrameType(type);
    return f;
}

// Data offsets at which two records differ.
std::set<std::size_t> DataDiff(const TDeviceFrame& a, const TDeviceFrame& b) {
    std::set<std::size_t> out;
    for (std::size_t i = 0; i < FrameMaxDataSize; ++i)
        if (a.DataArea()[i] != b.DataArea()[i])
            out.insert(i);
    return out;
}

// Compares width bytes from offset in the merged record against the record they should come from,
// and names the field on failure.
void ExpectFrom(const TDeviceFrame& merged, const TDeviceFrame& from, std::size_t offset,
                std::size_t width, const char* what) {
    for (std::size_t i = offset; i < offset + width; ++i)
        EXPECT_EQ(merged.DataArea()[i], from.DataArea()[i]) << what << " at data offset " << i;
}

TEST(SettingsLayout, OffsetsArePinned) {
    // Wire contract: the device reads these positions.
    EXPECT_EQ(sl::AccountId[1], 24u);
    EXPECT_EQ(sl::CentralUnitRestoreCode[1], 182u);
    EXPECT_EQ(sl::NetworkEventCodes[1] - sl::NetworkEventCodes[0], 54u);
    // Network 2's event-code block holds nine codes and ends where the speed byte begins, and the
    // two network blocks start 54 bytes apart.
    EXPECT_EQ(sl::NetworkEventCodes[1] + 9 * sl::EventCodeSize, sl::Speed);
    // The two input blocks lie back to back and the second ends at 395; the three-byte date stamp
    // closes the data area.
    EXPECT_EQ(sl::InputBlock[0] + sl::InputBlockSize, sl::InputBlock[1]);
    EXPECT_EQ(sl::InputBlock[1] + sl::InputBlockSize, 395u);
    EXPECT_EQ(sl::DateStamp + 3, sl::DataSize);
    EXPECT_EQ(sl::RecordSize, FrameMaxSize);
}

TEST(SettingsImage, EmptyImageIsTypeFourHeaderOnly) {
    // A default image is a type 4 record of length 19 whose data area is all zero.
    const TSettingsImage image;
    EXPECT_EQ(image.Record().FrameType(), 4);
    EXPECT_EQ(image.Record().Length(), 19);
    for (uint8_t b : image.Data())
        EXPECT_EQ(b, 0);
}

TEST(SettingsImage, Int32FieldsAreLittleEndianAtTheirOffsets) {
    TSettingsImage image;
    // Each value is four bytes little-endian: -2 at 24 is FE FF FF FF, 9000 (0x2328) at 12 is 28
    // 23 00 00, and 0x12345678 at 36 is 78 56 34 12.
    image.SetAccountId(Net2, -2);
    image.SetTestPeriodSeconds(Net1, 9000);
    image.SetRadioKey(Net1, 0x12345678);
    EXPECT_EQ(image.U8(24), 0xFE);
    EXPECT_EQ(image.U8(27), 0xFF);
    EXPECT_EQ(image.U8(12), 0x28);
    EXPECT_EQ(image.U8(13), 0x23);
    EXPECT_EQ(image.U8(36), 0x78);
    EXPECT_EQ(image.U8(39), 0x12);
    EXPECT_EQ(image.AccountId(Net2), -2);
    EXPECT_EQ(image.TestPeriodSeconds(Net1), 9000);
    EXPECT_EQ(image.RadioKey(Net1), 0x12345678);
    // The differing bytes are 4 for the account id, 2 for the test period and 4 for the radio key,
    // which gives 10, so the setters touch nothing else.
    EXPECT_EQ(DataDiff(image.Record(), TSettingsImage().Record()).size(), 10u);
}

TEST(SettingsImage, NibbleFieldsKeepTheirNeighbours) {
    TSettingsImage image;
    // Byte 244 is preloaded with a high nibble to show the repeater id fills only the low one:
    // 0xA0 with 0x1F gives 0xAF.
    image.SetU8(244, 0xA0);
    image.SetMciRepeaterId(0x1F); // only the low nibble is taken
    EXPECT_EQ(image.U8(244), 0xAF);
    // Byte 236 holds event repetitions high and code repetitions low (8 and 3 give 0x83); byte 238
    // holds test repetitions high and a copy of the code repetitions low (5 and 3 give 0x53).
    image.SetEventRepetitions(Net1, 8);
    image.SetCodeRepetitions(Net1, 3);
    image.SetTestRepetitions(Net1, 5);
    EXPECT_EQ(image.U8(236), 0x83);
    EXPECT_EQ(image.U8(238), 0x53) << "code repetitions are written to both bytes";
    // For network 2, byte 241 holds the system code low and the subgroup code high, so 2 and 7
    // give 0x72.
    image.SetSystemCode(Net2, 2);
    image.SetSubgroupCode(Net2, 7);
    EXPECT_EQ(image.U8(241), 0x72);
    EXPECT_EQ(image.SystemCode(Net2), 2);
    EXPECT_EQ(image.SubgroupCode(Net2), 7);
}

TEST(SettingsImage, FlagsMapToTheirBits) {
    struct Case {
        const char* name;
        void (TSettingsImage::*set)(ReportingNetwork, bool);
        ReportingNetwork net;
        std::size_t offset;
        uint8_t mask;
    };
    const Case cases[] = {
        {"net1 on", &TSettingsImage::SetNetworkOn, Net1, 205, 0x01},
        {"net2 on", &TSettingsImage::SetNetworkOn, Net2, 205, 0x02},
        {"net2 panel account", &TSettingsImage::SetUsesPanelAccount, Net2, 205, 0x20},
        {"net1 test no event", &TSettingsImage::SetTestSendWhenNoEvent, Net1, 201, 0x80},
        {"net2 test no event", &TSettingsImage::SetTestSendWhenNoEvent, Net2, 202, 0x80},
        {"net1 ping no event", &TSettingsImage::SetPingSendWhenNoEvent, Net1, 201, 0x40},
        {"net2 ping no event", &TSettingsImage::SetPingSendWhenNoEvent, Net2, 202, 0x40},
    };
    // Each flag is set on an all-zero byte, which must then equal its mask alone. It is then
    // cleared on an all-ones byte, which must then equal the inverted mask, so no setter disturbs
    // another bit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSettingsImage image;
        image.SetU8(c.offset, 0x00);
        (image.*c.set)(c.net, true);
        EXPECT_EQ(image.U8(c.offset), c.mask);
        image.SetU8(c.offset, 0xFF);
        (image.*c.set)(c.net, false);
        EXPECT_EQ(image.U8(c.offset), static_cast<uint8_t>(~c.mask));
    }
}

TEST(SettingsImage, MciHintIsWrittenToBothIdentificationBytes) {
    TSettingsImage image;
    // Bytes 199 and 200 hold the identification of networks 1 and 2 below bit 0x80, and the MCI
    // hint sets 0x80 in both: 2 becomes 0x82 and 1 becomes 0x81.
    image.SetIdentification(Net1, 2);
    image.SetIdentification(Net2, 1);
    image.SetMciHint(true);
    EXPECT_EQ(image.U8(199), 0x82);
    EXPECT_EQ(image.U8(200), 0x81);
    EXPECT_EQ(image.Identification(Net1), 2);
    image.SetIdentification(Net1, 0x7F);
    EXPECT_TRUE(image.MciHint()) << "identification leaves the hint bit alone";
}

TEST(SettingsImage, SpeedByte0x83IsCode3At4800WithMciInactive) {
    TSettingsImage image;
    // Byte 506 holds the speed code in its low bits; its 0x80 bit is set while MCI is inactive. So
    // 0x83 reads as code 3, and activating MCI clears the bit, leaving 0x03.
    image.SetU8(506, 0x83);
    EXPECT_EQ(image.SpeedCode(), 3);
    EXPECT_EQ(SpeedCodeBaud(image.SpeedCode()), 4800);
    EXPECT_FALSE(image.MciActive());
    image.SetMciActive(true);
    EXPECT_EQ(image.U8(506), 0x03);
    // Speed code and MCI state change independently, so code 5 with MCI inactive gives 0x85.
    image.SetSpeedCode(5);
    image.SetMciActive(false);
    EXPECT_EQ(image.U8(506), 0x85);
    // Codes outside the table, such as 0 and 6, map to baud 0.
    EXPECT_EQ(SpeedCodeBaud(0), 0);
    EXPECT_EQ(SpeedCodeBaud(6), 0);
}

TEST(SettingsImage, AccessCodesAreNulPaddedAndCutAtTheFirstNul) {
    TSettingsImage image;
    // The admin code fills 218 to 223 and the user code 224 to 229. The marker at 224 shows that a
    // six-character admin code fills its field exactly without spilling over.
    image.Data()[224] = 'u';
    ASSERT_TRUE(image.SetAdminCode("123456"));
    EXPECT_EQ(image.U8(223), '6') << "six characters leave no terminating NUL";
    EXPECT_EQ(image.U8(224), 'u') << "the user code is untouched";
    // Shorter codes are padded with NUL, so "abcd" leaves 228 and 229 zero, and reading stops at
    // the first NUL.
    ASSERT_TRUE(image.SetUserCode("abcd"));
    EXPECT_EQ(image.U8(228), 0);
    EXPECT_EQ(image.U8(229), 0);
    EXPECT_EQ(image.AdminCode(), "123456");
    EXPECT_EQ(image.UserCode(), "abcd");

    // A code must have four to six characters and no NUL inside. Empty, three-character,
    // seven-character and NUL-containing codes are refused and leave the stored admin code
    // unchanged.
    const QByteArray refused[] = {"", "123", "1234567",
                                  QByteArray("12\0"
                                             "45",
                                             5)};
    for (const auto& code : refused) {
        SCOPED_TRACE(code.toHex().toStdString());
        EXPECT_FALSE(image.SetAdminCode(code));
        EXPECT_EQ(image.AdminCode(), "123456");
    }
}

TEST(CheckAccessCode, AdminUserOrNone) {
    TSettingsImage image;
    ASSERT_TRUE(image.SetAdminCode("9999"));
    ASSERT_TRUE(image.SetUserCode("1111"));
    struct Case {
        QByteArray held;
        int expected;
    };
    const Case cases[] = {
        {"9999", 1}, {"1111", 0}, {"99990", -1}, {"999", -1}, {"", -1}, {"813592", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held.toStdString());
        // Returns 1 when the held code equals the admin code, 0 when it equals the user code, and
        // -1 otherwise; a longer or shorter code sharing a prefix does not match.
        EXPECT_EQ(CheckAccessCode(c.held, image.Record()), c.expected);
    }
    ASSERT_TRUE(image.SetUserCode("9999"));
    // When both stored codes are equal the result is 1, so the admin comparison comes first.
    EXPECT_EQ(CheckAccessCode("9999", image.Record()), 1) << "equal codes: admin wins";
    ASSERT_TRUE(image.SetAdminCode("AbCd"));
    EXPECT_EQ(CheckAccessCode("abcd", image.Record()), -1) << "case-sensitive";
}

TEST(SettingsImage, ChecksumCoversTwoTo509HighByteFirst) {
    // The CRC covers data offsets 2 to 509, which is 508 bytes, and is stored high byte first at 0
    // and 1. Flipping a bit at 509, the last covered byte, must change the computed value.
    TSettingsImage image(PatternRecord(4, 7, 3));
    image.SetChecksum();
    const uint16_t expected = Crc16(image.Data(), 2, 508);
    EXPECT_EQ(image.U8(0), expected >> 8);
    EXPECT_EQ(image.U8(1), expected & 0xFF);
    EXPECT_EQ(image.StoredChecksum(), expected);
    image.Data()[509] ^= 1;
    EXPECT_NE(image.ComputeChecksum(), expected);
}

TEST(SettingsImage, DateStampIsYearMinus2000MonthDay) {
    TSettingsImage image;
    image.SetDateStamp(QDate(2026, 12, 31));
    // Offsets 507 to 509 hold year minus 2000, month and day, so 2026-12-31 is stored as 26, 12,
    // 31.
    EXPECT_EQ(image.U8(507), 26);
    EXPECT_EQ(image.U8(508), 12);
    EXPECT_EQ(image.U8(509), 31);
    EXPECT_EQ(image.DateStamp(), QDate(2026, 12, 31));
    // An invalid date is ignored, 1999 is stored as year byte 0, and a stored month of 13 reads
    // back as an invalid date.
    image.SetDateStamp(QDate());
    EXPECT_EQ(image.DateStamp(), QDate(2026, 12, 31)) << "an invalid date changes nothing";
    image.SetDateStamp(QDate(1999, 1, 2));
    EXPECT_EQ(image.U8(507), 0);
    image.SetU8(508, 13);
    EXPECT_FALSE(image.DateStamp().isValid());
}

TEST(SettingsImage, InputsOfNetworkTwoCarryOnlyTheirCodes) {
    TSettingsImage image(PatternRecord(4, 3, 1));
    const TSettingsImage before = image;
    const InputEntry entry{60000, 3, {1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
    image.SetInput(Net2, 4, entry);
    // Network 2's block starts at 320 with 15 bytes per input, so input 4 starts at 380. Only
    // bytes 383 to 394 may change, and the stored timeout of a network 2 input reads as 0.
    const std::size_t at = 320 + 4 * 15;
    for (std::size_t i : DataDiff(image.Record(), before.Record())) {
        EXPECT_GE(i, at + 3) << "delay and type bytes of network 2 stay as read";
        EXPECT_LT(i, at + 15);
    }
    EXPECT_EQ(image.Input(Net2, 4).eventCode, entry.eventCode);
    EXPECT_EQ(image.Input(Net2, 4).timeoutStored, 0) << "network 2 has no delay";

    // For network 1 the stored timeout 60000 (0xEA60) lands little-endian, with 0x60 at 245 and
    // 0xEA at 246, and the entry reads back equal.
    image.SetInput(Net1, 0, entry);
    EXPECT_EQ(image.Input(Net1, 0), entry);
    EXPECT_EQ(image.U8(245), 0x60);
    EXPECT_EQ(image.U8(246), 0xEA);
    // Each network has five 15-byte inputs, indexed 0 to 4 and filling 75 bytes; index 5 is
    // ignored and reads back as a default entry.
    image.SetInput(Net1, 5, entry); // out of range: nothing happens
    EXPECT_EQ(image.Input(Net1, 5), InputEntry{});
}

TEST(SettingsImage, EventCodesLieAtTheirOffsets) {
    TSettingsImage image;
    const EventCodeBytes code{1, 2, 3, 4, 5, 6};
    // Network 2's Error code fills 500 to 505, just before the speed byte. Network 1's SleepMode
    // code starts at 398, and network 2's central unit restore code starts at 182.
    image.SetEventCode(Net2, NetworkEvent::Error, code);
    EXPECT_EQ(image.U8(500), 1);
    EXPECT_EQ(image.U8(505), 6);
    image.SetEventCode(Net1, NetworkEvent::SleepMode, code);
    EXPECT_EQ(image.U8(398), 1);
    image.SetCentralUnitCode(Net2, true, code);
    EXPECT_EQ(image.U8(182), 1);
    EXPECT_EQ(image.CentralUnitCode(Net2, true), code);
}

// Data offsets that a merge without rights keeps from the device.
std::set<std::size_t> GuardedOffsets() {
    // Gathers inclusive ranges: the access codes, bytes 204 and 189 that carry the rights, and
    // every group that some right can release.
    std::set<std::size_t> out;
    auto add = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i <= to; ++i)
            out.insert(i);
    };
    add(218, 229), add(204, 204), add(189, 189), add(234, 235), add(20, 27), add(199, 200);
    add(240, 241), add(28, 35), add(232, 233), add(236, 239), add(201, 202), add(398, 505);
    add(245, 394), add(4, 19), add(44, 51), add(205, 205);
    return out;
}

TEST(MergeSettings, WithoutRightsKeepsEveryGuardedFieldOfTheDevice) {
    TDeviceFrame device = PatternRecord(4, 7, 1);
    TDeviceFrame file = PatternRecord(4, 11, 5);
    // Clearing both rights bytes on the device releases no group, and the file's 0xFF at 189 shows
    // that the file's rights alone release nothing.
    device.DataArea()[204] = 0;
    device.DataArea()[189] = 0;
    file.DataArea()[204] = 0;
    file.DataArea()[189] = 0xFF;
    const TDeviceFrame original = device;
    ASSERT_TRUE(MergeSettings(device, file, false));
    const auto guarded = GuardedOffsets();
    for (std::size_t i = 0; i < FrameMaxDataSize; ++i) {
        const auto& from = guarded.count(i) ? original : file;
        ASSERT_EQ(device.DataArea()[i], from.DataArea()[i]) << "data offset " << i;
    }
    // The header comes from the file even here, without rights.
    for (std::size_t i = 0; i < FrameHeaderSize; ++i)
        EXPECT_EQ(device.bytes[i], file.bytes[i]) << "header byte " << i;
}

TEST(MergeSettings, WithFullRightsTakesTheFileByteForByte) {
    TDeviceFrame device = PatternRecord(4, 7, 1);
    const TDeviceFrame file = PatternRecord(4, 11, 5);
    ASSERT_TRUE(MergeSettings(device, file, true));
    // With full rights nothing is guarded, so the whole record, header included, equals the file.
    EXPECT_EQ(device, file);
}

TEST(MergeSettings, EachRightReleasesOnlyItsGroup) {
    struct Case {
        // A group is released only when the device's rights byte and the file's user byte at 204
        // both carry its bit. A device byte of 0 against a file byte of 0xFF releases nothing, and
        // the CidToUni right guards no range.
        const char* name;
        uint8_t deviceUser, deviceExtra, fileUser;
        std::vector<std::pair<std::size_t, std::size_t>> fromFile; // inclusive ranges
    };
    const Case cases[] = {
        {"protocol", 0xFF, 0, sl::RightProtocol, {{234, 235}}},
        {"account id", 0xFF, 0, sl::RightAccountId, {{20, 27}}},
        {"system", 0xFF, 0, sl::RightSystem, {{240, 241}}},
        {"rf", 0xFF, 0, sl::RightRf, {{28, 35}}},
        {"power", 0xFF, 0, sl::RightPower, {{232, 233}}},
        {"both networks", 0xFF, 0, sl::RightBothNetworks, {{205, 205}}},
        {"reporting",
         0xFF,
         0,
         sl::RightReporting,
         {{201, 202}, {398, 505}, {245, 394}, {4, 19}, {44, 51}}},
        {"cid to uni guards nothing", 0xFF, 0, sl::RightCidToUni, {}},
        {"device right clear", 0x00, 0, 0xFF, {}},
        // The extra-rights groups meet the file's *user* rights byte.
        {"identification via user bit 1", 0, 0x02, 0x02, {{199, 200}}},
        {"repetition via user bit 0", 0, 0x01, 0x01, {{236, 239}}},
        {"extra right without user bit", 0, 0x03, 0x00, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDeviceFrame device = PatternRecord(4, 7, 1);
        TDeviceFrame file = PatternRecord(4, 11, 5);
        // File byte 189 is zeroed in every case, so only the file's byte at 204 can grant rights.
        device.DataArea()[204] = c.deviceUser;
        device.DataArea()[189] = c.deviceExtra;
        file.DataArea()[204] = c.fileUser;
        file.DataArea()[189] = 0;
        const TDeviceFrame original = device;
        ASSERT_TRUE(MergeSettings(device, file, false));
        std::set<std::size_t> released;
        for (auto [from, to] : c.fromFile)
            for (std::size_t i = from; i <= to; ++i)
                released.insert(i);
        // Only guarded offsets are checked: each comes from the file if its right was released and
        // from the device otherwise.
        for (std::size_t i : GuardedOffsets()) {
            const auto& expected = released.count(i) ? file : original;
            ASSERT_EQ(device.DataArea()[i], expected.DataArea()[i]) << "data offset " << i;
        }
    }
}

TEST(MergeSettings, ReportingRightClearKeepsDeviceCodesWhileProtocolComesFromFile) {
    TDeviceFrame device = PatternRecord(4, 7, 1);
    TDeviceFrame file = PatternRecord(4, 11, 5);
    device.DataArea()[204] = 0xFF;
    // Every right except reporting is granted. Reporting data (event codes 398 to 505, inputs 245
    // to 394, enables, delays, periods and ping periods) stays the device's, while the protocol
    // bytes come from the file.
    file.DataArea()[204] = static_cast<uint8_t>(0xFF & ~sl::RightReporting);
    const TDeviceFrame original = device;
    ASSERT_TRUE(MergeSettings(device, file, false));
    ExpectFrom(device, original, 398, 108, "event codes");
    ExpectFrom(device, original, 245, 150, "inputs");
    ExpectFrom(device, original, 201, 2, "enables");
    ExpectFrom(device, original, 4, 16, "delays and periods");
    ExpectFrom(device, original, 44, 8, "ping periods");
    ExpectFrom(device, file, 234, 2, "protocol");
}

TEST(MergeSettings, MismatchedOrForeignFrameTypesChangeNothing) {
    // Types that differ, and the equal types 1 and 12, make the merge fail and leave the device
    // untouched even with full rights; two type 5 records merge.
    const std::pair<uint8_t, uint8_t> cases[] = {{4, 5}, {5, 4}, {1, 1}, {12, 12}};
    for (auto [dt, ft] : cases) {
        SCOPED_TRACE(testing::Message() << int(dt) << "/" << int(ft));
        TDeviceFrame device = PatternRecord(dt, 7, 1);
        const TDeviceFrame original = device;
        EXPECT_FALSE(MergeSettings(device, PatternRecord(ft, 11, 5), true));
        EXPECT_EQ(device, original);
    }
    TDeviceFrame device = PatternRecord(5, 7, 1);
    EXPECT_TRUE(MergeSettings(device, PatternRecord(5, 11, 5), true));
}

} // namespace
} // namespace r52

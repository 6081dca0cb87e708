/*
 * Tests the steps of writing to a device. PlanFileWrite merges a parsed file with the image read
 * from the device, according to the access code given. BuildSettingsWriteFrames splits an image
 * into type-5 frames, and the firmware and device-type checks decide whether a write may start.
 * DeviceImage and FileWith build two images that differ in every value tested, so each expectation
 * shows whose value a plan kept. A plan is full when the code is the administrator code of both
 * images. A user code known to both gives a merged image, in which the device's rights decide,
 * group by group, which file values pass.
 */
#include "config_sample.h"
#include "protocol/crc16.h"
#include "settings/device_workflow.h"

#include <gtest/gtest.h>

namespace r52 {
namespace {

namespace sl = settings_layout;
using test::OpenParts;
using test::SampleParts;
using test::SampleSettings;

// The device's own image: other codes, other values everywhere.
TDeviceFrame DeviceImage() {
    TSettingsImage d;
    d.Record().SetLength(275); // the header of the first reply
    (void)d.SetAdminCode("1234");
    (void)d.SetUserCode("5678");
    d.SetUserRights(sl::RightAccountId | sl::RightReporting);
    d.SetExtraRights(0);
    d.SetProtocol(ReportingNetwork::Net1, 3);
    d.SetAccountId(ReportingNetwork::Net1, 11);
    d.SetRadioFrequency(ReportingNetwork::Net1, 433100000);
    d.SetTestDelayHours(ReportingNetwork::Net1, 5);
    // Offset 60 is written raw. The plan guards it by no right, so the file's 0x22 must win over
    // this 0x11.
    d.SetU8(60, 0x11);
    return d.Record();
}

// The file image: the sample with codes and values the device does not have.
OpenConfigResult FileWith(const QByteArray& adminCode, const QByteArray& userCode) {
    TSettingsImage f = SampleSettings();
    (void)f.SetAdminCode(adminCode);
    (void)f.SetUserCode(userCode);
    // Every right is set in the file, so any value kept from the device can only come from the
    // device's own rights.
    f.SetUserRights(0xFF);
    f.SetRadioFrequency(ReportingNetwork::Net1, 434000000);
    f.SetTestDelayHours(ReportingNetwork::Net1, 9);
    f.SetU8(60, 0x22);
    // The user code is saved with the file as its access code.
    return OpenParts(SampleParts(f, userCode));
}

TEST(FileWritePlan, UserCode_KeepsDeviceCodesRightsAndClosedGroups) {
    const TDeviceFrame device = DeviceImage();
    // 5678 is the user code in both images, so the plan is partial and stamped with the date
    // passed in.
    const TFileWritePlan plan =
        PlanFileWrite(FileWith("1234", "5678"), device, "5678", QDate(2027, 1, 2));
    ASSERT_TRUE(plan.errorKey.isEmpty());
    EXPECT_FALSE(plan.full);
    const TSettingsImage r(plan.image);
    // Rights never come from the file here: its 0xFF is dropped and the device's two rights are
    // kept.
    EXPECT_EQ(r.UserRights(), sl::RightAccountId | sl::RightReporting);
    EXPECT_EQ(r.Protocol(ReportingNetwork::Net1), 3);               // protocol right clear
    EXPECT_EQ(r.RadioFrequency(ReportingNetwork::Net1), 433100000); // RF right clear
    EXPECT_EQ(r.AccountId(ReportingNetwork::Net1), 0x1A2B);         // right set: the file's
    EXPECT_EQ(r.TestDelayHours(ReportingNetwork::Net1), 9);         // reporting right set
    EXPECT_EQ(r.U8(60), 0x22);                                      // unguarded: the file's
    EXPECT_EQ(r.DateStamp(), QDate(2027, 1, 2));
}

TEST(FileWritePlan, AdminCodeOfFileAndDevice_WritesTheFileImage) {
    const OpenConfigResult file = FileWith("1234", "9999");
    const TFileWritePlan plan = PlanFileWrite(file, DeviceImage(), "1234", QDate());
    ASSERT_TRUE(plan.errorKey.isEmpty());
    // 1234 is the administrator code of both images. The file's user code 9999 does not matter,
    // and the file's settings frame is written unchanged.
    EXPECT_TRUE(plan.full);
    EXPECT_EQ(plan.image, file.settingsFrame);
}

TEST(FileWritePlan, CodeChecks_RefuseCodesThatAreNotInBothImages) {
    const struct {
        const char* scenario;
        QByteArray fileAdmin, fileUser, code;
        const char* key;
        bool full;
    } cases[] = {
        {"neither code of the file", "1234", "5678", "0000", "badAccessCode", false},
        {"a file code the device does not know", "4321", "8765", "4321", "badAccessCode", false},
        {"file admin code is the device's user code", "5678", "1111", "5678", "", false},
        {"device admin code is the file's user code", "2222", "1234", "1234", "", false},
    };
    // Traces of the four cases: 0000 is no code of the file, so it is refused. 4321 is the file's
    // administrator code but neither device code, so it is refused. 5678 is the file's
    // administrator code but only the device's user code, so it passes as a partial write. 1234 is
    // the device's administrator code but only the file's user code, so it is also partial.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        const TFileWritePlan plan =
            PlanFileWrite(FileWith(c.fileAdmin, c.fileUser), DeviceImage(), c.code, QDate());
        EXPECT_EQ(plan.errorKey, QString::fromLatin1(c.key));
        EXPECT_EQ(plan.full, c.full);
    }
}

TEST(FileWritePlan, DeviceRecordOfAnotherFrameType_IsRefusedNotWrittenBack) {
    TDeviceFrame device = DeviceImage();
    // A device record of type 1 instead of the settings type must be refused rather than merged
    // and sent back.
    device.SetFrameType(1);
    const TFileWritePlan plan = PlanFileWrite(FileWith("1234", "5678"), device, "5678", QDate());
    EXPECT_EQ(plan.errorKey, "ErrorSettingsWriteFailed");
}

TEST(FileWritePlan, SettingsRecordShorterThanAFullRecord_IsRefused) {
    // A type-4 frame that passes its check value but stops early: the rest of
    // its data area would reach the device as zeros.
    const std::size_t lengths[] = {FrameHeaderSize + 230, FrameMaxSize - 1};
    for (const std::size_t length : lengths) {
        SCOPED_TRACE(length);
        TSettingsImage f = SampleSettings();
        f.SetUserRights(0xFF);
        const OpenConfigResult full = OpenParts(SampleParts(f, "1234"));
        TDeviceFrame shortFrame = full.settingsFrame;
        shortFrame.SetLength(static_cast<uint16_t>(length));
        // Recomputing the check value keeps the frame valid as a frame, so only its short length
        // can cause the refusal.
        SetFrameCrc(shortFrame);
        const OpenConfigResult parsed =
            ParseConfigFile(AsBytes(EncodeFrame(full.infoFrame) + EncodeFrame(shortFrame)), {});
        EXPECT_EQ(parsed.errorKey, "ErrorLoadSettings") << "the loader refuses it first";
        // The plan refuses it too, should a caller build the result itself.
        OpenConfigResult file = full;
        file.settingsFrame = shortFrame;
        // The plan must refuse the short record on its own, without relying on the loader's
        // earlier check.
        const TFileWritePlan plan = PlanFileWrite(file, DeviceImage(), "1234", QDate());
        EXPECT_EQ(plan.errorKey, "ErrorLoadSettings");
    }
}

TEST(SettingsWriteFrames, TwoTypeFiveFramesWithTheChecksumHighByteFirst) {
    const TDeviceFrame image = DeviceImage();
    // The device image's record length is 275, and the first encoded frame must have that size
    // too.
    const auto frames = BuildSettingsWriteFrames(image, "5678");
    EXPECT_EQ(frames[0].size(), 275); // the "Data length is" of the console
    // Each frame's Value is the offset of its chunk in the data area: 256 bytes from offset 0,
    // then 254 bytes from offset 256, 510 bytes in all.
    const struct {
        uint16_t value;
        std::size_t size;
    } expected[] = {{0, 256}, {256, 254}};
    QByteArray joined;
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        QByteArray buffer;
        TDeviceFrame decoded;
        ASSERT_EQ(DecodeFrame(frames[i], buffer, decoded), DecodeStatus::Complete);
        EXPECT_EQ(decoded.FrameType(), 5);
        EXPECT_EQ(decoded.Value(), expected[i].value);
        EXPECT_EQ(decoded.Data().size(), expected[i].size);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(decoded.AccessCode().data()), 4),
                  "5678");
        joined += QByteArray(reinterpret_cast<const char*>(decoded.Data().data()),
                             static_cast<qsizetype>(decoded.Data().size()));
    }
    ASSERT_EQ(joined.size(), 510);
    // The checksum covers data bytes 2 to 509 and is stored in the first two bytes, high byte
    // first. The remaining bytes are the image unchanged.
    const uint16_t crc = Crc16(AsBytes(joined), 2, 508);
    EXPECT_EQ(static_cast<uint8_t>(joined[0]), crc >> 8);
    EXPECT_EQ(static_cast<uint8_t>(joined[1]), crc & 0xFF);
    EXPECT_EQ(joined.mid(2),
              QByteArray(reinterpret_cast<const char*>(image.DataArea().data()) + 2, 508));
}

TEST(DeviceChecks, FirmwareAndDeviceType) {
    // V150512 is the oldest firmware accepted here, and an empty version counts as too old.
    const struct {
        const char* firmware;
        bool tooOld;
    } firmware[] = {{"V150511", true}, {"V150512", false}, {"V160101", false}, {"", true}};
    for (const auto& c : firmware) {
        SCOPED_TRACE(c.firmware);
        EXPECT_EQ(IsFirmwareTooOld(QString::fromLatin1(c.firmware)), c.tooOld);
    }
    EXPECT_EQ(CheckDeviceType("R52C", "R52C"), QString());
    // Model names are compared whole, so R52 does not match R52C.
    EXPECT_EQ(CheckDeviceType("R52C", "R52"), "deviceTypeDiffer");
}

} // namespace
} // namespace r52

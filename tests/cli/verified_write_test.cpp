/*
 * Tests the read-back check, which compares the frame written to a device with the frame read
 * back. It reports each differing setting by name, label and both values, and reports any byte
 * that no field explains as raw data. ReadBackCode picks which code the device holds after a
 * write, and VerifyFailureDetail turns a report into the user's error text.
 */
#include "config_sample.h"
#include "settings/verified_write.h"

#include <gtest/gtest.h>

namespace r52 {
namespace {

namespace sl = settings_layout;

TConfigView SampleView() {
    return MakeConfigView(test::OpenParts(test::SampleParts()));
}

// Builds the written frame from the sample settings record; each comparison below starts from it.
TDeviceFrame Written() {
    return WrittenImage(test::SampleSettings().Record());
}

TEST(VerifiedWriteTest, EqualReadBack_HasNoDifference) {
    EXPECT_TRUE(CompareReadBack(SampleView(), Written(), Written()).empty());
}

TEST(VerifiedWriteTest, ChangedSetting_IsNamedWithItsLabelAndBothValues) {
    TSettingsImage back(Written());
    // Only network 1's ID changes, from the sample's 1A2B to 1A2C, so exactly one difference is
    // expected.
    back.SetAccountId(ReportingNetwork::Net1, 0x1A2C);
    const auto differences = CompareReadBack(SampleView(), Written(), back.Record());
    ASSERT_EQ(differences.size(), 1u);
    EXPECT_EQ(differences[0].name, "settings.network1.accountId");
    EXPECT_FALSE(differences[0].label.key.isEmpty());
    EXPECT_TRUE(differences[0].before.contains("1A2B")) << differences[0].before.toStdString();
    EXPECT_TRUE(differences[0].after.contains("1A2C")) << differences[0].after.toStdString();
}

// A byte no field explains, the checksum among them, still fails the check.
TEST(VerifiedWriteTest, ChecksumAlone_IsNamedByOffset) {
    TDeviceFrame back = Written();
    // Flipping the lowest bit of the checksum byte touches no setting, so the difference is
    // reported under settings.raw.
    back.DataArea()[sl::Checksum] ^= 0x01;
    const auto differences = CompareReadBack(SampleView(), Written(), back);
    ASSERT_EQ(differences.size(), 1u);
    EXPECT_EQ(differences[0].name, "settings.raw");
    EXPECT_TRUE(differences[0].before.startsWith("0:")) << differences[0].before.toStdString();
}

TEST(VerifiedWriteTest, CodeThatReadsBack_IsTheWritersUnlessTheWriteReplacedIt) {
    TSettingsImage image = test::SampleSettings();
    // Until the image sets a code of its own, the writer's code comes back whatever it is; after
    // SetAdminCode, the image's code wins.
    EXPECT_EQ(ReadBackCode(image.Record(), "1234"), "1234");
    EXPECT_EQ(ReadBackCode(image.Record(), "5678"), "5678");
    ASSERT_TRUE(image.SetAdminCode("4821"));
    EXPECT_EQ(ReadBackCode(image.Record(), "1234"), "4821");
}

TEST(VerifiedWriteTest, FailureDetail_NamesTheSettingsAndTheBackup) {
    TVerifyReport report;
    report.result = TVerifyResult::Differs;
    // The trailing true on the second entry marks a code: its values stay empty, and the detail
    // says that it differs without showing either value.
    report.differences = {{"settings.network1.accountId", 1, "accountId", "6699", "6700"},
                          {"settings.adminCode", 0, "adminCode", "", "", true}};
    const QString detail = VerifyFailureDetail(report, "/b/1_x.cfg");
    EXPECT_TRUE(detail.contains("written 6699, read back 6700")) << detail.toStdString();
    EXPECT_TRUE(detail.contains("adminCode: differs (codes are not shown)"))
        << detail.toStdString();
    EXPECT_TRUE(detail.contains("/b/1_x.cfg")) << detail.toStdString();
}

} // namespace
} // namespace r52

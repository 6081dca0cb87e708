// The firmware file check, as the firmware page and the command line use it.
#include "file_helpers.h"
#include "firmware_fakes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace r52 {
namespace {

using test::FirmwareBytes;

// Each Write call stores the bytes under a new numbered name (fw1.fw, fw2.fw, ...) in a temporary
// directory, so every case gets its own path.
class FirmwareFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    int files = 0;

    QString Write(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("fw%1.fw").arg(++files));
        EXPECT_TRUE(test::WriteAll(path, bytes));
        return path;
    }
};

TEST_F(FirmwareFileTest, VariantAgainstDeviceType_AcceptsOnlyListedTypes) {
    struct Case {
        char variant;
        const char* deviceType;
        bool accepted;
    };
    // Traced from the table: 'U' fits R52, R52U, R52C and R52UC but not the R-ending types; 'R'
    // fits only R52R and R52UR; types not starting with R52 are refused; the other letters tried
    // ('X', NUL, lowercase 'u') are accepted on the types paired with them here.
    const Case cases[] = {
        {'U', "R52", true},   {'U', "R52U", true},   {'U', "R52C", true},  {'U', "R52UC", true},
        {'U', "R52R", false}, {'U', "R52UR", false}, {'R', "R52R", true},  {'R', "R52UR", true},
        {'R', "R52C", false}, {'R', "R52", false},   {'R', "R52U", false}, {'U', "52C", false},
        {'R', "UR", false},   {'U', "", false},      {'X', "R52C", true},  {'X', "R52UR", true},
        {'\0', "R52R", true}, {'u', "R52", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.variant) + " on " + c.deviceType);
        // A fresh checker per case matters because an unrecognised letter inherits the last
        // accepted variant, which would change the outcome.
        TFirmwareFile check; // a fresh page: no earlier variant
        check.SetDeviceType(QString::fromLatin1(c.deviceType));
        EXPECT_EQ(check.CheckFirmwareFile(Write(FirmwareBytes(c.variant))), c.accepted);
    }
}

TEST_F(FirmwareFileTest, BadFiles_AreRefusedAndKeepTheEarlierChoice) {
    TFirmwareFile check;
    check.SetDeviceType(QStringLiteral("R52C"));
    const QString good = Write(FirmwareBytes('U'));
    ASSERT_TRUE(check.CheckFirmwareFile(good));
    struct Case {
        const char* name;
        QString path;
    };
    // The cases cover an unreadable path, a folder, files shorter than the seven header bytes, a
    // wrong mark, a mark stored without MarkShift added, and a valid file of the wrong variant;
    // each must leave the earlier accepted path and variant in place.
    const Case cases[] = {
        {"missing", dir.filePath(QStringLiteral("none.fw"))},
        {"a folder", dir.path()},
        {"empty", Write({})},
        {"six bytes", Write(FirmwareBytes('U').left(6))},
        {"wrong mark", Write(FirmwareBytes('U', "R52Q"))},
        {"unshifted mark", Write(QByteArray("\x01\x02R52PU", 7))},
        {"wrong variant for the device", Write(FirmwareBytes('R'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(check.CheckFirmwareFile(c.path));
        // Path() holds the absolute form of the accepted file, so the comparison uses QFileInfo's
        // absolute path.
        EXPECT_EQ(check.Path(), QFileInfo(good).absoluteFilePath());
        EXPECT_EQ(check.Variant(), QStringLiteral("U"));
    }
}

TEST_F(FirmwareFileTest, SevenBytes_AreEnough) {
    TFirmwareFile check;
    check.SetDeviceType(QStringLiteral("R52UR"));
    // Seven bytes are the two leading bytes, the four-byte mark and the variant letter, with an
    // empty body.
    EXPECT_TRUE(check.CheckFirmwareFile(Write(FirmwareBytes('R', "R52P", {}))));
    EXPECT_EQ(check.Variant(), QStringLiteral("R"));
}

// A file without its own variant letter inherits the last accepted one.
TEST_F(FirmwareFileTest, UnknownVariantLetter_KeepsTheVariantOfTheLastAcceptedFile) {
    TFirmwareFile check;
    check.SetDeviceType(QStringLiteral("R52C"));
    const QString plain = Write(FirmwareBytes('X'));
    EXPECT_TRUE(check.CheckFirmwareFile(plain)); // first file: any device type
    // An 'X' file gives an empty Variant() on a checker that has accepted nothing yet.
    EXPECT_EQ(check.Variant(), QString());

    check.SetDeviceType(QStringLiteral("R52R"));
    ASSERT_TRUE(check.CheckFirmwareFile(Write(FirmwareBytes('R'))));
    check.SetDeviceType(QStringLiteral("R52C"));
    // The 'X' file now carries the inherited "R", so R52C refuses it just as it would an 'R' file.
    EXPECT_FALSE(check.CheckFirmwareFile(plain)); // "R" still in force
    check.SetDeviceType(QStringLiteral("R52UR"));
    EXPECT_TRUE(check.CheckFirmwareFile(plain));
    EXPECT_EQ(check.Variant(), QStringLiteral("R"));
}

// A refused file does not change the variant the chosen file is started with.
TEST_F(FirmwareFileTest, RefusedFile_LeavesTheVariantOfTheChosenFile) {
    TFirmwareFile check;
    check.SetDeviceType(QStringLiteral("R52C"));
    ASSERT_TRUE(check.CheckFirmwareFile(Write(FirmwareBytes('U'))));
    // The "XXXX" mark fails, so the file is refused before its 'R' can replace the chosen "U".
    EXPECT_FALSE(check.CheckFirmwareFile(Write(FirmwareBytes('R', "XXXX"))));
    EXPECT_EQ(check.Variant(), QStringLiteral("U"));
    EXPECT_TRUE(check.IsCompatible(QStringLiteral("R52C")));
}

TEST(FirmwareHeaderTest, ParsesMarkAndVariant) {
    const QByteArray bytes = test::FirmwareBytes('R');
    const TFirmwareHeader h =
        ParseFirmwareHeader(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), 7));
    EXPECT_TRUE(h.complete);
    EXPECT_TRUE(h.HasProductMark());
    EXPECT_EQ(h.variant, QStringLiteral("R"));
    EXPECT_FALSE(ParseFirmwareHeader(std::span<const uint8_t>()).complete);
}

TEST(VolumeLabelTest, FirstWordOfTheCutUpperCaseLabel) {
    struct Case {
        const char* label;
        bool upload;
    };
    // Going by these cases, the label matches regardless of letter case and leading spaces only
    // when its first space-separated word is exactly "R52"; an underscore does not separate words,
    // and the word must not come later in the label.
    const Case cases[] = {
        {"R52", true},       {"r52 upload", true},  {"R52 DISK", true},
        {"  R52  x", true},  {"R520", false},       {"XR52", false},
        {"", false},         {"UPLOAD R52", false}, {"ABCDEFGHIJKR52", false},
        {"R52_DISK", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(IsUploadVolumeLabel(QString::fromLatin1(c.label), QStringLiteral("R52")),
                  c.upload);
    }
}

} // namespace
} // namespace r52

/*
 * Checks the data a simulated device starts from, and how that data is loaded and kept. The
 * built-in data supplies a 510-byte settings image, a factory image and a code table block, each
 * with its own CRC, and the tests read fixed offsets from them. EncodeEventCode turns code text
 * into six bytes according to a kind number. The directory tests write ini files into a temporary
 * folder and load them with LoadSimDeviceData. They also save a device's state with SaveSimState
 * and read it back with LoadSimState.
 */
#include "protocol/crc16.h"
#include "sim_settings_layout.h"
#include "sim_state.h"
#include "sim_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace r52 {
namespace {

using test::Bytes;
namespace L = settings_layout;

// Takes width bytes from offset, converting the unsigned offset to Qt's signed size type.
QByteArray At(const QByteArray& image, std::size_t offset, qsizetype width) {
    return image.mid(static_cast<qsizetype>(offset), width);
}

TEST(SimDataTest, BuiltInSettings_HoldTheDocumentedFields) {
    const TSimDeviceData d = test::BuiltInData();
    ASSERT_EQ(d.settings.size(), 510);
    // The CRC covers offsets 2 to 509 and is stored high byte first; the admin and user codes
    // follow as two six-byte NUL-padded fields.
    const uint16_t crc = Crc16(AsBytes(d.settings), 2, 508);
    EXPECT_EQ(At(d.settings, L::Checksum, 2), Bytes({crc >> 8, crc & 0xFF}));
    EXPECT_EQ(At(d.settings, L::AdminCode, 12), QByteArray("1234\0\0"
                                                           "5678\0\0",
                                                           12));
    EXPECT_EQ(At(d.settings, L::Protocol[0], 2), Bytes({2, 3}));
    EXPECT_EQ(At(d.settings, L::AccountId[0], 8), Bytes({0x2B, 0x1A, 0, 0, 0x9C, 0x02, 0, 0}));
    EXPECT_EQ(At(d.settings, L::EventRepetitions[0], 4), Bytes({0x22, 0x43, 0x12, 0x23}));
    EXPECT_EQ(At(d.settings, L::SystemSubgroup[0], 2), Bytes({0x01, 0x21}));
    // Network 1 speaks a qualifier-code protocol, network 2 a 4-digit hex one.
    EXPECT_EQ(At(d.settings, L::NetworkEventCodes[0] + 4 * 6, 6), Bytes({1, 0x60, 0x20, 0, 0, 0}));
    EXPECT_EQ(At(d.settings, L::NetworkEventCodes[1] + 4 * 6, 6), Bytes({0x06, 0x02, 0, 0, 0, 0}));
    // Input 3 of network 1: timeout 400 s stored as 20, type 2, codes.
    EXPECT_EQ(At(d.settings, L::InputBlock[0] + 2 * 15, 15),
              Bytes({20, 0, 2, 1, 0x11, 0x00, 0x10, 0x03, 0, 3, 0x11, 0x00, 0x10, 0x03, 0}));
    EXPECT_EQ(At(d.settings, L::DateStamp, 3), Bytes({26, 12, 1}));
    EXPECT_EQ(At(d.settings, 52, 2), Bytes({0x00, 0x11})); // raw bytes
}

TEST(SimDataTest, BuiltInFactoryImage_DiffersInItsCodes) {
    const TSimDeviceData d = test::BuiltInData();
    ASSERT_EQ(d.factory.size(), 510);
    EXPECT_EQ(At(d.factory, L::AdminCode, 6), QByteArray("7085\0\0", 6));
    // The factory image has its own admin code but shares the 75-byte input block of network 1.
    EXPECT_EQ(At(d.factory, L::InputBlock[0], 75), At(d.settings, L::InputBlock[0], 75));
    const uint16_t crc = Crc16(AsBytes(d.factory), 2, 508);
    EXPECT_EQ(uint8_t(d.factory[0]), crc >> 8);
}

TEST(SimDataTest, BuiltInCodeTable_IsAValidBlock) {
    const QByteArray b = test::BuiltInData().codeTable;
    const int n = 15;
    // A block of n 11-byte entries takes 11n+12 bytes: an 11-byte header, the entries and one
    // trailing byte, so 15 entries give 177.
    ASSERT_EQ(b.size(), 11 * n + 12);
    // Bytes 2 and 3 hold the block size little-endian. The CRC from offset 2 to the end is stored
    // at 0 and 1 low byte first, the opposite order from the settings image.
    EXPECT_EQ(uint8_t(b[2]) | (uint8_t(b[3]) << 8), b.size());
    const uint16_t crc = Crc16(AsBytes(b), 2, static_cast<std::size_t>(b.size() - 2));
    EXPECT_EQ(At(b, 0, 2), Bytes({crc & 0xFF, crc >> 8}));
    // Header bytes 4 to 10 are zero and entries start at 11, so offset 22 is the second entry.
    EXPECT_EQ(At(b, 4, 7), QByteArray(7, '\0'));
    EXPECT_EQ(At(b, 11 + 11, 11), QByteArray("E110z\0\0\0\0\x02\x0B", 11));
    EXPECT_EQ(b.back(), '\0');
}

TEST(SimDataTest, EventCodes_AreEncodedInTheirKind) {
    // Kind 2 takes a letter plus 3+2+3 hex digits: E, R and P give first bytes 1, 3 and 6, each
    // digit fills a nibble, and "0" or empty text gives an E code of zeros. Kind 3 packs up to 12
    // hex digits. Kind 1 is one byte, decimal or 0x-prefixed, up to 255.
    struct Case {
        const char* text;
        int kind;
        QByteArray bytes; // empty: the text is refused
    } cases[] = {
        {"E123 45 678", 2, Bytes({1, 0x12, 0x34, 0x56, 0x78, 0})},
        {"R12A 00 001", 2, Bytes({3, 0x12, 0xA0, 0x00, 0x01, 0})},
        {"P000 00 000", 2, Bytes({6, 0, 0, 0, 0, 0})},
        {"0", 2, Bytes({1, 0, 0, 0, 0, 0})},
        {"", 2, Bytes({1, 0, 0, 0, 0, 0})},
        {"E12 45 678", 2, {}},
        {"X123 45 678", 2, {}},
        {"12AB", 3, Bytes({0x12, 0xAB, 0, 0, 0, 0})},
        {"123456789ABC", 3, Bytes({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC})},
        {"123456789ABCD", 3, {}},
        {"12G", 3, {}},
        {"255", 1, Bytes({0xFF, 0, 0, 0, 0, 0})},
        {"0x21", 1, Bytes({0x21, 0, 0, 0, 0, 0})},
        {"256", 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " '" << c.text << "'");
        QString error;
        const auto code = EncodeEventCode(QString::fromLatin1(c.text), c.kind, error);
        EXPECT_EQ(code.value_or(QByteArray()), c.bytes);
        // An error message is set exactly when no code is returned.
        EXPECT_EQ(error.isEmpty(), code.has_value());
    }
}

class SimDataDirTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // A failed ASSERT in this void helper returns only from the helper, not from the test.
    void Put(const char* name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Expects the load to fail and returns its error text so the caller can check which file it
    // names.
    QString LoadError() {
        QString error;
        EXPECT_FALSE(LoadSimDeviceData(dir.path(), error).has_value());
        return error;
    }
};

TEST_F(SimDataDirTest, OwnFiles_ReplaceTheBuiltInOnesFileByFile) {
    Put("device.ini", "[device]\nmodel=R52\nfirmware=V1\nbootLoader=B\nserial=7\n"
                      "reserved47=00000000000000000000000000\n");
    // Only device and settings files are written, so the code table falls back to the built-in
    // one; [raw] writes hex bytes at a data offset, here FE ED at 100.
    Put("settings.ini", "[general]\nadminCode=abcdef\n[raw]\n100=FE ED\n");
    QString error;
    const auto d = LoadSimDeviceData(dir.path(), error);
    ASSERT_TRUE(d.has_value()) << error.toStdString();
    EXPECT_EQ(d->identity.model, "R52");
    EXPECT_EQ(d->identity.serial, 7u);
    EXPECT_EQ(At(d->settings, 100, 2), Bytes({0xFE, 0xED}));
    EXPECT_EQ(At(d->settings, L::AdminCode, 6), "abcdef");
    EXPECT_EQ(d->codeTable, test::BuiltInData().codeTable);
    R52SimDevice device(*d);
    // No "R52_V1" section: the model's own section.
    EXPECT_TRUE(device.InfoRecord().mid(60).startsWith("prt=0,1,2,3\npnL=1,2,3,16,17"));
}

TEST_F(SimDataDirTest, BrokenSources_AreRefusedNamingTheFile) {
    struct Case {
        const char* file;
        QByteArray text;
    } cases[] = {
        {"settings.ini", "[network1]\naccoutId=5\n"},
        {"settings.ini", "[general]\nmciAddress=300\n"},
        {"settings.ini", "[general]\nadminCode=1234567\n"},
        {"settings.ini", "[network1]\nprotocol=2\ntest=E1\n"},
        {"settings.ini", "[raw]\n509=00 00\n"},
        {"settings.ini", "[inputs1]\ninput1.timeout=30\n"},
        {"settings.ini", "no section=1\n"},
        {"factory.ini", "[general]\ndate=2026-13-01\n"},
        {"code_table.ini", "[codes]\nE1234567890=1,2\n"},
        {"code_table.ini", "[codes]\nE110=1\n"},
        {"device.ini", "[device]\nmodel=R52C\nserial=-1\n"},
    };
    // Each case writes one broken file, expects the error to name it, and deletes it so the next
    // case sees only its own file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.constData());
        Put(c.file, c.text);
        EXPECT_TRUE(LoadError().contains(QLatin1String(c.file)));
        ASSERT_TRUE(QFile::remove(dir.filePath(c.file)));
    }
}

TEST_F(SimDataDirTest, StateFile_KeepsWrittenSettingsAcrossRuns) {
    const QString path = dir.filePath("state.bin");
    QByteArray image = test::BuiltInData().settings;
    image[100] = 'S';
    {
        // The first device lives in its own block, so the second run can see its settings only
        // through the saved file.
        R52SimDevice device{test::BuiltInData()};
        QString error;
        // A missing state file counts as success.
        ASSERT_TRUE(LoadSimState(path, device, error)); // no file yet: fine
        ASSERT_TRUE(device.RestoreState(image, device.CodeTable()));
        ASSERT_TRUE(SaveSimState(path, device, error)) << error.toStdString();
    }
    R52SimDevice again{test::BuiltInData()};
    QString error;
    ASSERT_TRUE(LoadSimState(path, again, error)) << error.toStdString();
    EXPECT_EQ(again.Settings(), image);
}

TEST_F(SimDataDirTest, DamagedStateFile_IsRefusedAndChangesNothing) {
    const QString path = dir.filePath("state.bin");
    // Neither a 100-byte file nor an all-zero file of 510 plus 12 bytes is accepted; each must
    // give an error and leave the settings at their built-in values.
    for (const QByteArray& content : {QByteArray(100, 'x'), QByteArray(510 + 12, '\0')}) {
        Put("state.bin", content);
        R52SimDevice device{test::BuiltInData()};
        QString error;
        EXPECT_FALSE(LoadSimState(path, device, error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(device.Settings(), test::BuiltInData().settings);
    }
}

} // namespace
} // namespace r52

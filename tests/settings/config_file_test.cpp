/*
 * Checks the configuration file format, a run of encoded device frames: a type-1 information
 * frame, type-12 pieces of profile text, and a settings frame last. The builders at the top
 * assemble one fixed set of parts. BuildConfigFile must turn those parts into the golden file byte
 * for byte, and OpenConfigFile and ParseConfigFile must read every field back from it. Later tests
 * check the error key and detail given for damaged, cut, missing or oversized files, and how
 * profile text is cut into pieces and the access code is cut or padded. They also check that a
 * failed save leaves an existing file as it was. The last test covers TSettingsFile's per-frame
 * write and its read by byte position.
 */
#include "file_helpers.h"
#include "file_size_limit.h"
#include "protocol/crc16.h"
#include "settings/config_file.h"
#include "settings/settings_image.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace r52 {
namespace {

using test::FileSizeLimit;
using test::ReadAll;
using test::WriteAll;

// R52_TEST_DATA_DIR is a string literal, so it joins the "/golden/" literal at compile time.
QString Golden(const char* name) {
    return QStringLiteral(R52_TEST_DATA_DIR "/golden/") + QLatin1String(name);
}

// Lays out a 60-byte fixed part, then the profile text and a closing NUL. Byte 0 is 0x07, boot
// loader text fills bytes 1 to 10, and the firmware text starts at byte 22. The serial sits at
// bytes 43 to 46 and a fill pattern at 47 to 59.
TDeviceFrame InfoFrame(const char* firmware, const QByteArray& profile = "[R52C]\r\ninC=5\r\n") {
    std::vector<uint8_t> d(60, 0);
    d[0] = 0x07;
    const char boot[] = "B2.01,2013";
    // sizeof counts the literal's NUL, so subtracting one copies just the ten visible characters.
    // The open test expects only "B2.01", the part before the comma, as the boot loader version.
    std::copy_n(boot, sizeof boot - 1, d.begin() + 1);
    // Capped at 21 bytes so the text stays in bytes 22 to 42 and never reaches the serial.
    // "V121122 R52C extra" is 18 bytes, so it fits whole.
    std::copy_n(firmware, std::min<std::size_t>(std::strlen(firmware), 21), d.begin() + 22);
    const uint32_t serial = 305419896;
    // Low byte first: 305419896 is 0x12345678, so bytes 43 to 46 become 0x78, 0x56, 0x34, 0x12.
    for (int i = 0; i < 4; ++i)
        d[43 + i] = static_cast<uint8_t>(serial >> (8 * i));
    // Thirteen distinct bytes, 0xA0 through 0xAC.
    for (std::size_t i = 47; i < 60; ++i)
        d[i] = static_cast<uint8_t>(0xA0 + i - 47);
    d.insert(d.end(), profile.begin(), profile.end());
    d.push_back(0);
    TDeviceFrame f;
    InitFrame(f, 1, 0);
    SetFrameData(f, d);
    // The check value is set last, once the data is in place. Changing the data afterwards would
    // need another SetFrameCrc.
    SetFrameCrc(f);
    return f;
}

// Fills every data byte with a wrapping pattern, for example byte 40 gives 283, kept as 27. The
// codes and the date stamp then overwrite their own fields of that pattern.
TDeviceFrame SettingsRecord() {
    TSettingsImage image;
    for (std::size_t i = 0; i < FrameMaxDataSize; ++i)
        image.Data()[i] = static_cast<uint8_t>(i * 7 + 3);
    EXPECT_TRUE(image.SetAdminCode("123456"));
    EXPECT_TRUE(image.SetUserCode("4321"));
    image.SetDateStamp(QDate(2026, 12, 12));
    return image.Record();
}

QByteArray GoldenProfile() {
    // Sixty copies of the 6-byte line make 360 bytes, cut to 290, so the text ends mid-line with
    // "ev". The NUL and bytes 1 to 9 bring it to 300 bytes: one full 256-byte piece plus 44, hence
    // the two pieces the open test expects.
    QByteArray p = QByteArray("ev=2\r\n").repeated(60).left(290);
    p += '\0';
    for (char c = 1; c < 10; ++c)
        p += c;
    return p;
}

ConfigFileParts GoldenParts() {
    // The last part is the file access code, which the settings frame carries and the open test
    // reads back as "123456".
    return {InfoFrame("V121122 R52C extra"), GoldenProfile(), SettingsRecord(), "123456"};
}

// ReadFrameAt advances pos past each frame it reads and stops at the first one it cannot read. The
// final check fails if bytes are left after the last readable frame.
std::vector<TDeviceFrame> Frames(const QByteArray& file) {
    std::vector<TDeviceFrame> out;
    std::size_t pos = 0;
    TDeviceFrame f;
    while (ReadFrameAt(AsBytes(file), pos, f))
        out.push_back(f);
    EXPECT_EQ(pos, static_cast<std::size_t>(file.size())) << "every byte belongs to a frame";
    return out;
}

TEST(ConfigFile, WriterMatchesTheGoldenFile) {
    const QByteArray golden = ReadAll(Golden("small_config.cfg"));
    // The 962 bytes follow from a 19-byte header (the 529-byte settings frame minus its 510 data
    // bytes). That gives an information frame of 19 + 76 = 95, profile pieces of 275 and 63, and
    // the settings frame of 529.
    ASSERT_EQ(golden.size(), 962);
    EXPECT_EQ(BuildConfigFile(GoldenParts()), golden);
}

TEST(ConfigFile, GoldenFileOpensWithEveryField) {
    // An empty shown device name gives nothing to compare the file's model with, so no hardware
    // question is raised.
    const OpenConfigResult r = OpenConfigFile(Golden("small_config.cfg"), QString());
    ASSERT_TRUE(r.errorKey.isEmpty()) << r.errorKey.toStdString();
    EXPECT_FALSE(r.askHardwareDiffer);
    EXPECT_EQ(r.info.firmwareVersion, "V121122");
    EXPECT_EQ(r.info.model, "R52C");
    EXPECT_EQ(r.info.bootLoaderVersion, "B2.01");
    EXPECT_EQ(r.info.serial, 305419896u);
    EXPECT_EQ(r.info.profileText, "[R52C]\r\ninC=5\r\n");
    EXPECT_TRUE(r.hasProfileText);
    EXPECT_EQ(r.profilePieceCount, 2);
    EXPECT_EQ(r.profileText, GoldenProfile()) << "the buffer as a whole, NUL and tail included";
    EXPECT_TRUE(r.settingsIsType4);
    EXPECT_EQ(r.settingsFrame.Length(), 529);
    EXPECT_EQ(r.fileAccessCode, "123456");
    EXPECT_EQ(r.storedChecksum, 0xC8A5);
    EXPECT_EQ(r.storedChecksum, r.computedChecksum);
    // The stored checksum sits in the first two data bytes of the settings frame, so 0xC8A5
    // appears as 0xA5 then 0xC8.
    EXPECT_EQ(r.settingsFrame.DataArea()[0], 0xA5) << "low byte first in files";
    // The code saved in the file gives 1, the user code set in SettingsRecord gives 0, and a code
    // matching neither gives -1.
    EXPECT_EQ(CheckFileAccessCode(r, "123456"), 1);
    EXPECT_EQ(CheckFileAccessCode(r, "4321"), 0);
    EXPECT_EQ(CheckFileAccessCode(r, "1234"), -1);
}

TEST(ConfigFile, SaveThenOpenGivesTheSameInformationAndSettings) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.cfg"));
    const ConfigFileParts parts = GoldenParts();
    ASSERT_EQ(SaveConfigFile(path, parts), QString());
    // The shown name equals the file's model "R52C", so no question is expected.
    const OpenConfigResult r = OpenConfigFile(path, QStringLiteral("R52C"));
    ASSERT_TRUE(r.errorKey.isEmpty());
    EXPECT_FALSE(r.askHardwareDiffer);
    EXPECT_EQ(r.infoFrame, parts.infoRecord);
    EXPECT_EQ(r.profileText, parts.profileText);
    EXPECT_EQ(r.settingsFrame.FrameType(), 4);
    EXPECT_EQ(r.settingsFrame.Value(), 0);
    EXPECT_EQ(r.fileAccessCode, "123456");
    // Starts at 2 because bytes 0 and 1 hold the checksum written into the saved file, which the
    // record built in memory does not carry.
    for (std::size_t i = 2; i < FrameMaxDataSize; ++i)
        ASSERT_EQ(r.settingsFrame.DataArea()[i], parts.settingsRecord.DataArea()[i]) << i;
}

TEST(ConfigFile, ProfileTextIsCutIntoPiecesOf256) {
    struct Case {
        int profileSize;
        std::vector<int> pieces;
    };
    // Pieces hold at most 256 bytes: 600 bytes become 256, 256 and 88, and empty text gives no
    // piece frame at all.
    const Case cases[] = {{0, {}}, {256, {256}}, {257, {256, 1}}, {600, {256, 256, 88}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profileSize);
        ConfigFileParts parts = GoldenParts();
        parts.profileText = QByteArray(c.profileSize, 'p');
        const auto frames = Frames(BuildConfigFile(parts));
        // Two more frames than pieces: the information frame first and the settings frame last.
        ASSERT_EQ(frames.size(), c.pieces.size() + 2);
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            EXPECT_EQ(frames[i + 1].FrameType(), 12);
            // Each piece's value is its byte offset in the text: 0, 256, 512.
            EXPECT_EQ(frames[i + 1].Value(), 256 * i);
            EXPECT_EQ(frames[i + 1].DataSize(), static_cast<std::size_t>(c.pieces[i]));
            EXPECT_EQ(frames[i + 1].AccessCode()[0], 0);
        }
        EXPECT_EQ(frames.back().FrameType(), 4);
        EXPECT_EQ(frames.back().Length(), 529);
        const OpenConfigResult r = ParseConfigFile(AsBytes(BuildConfigFile(parts)), {});
        EXPECT_EQ(r.hasProfileText, c.profileSize > 0);
    }
}

TEST(ConfigFile, AccessCodeOfTheSettingsFrameIsCutOrPadded) {
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"", ""}, {"1234", "1234"}, {"1234567", "123456"}, {"813592", "813592"}};
    for (const auto& [held, stored] : cases) {
        SCOPED_TRACE(held.toStdString());
        const TDeviceFrame f = BuildSettingsFileFrame(SettingsRecord(), held);
        // The check value must still hold after the code is placed into the frame.
        EXPECT_TRUE(CheckFrameCrc(f));
        QByteArray code(reinterpret_cast<const char*>(f.AccessCode().data()), 6);
        EXPECT_EQ(code, stored + QByteArray(6 - stored.size(), '\0'));
    }
}

// A file from the given frames.
QByteArray FileOf(std::initializer_list<TDeviceFrame> frames) {
    QByteArray out;
    for (const auto& f : frames)
        out += EncodeFrame(f);
    return out;
}

// Builds a frame of any type with the given data and a valid check value, for building odd files
// by hand.
TDeviceFrame FrameOf(uint8_t type, QByteArray data) {
    TDeviceFrame f;
    InitFrame(f, type, 0);
    SetFrameData(f, AsBytes(data));
    SetFrameCrc(f);
    return f;
}

TEST(ConfigFile, OpenChecksNameTheirKeys) {
    const TDeviceFrame settings = BuildSettingsFileFrame(SettingsRecord(), "123456");
    const QByteArray good = FileOf({InfoFrame("V121122 R52C"), settings});
    QByteArray badLast = good;
    // Flips the lowest bit of the file's last byte, which lies in the settings frame, so that
    // frame's check value no longer matches.
    badLast[badLast.size() - 1] = static_cast<char>(badLast[badLast.size() - 1] ^ 1);
    QByteArray hugeLength = good;
    // The settings frame starts right after the encoded information frame. Its first two bytes are
    // the length field, written low byte first, so 4 then 0 means length 4.
    const qsizetype second = EncodeFrame(InfoFrame("V121122 R52C")).size();
    hugeLength[second] = '\xFF';
    hugeLength[second + 1] = '\xFF';
    QByteArray tinyLength = good;
    tinyLength[second] = 4;
    tinyLength[second + 1] = 0;

    struct Case {
        const char* name;
        QByteArray file;
        const char* shown;
        const char* key;
        bool ask;
    };
    // The firmware word is compared as text. "V120926" is refused and "V120927" accepted, and a
    // lower-case "v" sorts above "V", so it passes. A missing word or a one-byte information frame
    // counts as too low.
    const Case cases[] = {
        {"empty file", {}, "", "ErrorLoadSettings", false},
        {"one byte", "\x13", "", "ErrorLoadSettings", false},
        {"first frame not type 1", FileOf({settings, settings}), "", "konfigFileNotSupported",
         false},
        {"firmware V120926", FileOf({InfoFrame("V120926 R52C"), settings}), "",
         "fileFWversionTooLow", false},
        {"no firmware word", FileOf({InfoFrame(""), settings}), "", "fileFWversionTooLow", false},
        {"lower-case sorts above", FileOf({InfoFrame("v100000 R52C"), settings}), "", "", false},
        {"firmware V120927", FileOf({InfoFrame("V120927 R52C"), settings}), "", "", false},
        {"other device shown", good, "R52", "", true},
        {"same device shown", good, "R52C", "", false},
        // The question comes before the later frames are read.
        {"information only", FileOf({InfoFrame("V121122 R52C")}), "R52", "ErrorLoadSettings", true},
        {"information only, same device", FileOf({InfoFrame("V121122 R52C")}), "R52C",
         "ErrorLoadSettings", false},
        {"cut in the settings frame", good.left(good.size() - 100), "", "ErrorLoadSettings", false},
        {"settings check value wrong", badLast, "", "ErrorLoadSettings", false},
        {"length field 65535", hugeLength, "", "ErrorLoadSettings", false},
        {"length field 4", tinyLength, "", "ErrorLoadSettings", false},
        {"short info frame", FileOf({FrameOf(1, "x"), settings}), "", "fileFWversionTooLow", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument is the device name shown; a differing model sets askHardwareDiffer
        // even when a later frame then fails.
        const OpenConfigResult r = ParseConfigFile(AsBytes(c.file), QString::fromLatin1(c.shown));
        EXPECT_EQ(r.errorKey.toStdString(), c.key);
        EXPECT_EQ(r.askHardwareDiffer, c.ask);
    }
}

// A settings frame with a valid check value that stops early would reach the
// device with zeros for every byte it lacks: refused, saying how long it is.
TEST(ConfigFile, SettingsFrameShorterThanTheWholeRecordIsRefused) {
    const TDeviceFrame info = InfoFrame("V121122 R52C");
    // The lengths cover a bare header with no data, header plus 256, and one byte short of a full
    // frame.
    const std::size_t lengths[] = {FrameHeaderSize, FrameHeaderSize + 256, FrameMaxSize - 1};
    for (const std::size_t length : lengths) {
        SCOPED_TRACE(length);
        TDeviceFrame settings = BuildSettingsFileFrame(SettingsRecord(), "123456");
        settings.SetLength(static_cast<uint16_t>(length));
        // The check value is set again after the length change, so the length alone is what makes
        // the frame wrong.
        SetFrameCrc(settings);
        const OpenConfigResult r = ParseConfigFile(AsBytes(FileOf({info, settings})), {});
        EXPECT_EQ(r.errorKey, "ErrorLoadSettings");
        // For example, length 275 must give "is 275 bytes long and holds 256 of its 510".
        EXPECT_TRUE(r.detail.contains(QStringLiteral("is %1 bytes long and holds %2 of its 510")
                                          .arg(length)
                                          .arg(length - FrameHeaderSize)))
            << r.detail.toStdString();
        EXPECT_TRUE(r.detail.contains("529")) << r.detail.toStdString();
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("short.cfg");
    TDeviceFrame settings = BuildSettingsFileFrame(SettingsRecord(), "123456");
    settings.SetLength(119);
    SetFrameCrc(settings);
    ASSERT_TRUE(WriteAll(path, FileOf({info, settings})));
    const OpenConfigResult opened = OpenConfigFile(path, {});
    EXPECT_EQ(opened.errorKey, "ErrorLoadSettings");
    // OpenConfigFile starts the detail with the file path and ": ".
    EXPECT_TRUE(opened.detail.startsWith(path + ": ")) << opened.detail.toStdString();
}

TEST(ConfigFile, FailedOpenAndSaveSayWhy) {
    QTemporaryDir dir;
    const OpenConfigResult missing = OpenConfigFile(dir.filePath("none.cfg"), {});
    EXPECT_TRUE(missing.detail.contains("none.cfg: No such file")) << missing.detail.toStdString();
    QString reason;
    EXPECT_EQ(SaveConfigFile(dir.filePath("no/such/dir/a.cfg"), GoldenParts(), &reason),
              "ErrorSaveSettings");
    EXPECT_FALSE(reason.isEmpty());
    {
        // While limit lives, writes past 100 bytes fail; the 962-byte file exceeds that, and the
        // reason must carry the system's "File too large" text.
        FileSizeLimit limit(100);
        ASSERT_TRUE(limit.ok());
        EXPECT_EQ(SaveConfigFile(dir.filePath("big.cfg"), GoldenParts(), &reason),
                  "ErrorSaveSettings");
    }
    EXPECT_TRUE(reason.contains("File too large")) << reason.toStdString();
}

TEST(ConfigFile, LastFrameOfAnotherTypeIsReportedNotTaken) {
    const QByteArray file =
        FileOf({InfoFrame("V121122 R52C"), FrameOf(12, "[x]"), FrameOf(5, "abc")});
    // A last frame of type 5 is still returned, without an error, and settingsIsType4 reports that
    // it is not a settings frame.
    const OpenConfigResult r = ParseConfigFile(AsBytes(file), {});
    EXPECT_TRUE(r.errorKey.isEmpty());
    EXPECT_FALSE(r.settingsIsType4);
    EXPECT_EQ(r.settingsFrame.FrameType(), 5);
    EXPECT_EQ(r.profileText, "[x]");
}

TEST(ConfigFile, EveryTruncationFailsCleanly) {
    const QByteArray file = BuildConfigFile(GoldenParts());
    // Each prefix from 0 up to one byte short of the whole file must be refused.
    for (qsizetype n = 0; n < file.size(); ++n) {
        // An exact-size copy lets the sanitizers see any read past the end.
        const std::vector<uint8_t> cut(file.begin(), file.begin() + n);
        const OpenConfigResult r = ParseConfigFile(cut, {});
        ASSERT_EQ(r.errorKey, "ErrorLoadSettings") << "cut at " << n;
    }
    const OpenConfigResult r = ParseConfigFile(AsBytes(file + "trailing"), {});
    EXPECT_TRUE(r.errorKey.isEmpty()) << "bytes after the settings frame are ignored";
    // bytesUsed stops at the end of the settings frame and leaves out the 8 trailing bytes.
    EXPECT_EQ(r.bytesUsed, static_cast<std::size_t>(file.size()));
}

TEST(ConfigFile, MissingOrOversizedFileFailsToLoad) {
    QTemporaryDir dir;
    EXPECT_EQ(OpenConfigFile(dir.filePath("none.cfg"), {}).errorKey, "ErrorLoadSettings");
    const QString big = dir.filePath("big.cfg");
    QByteArray bytes = BuildConfigFile(GoldenParts());
    // Parsing would ignore these trailing bytes, so the refusal comes from the file's size alone,
    // which now exceeds MaxConfigFileSize.
    bytes += QByteArray(MaxConfigFileSize, '\0');
    ASSERT_TRUE(WriteAll(big, bytes));
    EXPECT_EQ(OpenConfigFile(big, {}).errorKey, "ErrorLoadSettings");
}

TEST(ConfigFile, FailedSaveLeavesTheExistingFileUntouched) {
    QTemporaryDir dir;
    const QString path = dir.filePath("good.cfg");
    const QByteArray good = ReadAll(Golden("small_config.cfg"));
    ASSERT_TRUE(WriteAll(path, good));
    ConfigFileParts parts = GoldenParts();
    parts.profileText = QByteArray(2000, 'q'); // larger than the limit below
    {
        FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.ok());
        EXPECT_EQ(SaveConfigFile(path, parts), "ErrorSaveSettings");
        // The appended 529-byte frame would take the 962-byte file to 1491 bytes, past the 1024
        // limit, so the append must fail too.
        EXPECT_FALSE(TSettingsFile::WriteFrame(path, FrameOf(12, QByteArray(510, 'x')), true));
    }
    EXPECT_EQ(ReadAll(path), good);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"good.cfg"})
        << "no temporary file is left behind";
    EXPECT_EQ(SaveConfigFile(dir.filePath("no/such/dir/a.cfg"), parts), "ErrorSaveSettings");
    EXPECT_EQ(SaveConfigFile(dir.path(), parts), "ErrorSaveSettings") << "a directory";
}

TEST(SettingsFile, WritesAndReadsFramesByPosition) {
    QTemporaryDir dir;
    const QString path = dir.filePath("frames.cfg");
    const TDeviceFrame a = InfoFrame("V121122 R52C");
    const TDeviceFrame b = FrameOf(12, QByteArray(300, 'b').left(256));
    // With append set the file must already exist; without it the file is created or replaced.
    EXPECT_FALSE(TSettingsFile::WriteFrame(path, b, true)) << "append needs an existing file";
    ASSERT_TRUE(TSettingsFile::WriteFrame(path, b, false));
    ASSERT_TRUE(TSettingsFile::WriteFrame(path, a, false)) << "replaces the file";
    ASSERT_TRUE(TSettingsFile::WriteFrame(path, b, true));
    qint64 pos = 0;
    TDeviceFrame f;
    ASSERT_TRUE(TSettingsFile::ReadFrame(path, pos, f));
    EXPECT_EQ(f, a);
    // Reading moves pos past the whole frame, by its Length().
    EXPECT_EQ(pos, a.Length());
    ASSERT_TRUE(TSettingsFile::ReadFrame(path, pos, f));
    EXPECT_EQ(f, b);
    const qint64 end = pos;
    EXPECT_FALSE(TSettingsFile::ReadFrame(path, pos, f));
    EXPECT_EQ(pos, end) << "a failed read leaves the position";
    // A negative position and one past the end of the file must both fail.
    qint64 negative = -5, beyond = 1 << 30;
    EXPECT_FALSE(TSettingsFile::ReadFrame(path, negative, f));
    EXPECT_FALSE(TSettingsFile::ReadFrame(path, beyond, f));
    qint64 zero = 0;
    EXPECT_FALSE(TSettingsFile::ReadFrame(dir.filePath("none"), zero, f));
}

} // namespace
} // namespace r52

/*
 * Checks the code-table block builder and parser and the scrambled file form against fixed byte
 * layouts, a golden file and round trips. As tested, the device block is a 2-byte little-endian
 * check value, a 2-byte total length, seven zero bytes, 11-byte entries (a CID padded with NUL to
 * nine bytes, then two value bytes) and one closing zero byte, for 11·n + 12 bytes. The file form
 * is 11·n + 11 bytes, and Scramble/UnscrambleCodeTableFile turn the plain file block into the
 * stored file and back. The parser keeps only whole entries and reports truncation.
 */
#include "protocol/crc16.h"
#include "protocol/frame.h"
#include "settings/code_table_block.h"

#include <QFile>
#include <gtest/gtest.h>

namespace r52 {
namespace {

const std::vector<CodeTableEntry> GoldenEntries = {
    {"E130", 5, 17}, {"R130z", 6, 18}, {"123456789", 255, 0}};

// Gives an empty array when the file cannot be opened, so the size assertions fail instead of the
// test reading garbage.
QByteArray ReadGolden(const char* name) {
    QFile f(QStringLiteral(R52_TEST_DATA_DIR "/golden/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads a little-endian 16-bit value; at + 1 must be inside b.
uint16_t U16(const QByteArray& b, qsizetype at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                                 (static_cast<uint8_t>(b[at + 1]) << 8));
}

TEST(CodeTableBlock, DeviceFormHasLengthEntriesClosingZeroAndCheckValue) {
    const QByteArray b = BuildCodeTableBlock(GoldenEntries);
    // Three entries of 11 bytes plus 12 bytes of header and closing zero: 45, which is also the
    // stored length.
    ASSERT_EQ(b.size(), 11 * 3 + 12);
    EXPECT_EQ(U16(b, 2), 45);
    // The check value covers every byte from offset 2 to the end, so it includes the length field
    // but not itself.
    EXPECT_EQ(U16(b, 0), Crc16(AsBytes(b), 2, b.size() - 2)) << "low byte first";
    EXPECT_EQ(b.mid(4, 7), QByteArray(7, '\0'));
    EXPECT_EQ(b.mid(11, 11), QByteArray("E130\0\0\0\0\0\x05\x11", 11));
    // The third entry starts at 11 + 2·11 = 33; a nine-character CID fills all nine bytes, and 255
    // and 0 follow.
    EXPECT_EQ(b.mid(33, 11), QByteArray("123456789\xFF\x00", 11)) << "nine characters, no NUL";
    EXPECT_EQ(b.back(), '\0');
}

TEST(CodeTableBlock, EmptyTableIsTwelveBytesAndReadsBackEmpty) {
    const QByteArray b = BuildCodeTableBlock({});
    ASSERT_EQ(b.size(), 12);
    EXPECT_EQ(U16(b, 2), 12);
    const auto c = ParseCodeTableBlock(AsBytes(b));
    ASSERT_TRUE(c.has_value());
    EXPECT_TRUE(c->entries.empty());
    EXPECT_FALSE(c->truncated);
}

// 305 entries with ten-character CIDs: the builder keeps the first 300 and the first nine
// characters of each.
TEST(CodeTableBlock, LongCidIsCutAndEntriesBeyond300AreDropped) {
    std::vector<CodeTableEntry> many(305, CodeTableEntry{"1234567890", 1, 2});
    const QByteArray b = BuildCodeTableBlock(many);
    EXPECT_EQ(b.size(), 11 * 300 + 12);
    const auto c = ParseCodeTableBlock(AsBytes(b));
    ASSERT_TRUE(c.has_value());
    ASSERT_EQ(c->entries.size(), 300u);
    EXPECT_EQ(c->entries[299].cid, "123456789");
}

TEST(CodeTableFile, WriterMatchesTheGoldenFile) {
    const QByteArray golden = ReadGolden("small_table.uni");
    ASSERT_EQ(golden.size(), 44);
    EXPECT_EQ(BuildCodeTableFile(GoldenEntries), golden);
    // Byte 0 of the file is the check value's low byte XOR the mask's low byte.
    const QByteArray plain = BuildCodeTableFileBlock(GoldenEntries);
    EXPECT_EQ(static_cast<uint8_t>(golden[0]),
              static_cast<uint8_t>(plain[0]) ^ (FrameCrcMask & 0xFF));
}

TEST(CodeTableFile, GoldenFileReadsBack) {
    const auto c = ParseCodeTableFile(AsBytes(ReadGolden("small_table.uni")));
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->entries, GoldenEntries);
    EXPECT_EQ(c->totalLength, 44);
    // The golden file's stored check value, pinned so that a change in the check calculation shows
    // up.
    EXPECT_EQ(c->storedCheck, 0x63E5);
    EXPECT_EQ(c->storedCheck, c->computedCheck);
    EXPECT_FALSE(c->truncated);
}

TEST(CodeTableFile, RoundTripKeepsEntriesInOrder) {
    const std::vector<std::vector<CodeTableEntry>> tables = {
        {}, GoldenEntries, std::vector<CodeTableEntry>(300, CodeTableEntry{"E602", 0x5F, 9})};
    for (const auto& t : tables) {
        SCOPED_TRACE(t.size());
        QByteArray file = BuildCodeTableFile(t);
        // Sizes are 11, 44 and 3311 bytes for 0, 3 and 300 entries.
        EXPECT_EQ(file.size(), static_cast<qsizetype>(11 * t.size() + 11));
        const auto c = ParseCodeTableFile(AsBytes(file));
        ASSERT_TRUE(c.has_value());
        EXPECT_EQ(c->entries, t);
        // Unscrambling gives the plain file block and scrambling it again gives the built file, so
        // the two calls undo each other.
        UnscrambleCodeTableFile(file);
        EXPECT_EQ(file, BuildCodeTableFileBlock(t));
        ScrambleCodeTableFile(file);
        EXPECT_EQ(file, BuildCodeTableFile(t));
    }
}

TEST(CodeTableFile, MalformedFilesYieldOnlyWholeEntries) {
    const QByteArray plain = BuildCodeTableFileBlock(GoldenEntries); // 44 bytes
    auto scrambled = [](QByteArray b) {
        ScrambleCodeTableFile(b);
        return b;
    };
    auto withLength = [&](uint16_t length) {
        QByteArray b = plain;
        b[2] = static_cast<char>(length & 0xFF);
        b[3] = static_cast<char>(length >> 8);
        return scrambled(b);
    };
    struct Case {
        const char* name;
        QByteArray file;
        bool parsed;
        std::size_t entries;
        bool truncated;
    };
    // With an 11-byte header, entries sit at 11, 22 and 33: a 30-byte cut keeps only entry 1;
    // length 33 covers the header plus two entries; a length below the header gives no entries
    // without truncation; a length past the data is truncated after three; bytes past length 44
    // are ignored.
    const Case cases[] = {
        {"empty", {}, false, 0, false},
        {"three bytes", scrambled(plain.left(3)), false, 0, false},
        {"header only", scrambled(plain.left(4)), true, 0, true},
        {"cut inside entry 2", scrambled(plain.left(30)), true, 1, true},
        {"length 0", withLength(0), true, 0, false},
        {"length 10", withLength(10), true, 0, false},
        {"length says 2 entries", withLength(33), true, 2, false},
        {"length beyond the bytes", withLength(65535), true, 3, true},
        {"trailing bytes ignored", scrambled(plain + QByteArray(50, 'x')), true, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Copies into a vector of exactly the file's size, so any read past the data would run off
        // the buffer.
        const std::vector<uint8_t> exact(c.file.begin(), c.file.end());
        const auto r = ParseCodeTableFile(exact);
        ASSERT_EQ(r.has_value(), c.parsed);
        if (!r)
            continue;
        EXPECT_EQ(r->entries.size(), c.entries);
        EXPECT_EQ(r->truncated, c.truncated);
        for (std::size_t i = 0; i < r->entries.size(); ++i)
            EXPECT_EQ(r->entries[i], GoldenEntries[i]);
    }
}

TEST(CodeTableFile, ReaderLooksAtNoMoreThan4096Bytes) {
    QByteArray plain(8000, '\0');
    plain[2] = static_cast<char>(8000 & 0xFF);
    plain[3] = static_cast<char>(8000 >> 8);
    // Puts 'C' at the start of each whole 11-byte slot after the header, so every slot looks like
    // a used entry.
    for (qsizetype i = 11; i + 11 <= plain.size(); i += 11)
        plain[i] = 'C';
    QByteArray file = plain;
    ScrambleCodeTableFile(file);
    const auto c = ParseCodeTableFile(AsBytes(file));
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->entries.size(), 300u) << "the table has 300 rows";
    // The check runs from offset 2 over 4094 bytes, ending at byte 4095, although the length field
    // says 8000.
    EXPECT_EQ(c->computedCheck, Crc16(AsBytes(plain), 2, 4094)) << "only the first 4096 bytes";
}

} // namespace
} // namespace r52

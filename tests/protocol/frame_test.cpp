/*
 * Tests the frame layer end to end. InitFrame writes the 19-byte header, SetFrameData and
 * SetFrameCrc complete the frame, EncodeFrame makes the wire bytes, and DecodeFrame rebuilds a
 * frame from blocks gathered in a buffer the caller owns. The tests pin access-code padding, the
 * length each type gets, the CRC range, the wire layout, partial, corrupt and doubled input, reply
 * classification and checked-in golden bytes. A last suite pins the type numbers and sizes.
 */
#include "protocol/crc16.h"
#include "protocol/frame.h"

#include <QFile>
#include <gtest/gtest.h>
#include <vector>

namespace r52 {
namespace {

TDeviceFrame MakeFrame(uint8_t type, uint16_t value, const QByteArray& code,
                       std::vector<uint8_t> data) {
    TDeviceFrame f;
    InitFrame(f, type, value, code);
    SetFrameData(f, data);
    // The CRC is set last because it covers the bytes from offset 2 up to the frame length, and
    // the data step changes them.
    SetFrameCrc(f);
    return f;
}

std::vector<uint8_t> Pattern(std::size_t n, int mul, int add) {
    // Byte i is i*mul+add cut to 8 bits. For example, Pattern(510, 255, 255) gives 255, 254, 253
    // and so on, wrapping, so each byte depends on its position.
    std::vector<uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(static_cast<int>(i) * mul + add);
    return v;
}

TEST(InitFrame, AccessCodeIsCutOrZeroPadded) {
    struct Case {
        QByteArray code;
        std::array<uint8_t, 6> expected;
    };
    const Case cases[] = {
        {"", {0, 0, 0, 0, 0, 0}},
        {"1234", {'1', '2', '3', '4', 0, 0}},
        {"123456", {'1', '2', '3', '4', '5', '6'}},
        {"1234567", {'1', '2', '3', '4', '5', '6'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        TDeviceFrame f;
        // The bytes are filled with 0xAA first, so the checks show which bytes InitFrame writes.
        // The data area keeps 0xAA.
        f.bytes.fill(0xAA);
        InitFrame(f, 4, 0x1234, c.code);
        EXPECT_TRUE(std::equal(c.expected.begin(), c.expected.end(), f.AccessCode().begin()));
        EXPECT_EQ(f.FrameType(), 4);
        EXPECT_EQ(f.Value(), 0x1234);
        EXPECT_EQ(f.Length(), 19);
        EXPECT_EQ(f.Crc(), 0);
        for (uint8_t b : f.Reserved())
            EXPECT_EQ(b, 0);
        EXPECT_EQ(f.DataArea()[0], 0xAA) << "data area is left as it was";
    }
}

TEST(FrameLengthForType, FollowsTheFixedTable) {
    struct Case {
        uint8_t type;
        uint16_t length;
    };
    // Header-only types get 19. Type 3 carries 7 data bytes (26), type 5 carries 256 (275), and
    // types 0, 9, 12 and 255 carry 287 (306).
    const Case cases[] = {{0, 306}, {1, 19}, {2, 19},  {3, 26},   {4, 19},   {5, 275},
                          {6, 19},  {8, 19}, {9, 306}, {12, 306}, {255, 306}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.type});
        TDeviceFrame f;
        InitFrame(f, c.type, 0);
        FrameLengthForType(f);
        EXPECT_EQ(f.Length(), c.length);
    }
}

TEST(FrameLengthForType, Type7TakesDataBytes2And3AndIsCutToTheLargestFrame) {
    TDeviceFrame f;
    InitFrame(f, 7, 0);
    // Data bytes 2 and 3 hold a count, low byte first: 44 + 1*256 = 300 data bytes, so the length
    // is 300 + 19 = 319.
    f.DataArea()[2] = 44;
    f.DataArea()[3] = 1; // 300
    FrameLengthForType(f);
    EXPECT_EQ(f.Length(), 319);
    // A count of 0xFFFF would exceed any frame, so the length is cut to 529: 19 plus the 510-byte
    // maximum.
    f.DataArea()[2] = 0xFF;
    f.DataArea()[3] = 0xFF;
    FrameLengthForType(f);
    EXPECT_EQ(f.Length(), 529);
}

TEST(FrameCrc, SetThenCheckAndAnyChangedByteFails) {
    auto f = MakeFrame(5, 256, "1234", Pattern(254, 3, 1));
    EXPECT_TRUE(CheckFrameCrc(f));
    // The sum covers Length()-2 bytes from offset 2. Only the first two bytes lie outside it, so
    // flipping byte 100 changes it.
    EXPECT_EQ(f.Crc(), Crc16(f.bytes, 2, f.Length() - 2u));
    f.bytes[100] ^= 1;
    EXPECT_FALSE(CheckFrameCrc(f));
}

TEST(FrameCrc, CheckRejectsLengthsOutsideTheFrameRange) {
    // A sum that matches the bytes is not enough: lengths below 19 or above 529 are rejected
    // before the sum counts.
    for (int length : {0, 1, 18, 530, 65535}) {
        SCOPED_TRACE(length);
        TDeviceFrame f;
        f.SetLength(static_cast<uint16_t>(length));
        // The count is 0 for lengths up to 2, so the unsigned size never wraps.
        f.SetCrc(Crc16(f.bytes, 2, length > 2 ? static_cast<std::size_t>(length - 2) : 0u));
        EXPECT_FALSE(CheckFrameCrc(f));
    }
}

TEST(EncodeFrame, HeaderOnlyFrameIsNineteenBytesWithPlainLengthAndMaskedCrc) {
    const auto f = MakeFrame(1, 0, "", {});
    const QByteArray wire = EncodeFrame(f);
    ASSERT_EQ(wire.size(), 19);
    // The length goes out plain, low byte first (19, 0), so a reader learns the size before
    // unmasking anything.
    EXPECT_EQ(uint8_t(wire[0]), 19);
    EXPECT_EQ(uint8_t(wire[1]), 0);
    // The CRC goes out high byte first, XORed with FrameCrcMask.
    const uint16_t masked = f.Crc() ^ FrameCrcMask;
    EXPECT_EQ(uint8_t(wire[2]), masked >> 8);
    EXPECT_EQ(uint8_t(wire[3]), masked & 0xFF);
    // Wire byte i is header byte i XORed with KeyByte(crcHigh + i - 4). The stream is seeded by
    // the unmasked CRC's high byte, so two frames with different sums mask the same header
    // differently.
    for (int i = 4; i < 19; ++i)
        EXPECT_EQ(uint8_t(wire[i]), f.bytes[i] ^ KeyByte((f.Crc() >> 8) + i - 4u)) << i;
}

TEST(EncodeDecode, RoundTripKeepsEveryField) {
    const TDeviceFrame frames[] = {
        MakeFrame(1, 0, "", {}), MakeFrame(4, 256, "7085", {}),
        MakeFrame(5, 0, "123456", Pattern(256, 7, 3)),
        MakeFrame(4, 0, "1234", Pattern(510, 255, 255)), // the largest frame
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(f.FrameType());
        QByteArray buffer;
        TDeviceFrame out;
        // Output is pre-filled with 0x55, so any field that decoding fails to write shows in the
        // comparison.
        out.bytes.fill(0x55);
        ASSERT_EQ(DecodeFrame(EncodeFrame(f), buffer, out), DecodeStatus::Complete);
        EXPECT_EQ(out, f);
        EXPECT_TRUE(buffer.isEmpty());
    }
    // 510 data bytes plus the 19-byte header make exactly 529 wire bytes.
    EXPECT_EQ(EncodeFrame(frames[3]).size(), 529);
}

TEST(DecodeFrame, FrameInThreePiecesCompletesOnTheLast) {
    const QByteArray wire = EncodeFrame(MakeFrame(4, 0, "1234", Pattern(100, 5, 9)));
    QByteArray buffer;
    TDeviceFrame out;
    EXPECT_EQ(DecodeFrame(wire.left(1), buffer, out), DecodeStatus::Incomplete);
    EXPECT_EQ(DecodeFrame(wire.mid(1, 10), buffer, out), DecodeStatus::Incomplete);
    // The first 11 bytes wait in the caller's buffer between calls.
    EXPECT_EQ(buffer.size(), 11);
    EXPECT_EQ(DecodeFrame(wire.mid(11), buffer, out), DecodeStatus::Complete);
    EXPECT_EQ(out.DataSize(), 100u);
}

TEST(DecodeFrame, SecondFrameInTheSameBlockIsDropped) {
    const QByteArray a = EncodeFrame(MakeFrame(1, 0, "", Pattern(60, 1, 0)));
    const QByteArray b = EncodeFrame(MakeFrame(11, 0, "", Pattern(30, 1, 0)));
    QByteArray buffer;
    TDeviceFrame out;
    // The first frame is returned, and the second frame in the block is discarded, not kept for
    // the next call.
    ASSERT_EQ(DecodeFrame(a + b, buffer, out), DecodeStatus::Complete);
    EXPECT_EQ(out.FrameType(), 1);
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(DecodeFrame, CorruptOrImpossibleInputIsACrcErrorAndEmptiesTheBuffer) {
    QByteArray changedLast = EncodeFrame(MakeFrame(4, 0, "1234", Pattern(50, 3, 3)));
    changedLast[changedLast.size() - 1] = char(changedLast.back() ^ 0x40);
    // Two length bytes are enough to reject. 12 00 reads 18 and 12 02 reads 530, both outside
    // 19..529, as are 0 and 65535, so none of these waits for more bytes.
    QByteArray tooShort("\x12\x00", 2);     // 18
    QByteArray tooLong("\x12\x02\x00", 3);  // 530
    QByteArray zero("\x00\x00", 2);         // 0
    QByteArray huge("\xFF\xFF\x01\x02", 4); // 65535
    for (const QByteArray& input : {changedLast, tooShort, tooLong, zero, huge}) {
        SCOPED_TRACE(input.toHex().toStdString());
        QByteArray buffer;
        TDeviceFrame out;
        EXPECT_EQ(DecodeFrame(input, buffer, out), DecodeStatus::CrcError);
        EXPECT_TRUE(buffer.isEmpty());
    }
}

TEST(DecodeFrame, OneByteWaitsAndNextFrameStartsCleanAfterAnError) {
    QByteArray buffer;
    TDeviceFrame out;
    // 0x13 alone gives no length yet. With 00 FF FF the length reads 19, but only 4 of the 19
    // bytes are present.
    EXPECT_EQ(DecodeFrame(QByteArray("\x13", 1), buffer, out), DecodeStatus::Incomplete);
    EXPECT_EQ(DecodeFrame(QByteArray("\x00\xFF\xFF", 3), buffer, out), DecodeStatus::Incomplete);
    // Clearing drops the unfinished frame. Then 01 00 (length 1) fails and empties the buffer, so
    // the full frame after it decodes on its own.
    buffer.clear();
    EXPECT_EQ(DecodeFrame(QByteArray("\x01\x00", 2), buffer, out), DecodeStatus::CrcError);
    EXPECT_EQ(DecodeFrame(EncodeFrame(MakeFrame(1, 0, "", {})), buffer, out),
              DecodeStatus::Complete);
}

TEST(ClassifyReply, FirstMatchWins) {
    struct Case {
        uint8_t type;
        std::size_t dataSize;
        ReplyKind expected;
    };
    const Case cases[] = {
        {4, 0, ReplyKind::Acknowledge},     {5, 0, ReplyKind::Acknowledge},
        {0xFE, 0, ReplyKind::CrcRefused},   {0xFD, 0, ReplyKind::CodeRefused},
        {0xFD, 10, ReplyKind::CodeRefused}, {1, 80, ReplyKind::DataReply},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.type});
        EXPECT_EQ(ClassifyReply(MakeFrame(c.type, 0, "", Pattern(c.dataSize, 1, 1))), c.expected);
    }
}

// Wire forms computed once by an independent implementation of the frame
// rules; they pin the byte order, mask and key stream.
TEST(GoldenFrames, EncodeToTheCheckedInBytes) {
    struct Case {
        const char* file;
        TDeviceFrame frame;
    };
    const Case cases[] = {
        {"status_request.hex", MakeFrame(1, 0, "", {})},
        {"settings_read_offset256.hex", MakeFrame(4, 256, "1234", {})},
        {"write_window_1.hex", MakeFrame(5, 0, "123456", Pattern(256, 7, 3))},
        {"largest_data_reply.hex", MakeFrame(4, 0, "7085", Pattern(510, 255, 255))},
        {"profile_text_request.hex", MakeFrame(11, 512, "", {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Each golden file holds the wire bytes as hex text. trimmed() drops surrounding
        // whitespace before fromHex.
        QFile file(QStringLiteral(R52_TEST_DATA_DIR "/golden/") + c.file);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray golden = QByteArray::fromHex(file.readAll().trimmed());
        // The comparison uses hex so a failure prints readable byte strings.
        EXPECT_EQ(EncodeFrame(c.frame).toHex(), golden.toHex());
        QByteArray buffer;
        TDeviceFrame out;
        // Decoding the golden bytes must give back the same frame, which pins both directions.
        ASSERT_EQ(DecodeFrame(golden, buffer, out), DecodeStatus::Complete);
        EXPECT_EQ(out, c.frame);
    }
}

TEST(BuildRequest, MatchesTheStepByStepBuild) {
    const auto data = Pattern(20, 1, 1);
    // One call must equal the four-step build byte for byte.
    EXPECT_EQ(BuildRequest(7, 256, "1111", data), EncodeFrame(MakeFrame(7, 256, "1111", data)));
}

} // namespace
} // namespace r52

namespace r52 {
namespace {

// The numbers the device speaks: a change here breaks every device and file.
TEST(WireContract, FrameTypesAndSizes) {
    // 19 + 510 = 529: the header plus the largest data area is the largest frame.
    EXPECT_EQ(FrameHeaderSize, 19u);
    EXPECT_EQ(FrameMaxDataSize, 510u);
    EXPECT_EQ(FrameMaxSize, 529u);
    EXPECT_EQ(FrameCrcMask, 0x4E19);
    const std::pair<uint8_t, int> types[] = {{frame_type::Status, 1},
                                             {frame_type::ReadSettings, 4},
                                             {frame_type::WriteSettings, 5},
                                             {frame_type::ReadTable, 6},
                                             {frame_type::WriteTable, 7},
                                             {frame_type::StartFirmware, 9},
                                             {frame_type::FactoryReset, 10},
                                             {frame_type::ProfileText, 11},
                                             {frame_type::ProfileTextPiece, 12},
                                             {FrameTypeCodeRefused, 0xFD},
                                             {FrameTypeCrcRefused, 0xFE}};
    for (const auto& [type, expected] : types)
        EXPECT_EQ(type, expected);
}

} // namespace
} // namespace r52

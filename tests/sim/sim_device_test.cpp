/*
 * Drives R52SimDevice directly, without a line: each test builds request frames with
 * test::Request, passes them to Answer and checks the reply's type, value, data size and data. The
 * fixture's ReadAll reads offset by offset as the tool does, and WriteSettings writes the 510-byte
 * settings image in its two windows, 256 bytes at 0 and 254 at 256. Tests then look at Settings,
 * CodeTable, ProfileText and FirmwareUpdateStarted to prove what a request changed or left alone.
 * They cover code checks, window bounds, table blocks with a length and check-value header,
 * factory reset and code overrides.
 */
#include "protocol/crc16.h"
#include "sim_settings_layout.h"
#include "sim_test_support.h"

#include <QString>

namespace r52 {
namespace {

using test::Bytes;
using test::DataOf;
using test::Request;

class SimDeviceTest : public ::testing::Test {
protected:
    // Every test starts from a fresh device built from the built-in data, so state changed by
    // writes or resets in one test never reaches another.
    R52SimDevice device{test::BuiltInData()};

    // Reads a transfer reply by reply, as the tool does, from offset 0 until
    // `done` says the collected bytes are complete.
    QByteArray ReadAll(uint8_t type, const QByteArray& code,
                       const std::function<bool(const QByteArray&)>& done) {
        QByteArray all;
        // The guard caps the loop at 64 replies so a device that keeps answering cannot hang the
        // test; each request asks for the offset equal to the bytes collected so far, e.g. 0, then
        // 256 after a full first reply.
        for (int guard = 0; guard < 64 && !done(all); ++guard) {
            const TDeviceFrame r =
                device.Answer(Request(type, static_cast<uint16_t>(all.size()), code));
            EXPECT_EQ(r.FrameType(), type);
            // Each reply echoes in its value field the offset it was asked for, which is how a
            // piece is matched to its place.
            EXPECT_EQ(r.Value(), all.size());
            EXPECT_GT(r.DataSize(), 0u);
            EXPECT_LE(r.DataSize(), R52SimDevice::ReplyPieceSize);
            // An empty reply would make the next request repeat the same offset forever, so the
            // loop stops after the failed expectation above.
            if (r.DataSize() == 0)
                break;
            all.append(DataOf(r));
        }
        return all;
    }

    QByteArray ReadSettings(const QByteArray& code) {
        // 510 bytes is the whole settings image: a 256-byte reply at offset 0 plus a 254-byte one
        // at 256.
        return ReadAll(frame_type::ReadSettings, code,
                       [](const QByteArray& b) { return b.size() >= 510; });
    }

    void WriteSettings(const QByteArray& image, const QByteArray& code) {
        // The image is written in the same two windows it is read in: bytes 0..255, then 254 bytes
        // from 256, each acknowledged before the next is sent.
        for (uint16_t at : {uint16_t{0}, uint16_t{256}}) {
            const TDeviceFrame r = device.Answer(
                Request(frame_type::WriteSettings, at, code, image.mid(at, at == 0 ? 256 : 254)));
            EXPECT_EQ(ClassifyReply(r), ReplyKind::Acknowledge);
            EXPECT_EQ(r.FrameType(), frame_type::WriteSettings);
        }
    }
};

TEST_F(SimDeviceTest, StatusRequest_ReplyHoldsInformationRecord) {
    const TDeviceFrame r = device.Answer(Request(frame_type::Status));
    ASSERT_EQ(ClassifyReply(r), ReplyKind::DataReply);
    const QByteArray d = DataOf(r);
    ASSERT_GT(d.size(), 60);
    EXPECT_EQ(uint8_t(d[0]), 0x01);
    // A QByteArray built from a char pointer stops at the first NUL, so this checks a
    // NUL-terminated text starting at byte 1; the one at byte 22 works the same way.
    EXPECT_EQ(QByteArray(d.constData() + 1), "BL1.07,2014-03-18");
    EXPECT_EQ(QByteArray(d.constData() + 22), "V150512 R52C");
    EXPECT_EQ(d.mid(43, 4), Bytes({0x67, 0x87, 0x19, 0x03})); // 52004711
    EXPECT_EQ(d.mid(47, 13), QByteArray::fromHex("000102030405060708090A0B0C"));
    // The section for this firmware, not the model's general one.
    EXPECT_EQ(d.mid(60), "prt=0,1,2,3,4,5\npnL=1,2,3,16\nrFF=433100000\nrFT=434700000\ninC=5" +
                             QByteArray(1, '\0'));
}

TEST_F(SimDeviceTest, ProfileText_ComesInPiecesUpToItsNul) {
    const QByteArray text =
        ReadAll(frame_type::ProfileText, {}, [](const QByteArray& b) { return b.contains('\0'); });
    EXPECT_EQ(text, device.ProfileText());
    EXPECT_TRUE(text.startsWith("; Protocol catalogue"));
    EXPECT_GT(text.size(), 256); // more than one reply
    // Asking past the end gets a bare acknowledgement.
    const TDeviceFrame past =
        device.Answer(Request(frame_type::ProfileText, static_cast<uint16_t>(text.size())));
    EXPECT_EQ(ClassifyReply(past), ReplyKind::Acknowledge);
}

TEST_F(SimDeviceTest, SettingsRead_WithEitherCode_TakesRepliesOf256And254) {
    for (const char* code : {"1234", "5678"}) {
        SCOPED_TRACE(code);
        const TDeviceFrame first = device.Answer(Request(frame_type::ReadSettings, 0, code));
        const TDeviceFrame second = device.Answer(Request(frame_type::ReadSettings, 256, code));
        EXPECT_EQ(first.DataSize(), 256u);
        EXPECT_EQ(second.DataSize(), 254u);
        EXPECT_EQ(second.Value(), 256);
        // 256 + 254 bytes rebuild the whole 510-byte image, and either code opens the same read.
        EXPECT_EQ(DataOf(first) + DataOf(second), device.Settings());
    }
}

TEST_F(SimDeviceTest, RequestWithWrongCode_IsRefusedAndChangesNothing) {
    const QByteArray image = device.Settings();
    const QByteArray table = device.CodeTable();
    struct Case {
        uint8_t type;
        uint16_t value;
        QByteArray data;
    } cases[] = {
        {frame_type::ReadSettings, 0, {}},
        {frame_type::WriteSettings, 0, QByteArray(256, 'x')},
        {frame_type::ReadTable, 0, {}},
        {frame_type::WriteTable, 0, Bytes({0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {frame_type::StartFirmware, 0, {}},
    };
    for (const auto& c : cases) {
        // An unknown code, no code at all, and a code that only begins with a valid one ("12345"
        // against "1234") must all be refused.
        for (const QByteArray& code : {QByteArray("9999"), QByteArray(), QByteArray("12345")}) {
            SCOPED_TRACE(testing::Message()
                         << "type " << int(c.type) << " code " << code.constData());
            const TDeviceFrame r = device.Answer(Request(c.type, c.value, code, c.data));
            EXPECT_EQ(r.FrameType(), FrameTypeCodeRefused);
            // A refusal is a bare header with a valid check value and no data.
            EXPECT_EQ(r.Length(), FrameHeaderSize);
            EXPECT_TRUE(CheckFrameCrc(r));
        }
    }
    // After every refused request the settings, the code table and the firmware state must be
    // unchanged.
    EXPECT_EQ(device.Settings(), image);
    EXPECT_EQ(device.CodeTable(), table);
    EXPECT_FALSE(device.FirmwareUpdateStarted());
}

TEST_F(SimDeviceTest, WriteWindows_ThenSettingsReadReturnsWrittenBytes) {
    QByteArray image(510, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>(i * 7);
    // Bytes 218..223 hold a code; putting "1234" there keeps the image readable after the write,
    // which is itself opened with the other code, 5678.
    image.replace(218, 6, QByteArray("1234\0\0", 6)); // keep a code we know
    WriteSettings(image, "5678");
    EXPECT_EQ(device.Settings(), image);
    EXPECT_EQ(ReadSettings("1234"), image);
}

TEST_F(SimDeviceTest, CodesChangedByAWrite_TakeEffectOnceTheWriteIsDone) {
    QByteArray image = device.Settings();
    // Twelve bytes from 218 cover two six-byte code fields: "abcdef" at 218 and "4321" padded with
    // two NULs at 224; both open reads once the write is done.
    image.replace(218, 12, QByteArray("abcdef4321\0\0", 12));
    WriteSettings(image, "1234");
    EXPECT_EQ(device.Answer(Request(frame_type::ReadSettings, 0, "1234")).FrameType(),
              FrameTypeCodeRefused);
    EXPECT_EQ(device.Answer(Request(frame_type::ReadSettings, 0, "abcdef")).DataSize(), 256u);
    EXPECT_EQ(device.Answer(Request(frame_type::ReadSettings, 0, "4321")).DataSize(), 256u);
    // The old code opened the last write, not this one.
    EXPECT_EQ(
        device.Answer(Request(frame_type::WriteSettings, 256, "1234", image.mid(256))).FrameType(),
        FrameTypeCodeRefused);
}

TEST_F(SimDeviceTest, WriteWindowOutsideTheImage_IsRefusedWithCheckError) {
    const QByteArray image = device.Settings();
    struct Case {
        uint16_t value;
        int size;
    } cases[] = {{256, 255}, {510, 1}, {0, 0}, {300, 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << "+" << c.size);
        const TDeviceFrame r = device.Answer(
            Request(frame_type::WriteSettings, c.value, "1234", QByteArray(c.size, 'z')));
        // A window outside the image gets the check-error refusal, not the code refusal, and
        // leaves the image as it was.
        EXPECT_EQ(r.FrameType(), FrameTypeCrcRefused);
    }
    EXPECT_EQ(device.Settings(), image);
}

TEST_F(SimDeviceTest, TableBlockRead_ComesInChunksAtTheirOffsets) {
    const QByteArray block = ReadAll(frame_type::ReadTable, "1234", [](const QByteArray& b) {
        // Bytes 2 and 3 hold the block's total length, low byte first, so reading stops once that
        // many bytes are in; the first four bytes must arrive before the length can be known.
        return b.size() >= 4 && b.size() >= (uint8_t(b[2]) | (uint8_t(b[3]) << 8));
    });
    EXPECT_EQ(block, device.CodeTable());
}

QByteArray TableBlock(int rows) {
    // 11 bytes per row plus 12: e.g. 30 rows give 342 bytes; rows start at offset 11, which leaves
    // one zero byte after the last row.
    QByteArray b(11 * rows + 12, '\0');
    b[2] = static_cast<char>(b.size() & 0xFF);
    b[3] = static_cast<char>(b.size() >> 8);
    for (int i = 0; i < rows; ++i)
        b.replace(11 + 11 * i, 11, QByteArray::number(i).leftJustified(11, char(i)));
    // The check value covers everything from byte 2 on, the length just written included, so it is
    // computed after the length and stored low byte first in bytes 0 and 1.
    const uint16_t crc = Crc16(AsBytes(b), 2, static_cast<std::size_t>(b.size() - 2));
    b[0] = static_cast<char>(crc & 0xFF);
    b[1] = static_cast<char>(crc >> 8);
    return b;
}

TEST_F(SimDeviceTest, TableBlockWrite_InChunks_IsReadBack) {
    // 3312 = 11 * 300 + 12; at 256 bytes per chunk that is 12 full chunks and a last one of 240.
    const QByteArray block = TableBlock(300); // 3312 bytes, 13 chunks
    for (int at = 0; at < block.size(); at += 256) {
        const TDeviceFrame r = device.Answer(
            Request(frame_type::WriteTable, static_cast<uint16_t>(at), "5678", block.mid(at, 256)));
        ASSERT_EQ(ClassifyReply(r), ReplyKind::Acknowledge) << at;
    }
    EXPECT_EQ(device.CodeTable(), block);
}

TEST_F(SimDeviceTest, TableBlockWriteCutShort_KeepsTheOldTable) {
    const QByteArray old = device.CodeTable();
    const QByteArray block = TableBlock(30); // 342 bytes: 256 + 86
    EXPECT_EQ(
        ClassifyReply(device.Answer(Request(frame_type::WriteTable, 0, "1234", block.left(256)))),
        ReplyKind::Acknowledge);
    // Only 256 of the announced 342 bytes have arrived, so the block is not taken yet and the old
    // table stays.
    EXPECT_EQ(device.CodeTable(), old);
    // A chunk that reaches past the announced length is refused.
    EXPECT_EQ(device.Answer(Request(frame_type::WriteTable, 256, "1234", block.mid(256) + "x"))
                  .FrameType(),
              FrameTypeCrcRefused);
    EXPECT_EQ(device.CodeTable(), old);
}

TEST_F(SimDeviceTest, FactoryReset_NeedsNoCodeAndBringsAdminCode7085) {
    const TDeviceFrame r = device.Answer(Request(frame_type::FactoryReset));
    EXPECT_EQ(ClassifyReply(r), ReplyKind::Acknowledge);
    EXPECT_EQ(r.FrameType(), frame_type::FactoryReset);
    EXPECT_EQ(device.Answer(Request(frame_type::ReadSettings, 0, "1234")).FrameType(),
              FrameTypeCodeRefused);
    const QByteArray image = ReadSettings("7085");
    // In the factory image bytes 218..223 hold 7085 padded with two NULs.
    EXPECT_EQ(image.mid(218, 6), QByteArray("7085\0\0", 6));
    EXPECT_EQ(image, test::BuiltInData().factory);
}

TEST_F(SimDeviceTest, FirmwareStart_IsAcknowledged) {
    const TDeviceFrame r = device.Answer(Request(frame_type::StartFirmware, 0, "1234"));
    EXPECT_EQ(ClassifyReply(r), ReplyKind::Acknowledge);
    EXPECT_TRUE(device.FirmwareUpdateStarted());
}

TEST_F(SimDeviceTest, UnknownRequestType_GetsCheckErrorReply) {
    // The device knows none of these types; each gets a header-only check-error reply, even though
    // a valid code comes with it.
    for (const int type : {0, 2, 3, 8, 12, 0xFD, 0xFE}) {
        SCOPED_TRACE(type);
        const TDeviceFrame r = device.Answer(Request(static_cast<uint8_t>(type), 5, "1234"));
        EXPECT_EQ(r.FrameType(), FrameTypeCrcRefused);
        EXPECT_EQ(r.Length(), FrameHeaderSize);
    }
}

TEST_F(SimDeviceTest, OverriddenCodes_ReplaceTheImageCodes) {
    device.OverrideCodes("999999", "4444");
    EXPECT_EQ(device.Answer(Request(frame_type::ReadSettings, 0, "1234")).FrameType(),
              FrameTypeCodeRefused);
    EXPECT_EQ(device.Answer(Request(frame_type::ReadSettings, 0, "999999")).DataSize(), 256u);
    // The second code field, at 224, takes the overridden second code padded with NULs to six
    // bytes.
    EXPECT_EQ(device.Settings().mid(224, 6), QByteArray("4444\0\0", 6));
    // The settings check value covers bytes 2..509 and, unlike the table block's, is stored high
    // byte first in bytes 0 and 1, so overriding the codes must recompute it.
    const uint16_t crc = Crc16(AsBytes(device.Settings()), 2, 508);
    EXPECT_EQ(uint8_t(device.Settings()[0]), crc >> 8);
    EXPECT_EQ(uint8_t(device.Settings()[1]), crc & 0xFF);
}

} // namespace
} // namespace r52

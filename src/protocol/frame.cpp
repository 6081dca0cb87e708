/*
 * Builds, encodes and decodes device frames. A request goes through InitFrame, SetFrameData and
 * SetFrameCrc, then EncodeFrame, which masks the check value and scrambles bytes 4 onward with a
 * key stream seeded by the check value's high byte. DecodeFrame gathers bytes in the caller's
 * buffer, reverses both steps and verifies the check value. The check value covers the record from
 * the Length field to Length, so it has to be set after Length and the data are final.
 */
#include "protocol/frame.h"

#include "protocol/crc16.h"

#include <algorithm>

namespace r52 {

namespace {

bool LengthIsValid(std::size_t length) {
    return length >= FrameHeaderSize && length <= FrameMaxSize;
}

uint16_t CrcOfRecord(const TDeviceFrame& frame) {
    // Starting at offset 2 leaves the Crc field out: Length 19 covers bytes 2..18, which is 17
    // bytes.
    return Crc16(frame.bytes, 2, std::size_t{frame.Length()} - 2);
}

} // namespace

std::size_t TDeviceFrame::DataSize() const {
    // Length 10 gives 0 data bytes and 600 gives 510, so Data() never reaches past the record.
    const std::size_t length = std::clamp<std::size_t>(Length(), FrameHeaderSize, FrameMaxSize);
    return length - FrameHeaderSize;
}

std::span<const uint8_t> TDeviceFrame::Used() const {
    return std::span<const uint8_t>(bytes).first(std::min<std::size_t>(Length(), FrameMaxSize));
}

void InitFrame(TDeviceFrame& frame, uint8_t frameType, uint16_t value,
               const QByteArray& accessCode) {
    frame.SetFrameType(frameType);
    frame.SetLength(FrameHeaderSize);
    frame.SetValue(value);
    // Codes longer than six bytes keep their first six; a two-byte code "AB" becomes A, B, 0, 0,
    // 0, 0.
    for (std::size_t i = 0; i < AccessCodeSize; ++i) {
        frame.bytes[frame_offset::AccessCode + i] = i < static_cast<std::size_t>(accessCode.size())
                                                        ? static_cast<uint8_t>(accessCode[i])
                                                        : 0;
    }
    std::fill_n(frame.bytes.begin() + frame_offset::Reserved, 6, uint8_t{0});
    // Crc stays 0 until SetFrameCrc runs; the data area keeps earlier bytes, and Length alone
    // decides how many of them count.
    frame.SetCrc(0);
}

void FrameLengthForType(TDeviceFrame& frame) {
    switch (frame.FrameType()) {
    case 1:
    case 2:
    case 4:
    case 6:
    case 8:
        frame.SetLength(19);
        break;
    case 3:
        frame.SetLength(26);
        break;
    case 5:
        frame.SetLength(275);
        break;
    case 7: {
        const auto data = frame.DataArea();
        // Data bytes 2..3 hold a little-endian count: 0x0100 gives 19 + 256 = 275, while 0xFFFF
        // gives 65554, which is cut to 529.
        const std::size_t total = FrameHeaderSize + (data[2] | (data[3] << 8));
        frame.SetLength(static_cast<uint16_t>(std::min(total, FrameMaxSize)));
        break;
    }
    default: // 0 and 9..255
        frame.SetLength(306);
        break;
    }
}

void SetFrameData(TDeviceFrame& frame, std::span<const uint8_t> data) {
    const std::size_t n = std::min(data.size(), FrameMaxDataSize);
    std::copy_n(data.begin(), n, frame.DataArea().begin());
    frame.SetLength(static_cast<uint16_t>(FrameHeaderSize + n));
}

void SetFrameCrc(TDeviceFrame& frame) {
    frame.SetCrc(CrcOfRecord(frame));
}

bool CheckFrameCrc(const TDeviceFrame& frame) {
    return LengthIsValid(frame.Length()) && CrcOfRecord(frame) == frame.Crc();
}

QByteArray EncodeFrame(const TDeviceFrame& frame) {
    // The lower bound of 4 keeps the four prefix bytes in the output even when the record's Length
    // is smaller.
    const std::size_t length = std::clamp<std::size_t>(frame.Length(), 4, FrameMaxSize);
    const uint16_t crc = frame.Crc();
    const uint16_t masked = crc ^ FrameCrcMask;

    QByteArray out(static_cast<qsizetype>(length), '\0');
    auto* o = reinterpret_cast<uint8_t*>(out.data());
    // On the wire, Length comes first (low byte first) and the masked Crc follows (high byte
    // first). This is the reverse of the record's order, so only bytes 4 onward are copied.
    std::copy_n(frame.bytes.begin() + 4, length - 4, o + 4);
    // The stream is seeded by the unmasked Crc: Crc 0x1234 travels as 0x5C2D, and both sides key
    // from 0x12.
    ApplyKeyStream(std::span<uint8_t>(o + 4, length - 4), crc >> 8);
    o[0] = static_cast<uint8_t>(length & 0xFF);
    o[1] = static_cast<uint8_t>(length >> 8);
    o[2] = static_cast<uint8_t>(masked >> 8);
    o[3] = static_cast<uint8_t>(masked & 0xFF);
    return out;
}

DecodeStatus DecodeFrame(std::span<const uint8_t> incoming, QByteArray& buffer, TDeviceFrame& out) {
    buffer.append(reinterpret_cast<const char*>(incoming.data()),
                  static_cast<qsizetype>(incoming.size()));
    // The two length bytes must be present before anything can be judged.
    if (buffer.size() < 2)
        return DecodeStatus::Incomplete;

    const auto* b = reinterpret_cast<const uint8_t*>(buffer.constData());
    const std::size_t length = b[0] | (b[1] << 8);
    if (!LengthIsValid(length)) {
        // No frame is that short or that long: waiting would never end.
        buffer.clear();
        return DecodeStatus::CrcError;
    }
    // Incomplete leaves the buffer as it is, so the next call appends to it.
    if (static_cast<std::size_t>(buffer.size()) < length)
        return DecodeStatus::Incomplete;

    // Unmasking first recovers the Crc whose high byte seeds the same key stream the sender used.
    const uint16_t crc = static_cast<uint16_t>(((b[2] << 8) | b[3]) ^ FrameCrcMask);
    out.SetCrc(crc);
    out.SetLength(static_cast<uint16_t>(length));
    std::copy_n(b + 4, length - 4, out.bytes.begin() + 4);
    ApplyKeyStream(std::span<uint8_t>(out.bytes.data() + 4, length - 4), crc >> 8);
    // Zeroing the tail keeps bytes of an earlier frame out of the record, so the whole-array
    // operator== compares equal frames as equal.
    std::fill(out.bytes.begin() + static_cast<std::ptrdiff_t>(length), out.bytes.end(), uint8_t{0});
    // Bytes after this frame are discarded, on CrcError as well.
    buffer.clear();
    return CheckFrameCrc(out) ? DecodeStatus::Complete : DecodeStatus::CrcError;
}

DecodeStatus DecodeFrame(const QByteArray& incoming, QByteArray& buffer, TDeviceFrame& out) {
    return DecodeFrame(AsBytes(incoming), buffer, out);
}

ReplyKind ClassifyReply(const TDeviceFrame& frame) {
    if (frame.FrameType() == FrameTypeCrcRefused)
        return ReplyKind::CrcRefused;
    if (frame.FrameType() == FrameTypeCodeRefused)
        return ReplyKind::CodeRefused;
    return frame.Length() == FrameHeaderSize ? ReplyKind::Acknowledge : ReplyKind::DataReply;
}

QByteArray BuildRequest(uint8_t frameType, uint16_t value, const QByteArray& accessCode,
                        std::span<const uint8_t> data) {
    TDeviceFrame frame;
    InitFrame(frame, frameType, value, accessCode);
    // This overrides InitFrame's Length; empty data leaves it at 19.
    SetFrameData(frame, data);
    SetFrameCrc(frame);
    return EncodeFrame(frame);
}

} // namespace r52

#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace r52 {

inline constexpr std::size_t FrameHeaderSize = 19;
inline constexpr std::size_t FrameMaxDataSize = 510;
inline constexpr std::size_t FrameMaxSize = FrameHeaderSize + FrameMaxDataSize; // 529
inline constexpr std::size_t AccessCodeSize = 6;

// Offsets of the decoded header.
namespace frame_offset {
inline constexpr std::size_t Crc = 0;
inline constexpr std::size_t Length = 2;
inline constexpr std::size_t FrameType = 4;
inline constexpr std::size_t Value = 5;
inline constexpr std::size_t AccessCode = 7;
inline constexpr std::size_t Reserved = 13;
inline constexpr std::size_t Data = 19;
} // namespace frame_offset

// Request types the tool sends (12 travels only in configuration files).
namespace frame_type {
inline constexpr uint8_t Status = 1;
inline constexpr uint8_t ReadSettings = 4;
inline constexpr uint8_t WriteSettings = 5;
inline constexpr uint8_t ReadTable = 6;
inline constexpr uint8_t WriteTable = 7;
inline constexpr uint8_t StartFirmware = 9;
inline constexpr uint8_t FactoryReset = 10;
inline constexpr uint8_t ProfileText = 11;
inline constexpr uint8_t ProfileTextPiece = 12;
} // namespace frame_type

// Reply types by which the device refuses a request.
inline constexpr uint8_t FrameTypeCrcRefused = 0xFE;
inline constexpr uint8_t FrameTypeCodeRefused = 0xFD;

// The decoded frame: a flat 529-byte record, little-endian fields. Records are
// copied as a whole (handlers and files keep all 529 bytes), so the layout is
// the byte array itself and the fields are views on it.
struct TDeviceFrame {
    std::array<uint8_t, FrameMaxSize> bytes{};

    [[nodiscard]] uint16_t Crc() const { return U16(frame_offset::Crc); }
    void SetCrc(uint16_t v) { SetU16(frame_offset::Crc, v); }
    [[nodiscard]] uint16_t Length() const { return U16(frame_offset::Length); }
    void SetLength(uint16_t v) { SetU16(frame_offset::Length, v); }
    [[nodiscard]] uint8_t FrameType() const { return bytes[frame_offset::FrameType]; }
    void SetFrameType(uint8_t t) { bytes[frame_offset::FrameType] = t; }
    [[nodiscard]] uint16_t Value() const { return U16(frame_offset::Value); }
    void SetValue(uint16_t v) { SetU16(frame_offset::Value, v); }

    [[nodiscard]] std::span<const uint8_t, AccessCodeSize> AccessCode() const {
        return std::span<const uint8_t, AccessCodeSize>(bytes.data() + frame_offset::AccessCode,
                                                        AccessCodeSize);
    }
    [[nodiscard]] std::span<const uint8_t, 6> Reserved() const {
        return std::span<const uint8_t, 6>(bytes.data() + frame_offset::Reserved, 6);
    }
    // The whole data area, all 510 bytes, whatever Length says.
    [[nodiscard]] std::span<uint8_t, FrameMaxDataSize> DataArea() {
        return std::span<uint8_t, FrameMaxDataSize>(bytes.data() + frame_offset::Data,
                                                    FrameMaxDataSize);
    }
    [[nodiscard]] std::span<const uint8_t, FrameMaxDataSize> DataArea() const {
        return std::span<const uint8_t, FrameMaxDataSize>(bytes.data() + frame_offset::Data,
                                                          FrameMaxDataSize);
    }
    // Length - 19 bytes, cut to 0..510 whatever the length field holds.
    [[nodiscard]] std::size_t DataSize() const;
    [[nodiscard]] std::span<const uint8_t> Data() const { return DataArea().first(DataSize()); }
    // Length bytes (cut to 0..529) of the record.
    [[nodiscard]] std::span<const uint8_t> Used() const;

    friend bool operator==(const TDeviceFrame&, const TDeviceFrame&) = default;

private:
    [[nodiscard]] uint16_t U16(std::size_t at) const {
        return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
    }
    void SetU16(std::size_t at, uint16_t v) {
        bytes[at] = static_cast<uint8_t>(v & 0xFF);
        bytes[at + 1] = static_cast<uint8_t>(v >> 8);
    }
};

// Fills the header: type, Length 19, value, access code (cut to six bytes,
// zero padded), reserved zero, Crc 0. The data area is left as it was.
void InitFrame(TDeviceFrame& frame, uint8_t frameType, uint16_t value,
               const QByteArray& accessCode = {});

// Sets Length from FrameType. The type-7 length comes from data bytes 2..3 and
// is cut to the largest frame.
void FrameLengthForType(TDeviceFrame& frame);

// Copies `data` (at most 510 bytes are taken) into the data area and sets
// Length to 19 plus its size.
void SetFrameData(TDeviceFrame& frame, std::span<const uint8_t> data);

void SetFrameCrc(TDeviceFrame& frame);
// False also when Length lies outside 19..529.
[[nodiscard]] bool CheckFrameCrc(const TDeviceFrame& frame);

// The bytes that travel: Length low byte first, masked Crc high byte first,
// then bytes 4.. scrambled with the key stream that starts at Crc's high byte.
[[nodiscard]] QByteArray EncodeFrame(const TDeviceFrame& frame);

enum class DecodeStatus {
    Incomplete, // more bytes are needed; the buffer keeps what it has
    Complete,   // a whole frame with a correct check value is in the out frame
    CrcError,   // the frame was corrupt; the buffer was emptied
};

// The error text the device link and file readers name a corrupt frame by.
inline constexpr const char* CrcErrorText = "CRCError";

// Appends `incoming` to the caller's receive buffer and takes one frame out of
// it when enough bytes are there. Bytes after that frame are dropped with the
// buffer. A length field below 19 or above 529 is a corrupt frame.
[[nodiscard]] DecodeStatus DecodeFrame(std::span<const uint8_t> incoming, QByteArray& buffer,
                                       TDeviceFrame& out);
[[nodiscard]] DecodeStatus DecodeFrame(const QByteArray& incoming, QByteArray& buffer,
                                       TDeviceFrame& out);

enum class ReplyKind {
    Acknowledge, // header only: the request was carried out
    CrcRefused,  // 0xFE: the device found a check-value error in the request
    CodeRefused, // 0xFD: the device refused the access code
    DataReply,   // Data holds Length - 19 bytes for offset Value
};
[[nodiscard]] ReplyKind ClassifyReply(const TDeviceFrame& frame);

// Convenience for building a request: InitFrame, data, Length, Crc, encode.
[[nodiscard]] QByteArray BuildRequest(uint8_t frameType, uint16_t value,
                                      const QByteArray& accessCode,
                                      std::span<const uint8_t> data = {});

inline std::span<const uint8_t> AsBytes(const QByteArray& a) {
    return {reinterpret_cast<const uint8_t*>(a.constData()), static_cast<std::size_t>(a.size())};
}

} // namespace r52

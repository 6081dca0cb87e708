#pragma once

#include <QString>
#include <cstdint>

namespace r52 {

// Serial settings as ordinals of the stored selections (they go to and from
// the settings store as these numbers).
namespace port_ordinal {
inline constexpr uint8_t Baud9600 = 7;
inline constexpr uint8_t DataEight = 3;
inline constexpr uint8_t StopOne = 0;
inline constexpr uint8_t ParityNone = 0;
inline constexpr uint8_t FlowHardware = 0;
inline constexpr uint8_t FlowSoftware = 1;
inline constexpr uint8_t FlowNone = 2;
inline constexpr uint8_t FlowCustom = 3;

inline constexpr uint8_t BaudCount = 16;
inline constexpr uint8_t DataCount = 4;
inline constexpr uint8_t StopCount = 3;
inline constexpr uint8_t ParityCount = 5;
inline constexpr uint8_t FlowCount = 4;
} // namespace port_ordinal

// The port the tool starts with until stored settings are loaded: the first
// USB CDC port, 9600 baud, 8N1, no flow control.
struct TPortSettings {
    QString portName = QStringLiteral("ttyACM0");
    uint8_t baud = port_ordinal::Baud9600;
    uint8_t dataBits = port_ordinal::DataEight;
    uint8_t stopBits = port_ordinal::StopOne;
    uint8_t parity = port_ordinal::ParityNone;
    uint8_t flowControl = port_ordinal::FlowNone;

    friend bool operator==(const TPortSettings&, const TPortSettings&) = default;
};

// Bits per second of a baud ordinal; 0 for "custom" and unknown ordinals.
[[nodiscard]] int32_t BaudRateOfOrdinal(uint8_t ordinal);

} // namespace r52

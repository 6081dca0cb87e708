#pragma once

// The device information record: the data of the type-1 reply.

#include "protocol/frame.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>

namespace r52 {

struct TDeviceInfo {
    QString bootLoaderVersion; // first comma- or blank-separated word at 1..21
    QString firmwareVersion;   // word 1 of the text at 22..42, e.g. "V121122"
    QString model;             // word 2 of that text, e.g. "R52C"
    uint32_t serial = 0;       // 0 when the record is too short to hold it
    bool hasSerial = false;
    QByteArray profileText; // from 60 up to the first NUL or the end
};

// Reads only the bytes `data` holds: a short record yields empty fields.
[[nodiscard]] TDeviceInfo ParseDeviceInfo(std::span<const uint8_t> data);
// The information record of a type-1 frame (its Length - 19 data bytes).
[[nodiscard]] TDeviceInfo ParseDeviceInfo(const TDeviceFrame& frame);

// The firmware text at 22..42 split at blanks (empty words dropped).
[[nodiscard]] QStringList FirmwareWords(std::span<const uint8_t> data);

} // namespace r52

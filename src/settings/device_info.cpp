/*
 * Extracts version words, model, serial number and profile text from a device-information frame's
 * data. Text fields are read as NUL-terminated bytes clipped to their slot and to the data's end,
 * so short data gives empty values rather than reading past it.
 */
#include "settings/device_info.h"

#include "settings/settings_layout.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace r52 {

namespace dl = device_info_layout;

namespace {

// Up to `width` bytes from `offset`, cut at the first NUL and at the end of data.
QByteArray TextAt(std::span<const uint8_t> data, std::size_t offset, std::size_t width) {
    if (offset >= data.size())
        return {};
    const auto field = data.subspan(offset, std::min(width, data.size() - offset));
    const auto end = std::find(field.begin(), field.end(), uint8_t{0});
    return QByteArray(reinterpret_cast<const char*>(field.data()),
                      static_cast<qsizetype>(end - field.begin()));
}

// Decodes the bytes as Latin-1; empty parts between repeated separators are dropped.
QStringList Words(const QByteArray& text, const QRegularExpression& separators) {
    return QString::fromLatin1(text).split(separators, Qt::SkipEmptyParts);
}

} // namespace

QStringList FirmwareWords(std::span<const uint8_t> data) {
    // Only spaces separate firmware words, so a comma stays part of a word.
    static const QRegularExpression blanks(QStringLiteral(" "));
    return Words(TextAt(data, dl::FirmwareText, dl::VersionTextWidth), blanks);
}

TDeviceInfo ParseDeviceInfo(std::span<const uint8_t> data) {
    static const QRegularExpression commaOrBlank(QStringLiteral("[, ]"));
    TDeviceInfo info;
    const QStringList boot =
        Words(TextAt(data, dl::BootLoaderText, dl::VersionTextWidth), commaOrBlank);
    if (!boot.isEmpty())
        info.bootLoaderVersion = boot.first();
    const QStringList firmware = FirmwareWords(data);
    if (!firmware.isEmpty())
        info.firmwareVersion = firmware.at(0);
    if (firmware.size() > 1)
        info.model = firmware.at(1);
    // The serial is little-endian: bytes 01 02 03 04 give 0x04030201. Data too short for it leaves
    // `hasSerial` false.
    if (data.size() >= dl::Serial + dl::SerialWidth) {
        const auto s = data.subspan(dl::Serial, dl::SerialWidth);
        info.serial =
            s[0] | (uint32_t{s[1]} << 8) | (uint32_t{s[2]} << 16) | (uint32_t{s[3]} << 24);
        info.hasSerial = true;
    }
    if (data.size() > dl::ProfileText)
        info.profileText = TextAt(data, dl::ProfileText, data.size() - dl::ProfileText);
    return info;
}

TDeviceInfo ParseDeviceInfo(const TDeviceFrame& frame) {
    return ParseDeviceInfo(frame.Data());
}

} // namespace r52

#pragma once

// The firmware file check: only the first seven bytes of a file are read.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <span>

namespace r52 {

// The word every upload-side name starts with: the volume label and the
// product mark.
inline constexpr const char* DeviceWord = "R52";

namespace firmware_file {
inline constexpr qsizetype HeaderSize = 7;
inline constexpr qsizetype MarkOffset = 2;
inline constexpr qsizetype VariantOffset = 6;
inline constexpr uint8_t MarkShift = 81; // each stored mark byte is the character plus this
inline constexpr const char* ProductMark = "R52P";
} // namespace firmware_file

// The device types that may take a variant ("U", "R"); every type for the
// empty variant.
[[nodiscard]] QStringList CompatibleDeviceTypes(const QString& variant);
// True when `deviceType` is one of the variant's types (always for the
// empty variant).
[[nodiscard]] bool IsVariantCompatible(const QString& variant, const QString& deviceType);

// What the header of a file says.
struct TFirmwareHeader {
    bool complete = false;  // at least seven bytes
    QString variant;        // "U", "R" or empty for any other letter
    QByteArray productMark; // bytes 2..5 less the shift
    [[nodiscard]] bool HasProductMark() const { return productMark == firmware_file::ProductMark; }
};

[[nodiscard]] TFirmwareHeader ParseFirmwareHeader(std::span<const uint8_t> bytes);
// Reads the header of the file; `readable` false when it cannot be opened.
[[nodiscard]] TFirmwareHeader ReadFirmwareHeader(const QString& path, bool& readable);

// The file check of the firmware page: the device type it checks against and
// the variant of the last accepted file, which stays in force for a file
// whose variant letter is neither "U" nor "R".
class TFirmwareFile {
public:
    void SetDeviceType(const QString& deviceType) { deviceType_ = deviceType; }
    [[nodiscard]] const QString& DeviceType() const { return deviceType_; }
    [[nodiscard]] const QString& Variant() const { return variant_; }

    // True when the file is a firmware file the stored device type may take.
    // Only an accepted file changes the variant and the chosen path.
    [[nodiscard]] bool CheckFirmwareFile(const QString& path);
    [[nodiscard]] bool IsCompatible(const QString& deviceType) const {
        return IsVariantCompatible(variant_, deviceType);
    }
    // The path of the last accepted file; empty until one was accepted.
    [[nodiscard]] const QString& Path() const { return path_; }

private:
    QString deviceType_;
    QString variant_;
    QString path_;
};

} // namespace r52

#include "firmware/firmware_file.h"

#include "protocol/frame.h"

#include <QFile>
#include <QFileInfo>

namespace r52 {

QStringList CompatibleDeviceTypes(const QString& variant) {
    if (variant == QLatin1String("U"))
        return {QStringLiteral("R52"), QStringLiteral("R52U"), QStringLiteral("R52C"),
                QStringLiteral("R52UC")};
    if (variant == QLatin1String("R"))
        return {QStringLiteral("R52R"), QStringLiteral("R52UR")};
    return {};
}

// A whole entry of the list must match: a type that is only part of one
// ("52C") names no device that may take the file.
bool IsVariantCompatible(const QString& variant, const QString& deviceType) {
    if (variant.isEmpty())
        return true;
    return CompatibleDeviceTypes(variant).contains(deviceType);
}

TFirmwareHeader ParseFirmwareHeader(std::span<const uint8_t> bytes) {
    using namespace firmware_file;
    TFirmwareHeader header;
    if (bytes.size() < static_cast<std::size_t>(HeaderSize))
        return header;
    header.complete = true;
    const char letter = static_cast<char>(bytes[VariantOffset]);
    if (letter == 'U' || letter == 'R')
        header.variant = QString(QLatin1Char(letter));
    for (qsizetype i = MarkOffset; i < VariantOffset; ++i)
        header.productMark.append(static_cast<char>(static_cast<uint8_t>(bytes[i] - MarkShift)));
    return header;
}

TFirmwareHeader ReadFirmwareHeader(const QString& path, bool& readable) {
    QFile file(path);
    readable = QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
    if (!readable)
        return {};
    const QByteArray bytes = file.read(firmware_file::HeaderSize);
    return ParseFirmwareHeader(AsBytes(bytes));
}

bool TFirmwareFile::CheckFirmwareFile(const QString& path) {
    bool readable = false;
    const TFirmwareHeader header = ReadFirmwareHeader(path, readable);
    if (!readable || !header.complete || !header.HasProductMark())
        return false;
    // A letter other than "U" or "R" leaves the earlier file's variant in force.
    const QString variant = header.variant.isEmpty() ? variant_ : header.variant;
    if (!IsVariantCompatible(variant, deviceType_))
        return false;
    variant_ = variant;
    path_ = QFileInfo(path).absoluteFilePath();
    return true;
}

} // namespace r52

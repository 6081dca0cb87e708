/*
 * Writes and reads configuration files made of device frames in a fixed order: a
 * device-information frame, then any number of profile-text pieces, then one settings frame.
 * BuildConfigFile encodes the three parts in that order and SaveConfigFile writes the result
 * atomically. ParseConfigFile walks the bytes with ReadFrameAt, checks the information frame's
 * type and firmware, and gathers pieces until the first other frame, which it takes as the
 * settings frame. It then records the access code and both checksums and refuses a settings frame
 * that is not whole. OpenConfigFile caps the file size and puts the file name in front of any
 * detail text.
 */
#include "settings/config_file.h"

#include "settings/atomic_file.h"
#include "settings/settings_image.h"
#include "settings/settings_layout.h"

#include <QFile>
#include <algorithm>

namespace r52 {

namespace sl = settings_layout;

namespace {

// Rewrites the file with `bytes` appended, so a failed append cannot leave a
// partial frame at its end.
bool AppendToFile(const QString& fileName, const QByteArray& bytes) {
    // The whole file is read and written back with the new bytes, so a file that cannot be opened
    // or is larger than MaxConfigFileSize makes this return false without writing anything.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxConfigFileSize)
        return false;
    const QByteArray existing = file.readAll();
    file.close();
    return WriteFileAtomically(fileName, existing + bytes);
}

TDeviceFrame InfoFileFrame(const TDeviceFrame& infoRecord) {
    TDeviceFrame f = infoRecord;
    // A record that was never filled still has to open again as a file.
    f.SetFrameType(device_info_layout::InfoFrameType);
    // The CRC is set after the type and length change, so it is computed from the finished frame.
    f.SetLength(static_cast<uint16_t>(FrameHeaderSize + f.DataSize()));
    SetFrameCrc(f);
    return f;
}

void AppendProfilePieces(QByteArray& out, const QByteArray& text) {
    // Each frame holds at most ProfileTextPieceSize bytes, and the last frame takes the remainder:
    // text of two and a half pieces gives three frames. Empty text gives no frames at all.
    for (qsizetype p = 0; p < text.size(); p += ProfileTextPieceSize) {
        const qsizetype n = std::min<qsizetype>(ProfileTextPieceSize, text.size() - p);
        TDeviceFrame f;
        // Value is 16 bits; readers take the pieces in file order and ignore it.
        InitFrame(f, frame_type::ProfileTextPiece, static_cast<uint16_t>(p));
        SetFrameData(
            f, AsBytes(text).subspan(static_cast<std::size_t>(p), static_cast<std::size_t>(n)));
        SetFrameCrc(f);
        out += EncodeFrame(f);
    }
}

QByteArray ReadBounded(const QString& fileName, qint64 position, qint64 count) {
    QFile file(fileName);
    // If the open or the seek fails, the result is an empty array, which ReadFrameAt then refuses.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(position))
        return {};
    return file.read(count);
}

// Frame 1 and the checks that only need it.
bool CheckInfoFrame(OpenConfigResult& r, const QString& shownDeviceType) {
    if (r.infoFrame.FrameType() != device_info_layout::InfoFrameType) {
        r.errorKey = QString::fromLatin1(config_file_key::NotSupported);
        return false;
    }
    r.info = ParseDeviceInfo(r.infoFrame);
    const QStringList words = FirmwareWords(r.infoFrame.Data());
    const QString firmware = words.isEmpty() ? QString() : words.at(0);
    // Firmware words are compared as text, character by character, not as numbers. A missing word
    // is empty and sorts below any non-empty minimum.
    if (firmware < QLatin1String(MinFileFirmware)) {
        r.errorKey = QString::fromLatin1(config_file_key::FirmwareTooLow);
        return false;
    }
    const QString model = words.size() > 1 ? words.at(1) : QString();
    // The question is asked only when a device type is shown and differs from the file's model
    // word; a missing model word counts as a difference.
    r.askHardwareDiffer = !shownDeviceType.isEmpty() && shownDeviceType != model;
    return true;
}

// The type-12 pieces and the settings frame that ends them.
bool ReadProfileAndSettings(OpenConfigResult& r, std::span<const uint8_t> bytes, std::size_t& pos) {
    TDeviceFrame f;
    // A read failure at any point, including a file that ends after its pieces, fails the whole
    // step. The first frame that is not a piece becomes the settings frame whatever its type, and
    // settingsIsType4 records whether it is the real settings type.
    for (;;) {
        if (!ReadFrameAt(bytes, pos, f))
            return false;
        if (f.FrameType() != frame_type::ProfileTextPiece)
            break;
        r.hasProfileText = true;
        ++r.profilePieceCount;
        const auto data = f.Data();
        r.profileText.append(reinterpret_cast<const char*>(data.data()),
                             static_cast<qsizetype>(data.size()));
    }
    r.settingsFrame = f;
    r.settingsIsType4 = f.FrameType() == sl::SettingsFrameType;
    const auto code = f.AccessCode();
    // The access code runs up to the first zero byte; with no zero byte it takes the whole field.
    const auto end = std::find(code.begin(), code.end(), uint8_t{0});
    r.fileAccessCode = QByteArray(reinterpret_cast<const char*>(code.data()),
                                  static_cast<qsizetype>(end - code.begin()));
    const auto d = f.DataArea();
    // The stored checksum is read low byte first, the same order BuildSettingsFileFrame writes it
    // in.
    r.storedChecksum = static_cast<uint16_t>(d[sl::Checksum] | (d[sl::Checksum + 1] << 8));
    r.computedChecksum = TSettingsImage(f).ComputeChecksum();
    // Any bytes after the settings frame are left unread; bytesUsed marks where they begin.
    r.bytesUsed = pos;
    return true;
}

// A settings frame that decodes but is not whole: refused, never padded.
bool CheckSettingsLength(OpenConfigResult& r) {
    const TDeviceFrame& f = r.settingsFrame;
    // Frames of another type pass this check, so only a short frame of the settings type is
    // refused.
    if (!r.settingsIsType4 || f.Length() == FrameMaxSize)
        return true;
    r.errorKey = QString::fromLatin1(config_file_key::ErrorLoadSettings);
    r.detail = QStringLiteral("The settings record is %1 bytes long and holds %2 of its %3 data "
                              "bytes; a whole record is %4 bytes long.")
                   .arg(f.Length())
                   .arg(f.DataSize())
                   .arg(sl::DataSize)
                   .arg(FrameMaxSize);
    return false;
}

} // namespace

bool ReadFrameAt(std::span<const uint8_t> bytes, std::size_t& position, TDeviceFrame& out) {
    // The first two bytes give the frame's full length, low byte first: bytes 0x10 0x01 mean 272
    // bytes. A position past the end fails here.
    if (position > bytes.size() || bytes.size() - position < 2)
        return false;
    const auto rest = bytes.subspan(position);
    const std::size_t length = rest[0] | (rest[1] << 8);
    if (length < FrameHeaderSize || length > FrameMaxSize || rest.size() < length)
        return false;
    QByteArray buffer;
    TDeviceFrame frame;
    // Both `out` and `position` change only on success, so a caller can retry or report from the
    // same place.
    if (DecodeFrame(rest.first(length), buffer, frame) != DecodeStatus::Complete)
        return false;
    out = frame;
    position += length;
    return true;
}

bool TSettingsFile::ReadFrame(const QString& fileName, qint64& position, TDeviceFrame& out) {
    if (position < 0)
        return false;
    const QByteArray window = ReadBounded(fileName, position, FrameReadWindow);
    std::size_t at = 0;
    if (!ReadFrameAt(AsBytes(window), at, out))
        return false;
    // The position moves by exactly the length of the decoded frame, taken from the bounded window
    // read at that position.
    position += static_cast<qint64>(at);
    return true;
}

bool TSettingsFile::WriteFrame(const QString& fileName, const TDeviceFrame& frame, bool append) {
    const QByteArray bytes = EncodeFrame(frame);
    return append ? AppendToFile(fileName, bytes) : WriteFileAtomically(fileName, bytes);
}

TDeviceFrame BuildSettingsFileFrame(const TDeviceFrame& settingsRecord,
                                    const QByteArray& accessCode) {
    TDeviceFrame f;
    // An access code longer than AccessCodeSize is cut to that size.
    InitFrame(f, sl::SettingsFrameType, 0, accessCode.left(AccessCodeSize));
    SetFrameData(f, settingsRecord.DataArea());
    // Files keep the settings checksum low byte first (the device high first).
    const uint16_t checksum = TSettingsImage(f).ComputeChecksum();
    f.DataArea()[sl::Checksum] = static_cast<uint8_t>(checksum & 0xFF);
    f.DataArea()[sl::Checksum + 1] = static_cast<uint8_t>(checksum >> 8);
    SetFrameCrc(f);
    return f;
}

QByteArray BuildConfigFile(const ConfigFileParts& parts) {
    QByteArray out = EncodeFrame(InfoFileFrame(parts.infoRecord));
    AppendProfilePieces(out, parts.profileText);
    out += EncodeFrame(BuildSettingsFileFrame(parts.settingsRecord, parts.accessCode));
    return out;
}

QString SaveConfigFile(const QString& fileName, const ConfigFileParts& parts, QString* reason) {
    QString problem;
    if (WriteFileAtomically(fileName, BuildConfigFile(parts), &problem))
        return {};
    if (reason)
        *reason = problem;
    return QString::fromLatin1(config_file_key::ErrorSaveSettings);
}

OpenConfigResult ParseConfigFile(std::span<const uint8_t> bytes, const QString& shownDeviceType) {
    OpenConfigResult r;
    std::size_t pos = 0;
    if (!ReadFrameAt(bytes, pos, r.infoFrame)) {
        r.errorKey = QString::fromLatin1(config_file_key::ErrorLoadSettings);
        r.detail = QStringLiteral("The first frame is cut short or damaged.");
        return r;
    }
    if (!CheckInfoFrame(r, shownDeviceType))
        return r;
    // The hardware question stays set: an Open asks it before reading on.
    if (!ReadProfileAndSettings(r, bytes, pos)) {
        r.errorKey = QString::fromLatin1(config_file_key::ErrorLoadSettings);
        r.detail = QStringLiteral("A frame after the device information is cut short or damaged.");
        return r;
    }
    (void)CheckSettingsLength(r);
    return r;
}

OpenConfigResult OpenConfigFile(const QString& fileName, const QString& shownDeviceType) {
    QFile file(fileName);
    OpenConfigResult r;
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxConfigFileSize) {
        r.errorKey = QString::fromLatin1(config_file_key::ErrorLoadSettings);
        // isOpen tells a file that is too large apart from one that could not be opened.
        r.detail = file.isOpen() ? QStringLiteral("larger than %1 bytes.").arg(MaxConfigFileSize)
                                 : file.errorString();
    } else {
        r = ParseConfigFile(AsBytes(file.read(MaxConfigFileSize)), shownDeviceType);
    }
    // Only the errors that carry a detail get the file name in front. CheckInfoFrame sets no
    // detail, so its errors stay bare.
    if (!r.detail.isEmpty())
        r.detail = QStringLiteral("%1: %2").arg(fileName, r.detail);
    return r;
}

int CheckFileAccessCode(const OpenConfigResult& file, const QByteArray& code) {
    // The code is checked against the settings frame taken from the parsed file.
    return CheckAccessCode(code, file.settingsFrame);
}

} // namespace r52

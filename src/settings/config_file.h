#pragma once

// Configuration files ("*.cfg"): encoded frames one after the other - the
// device information, the profile text in type-12 pieces, the settings.
// Reading checks every length; saving replaces the file atomically.

#include "protocol/frame.h"
#include "settings/device_info.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <span>

namespace r52 {

namespace config_file_key {
inline constexpr const char* ErrorSaveSettings = "ErrorSaveSettings";
inline constexpr const char* ErrorLoadSettings = "ErrorLoadSettings";
inline constexpr const char* NotSupported = "konfigFileNotSupported";
inline constexpr const char* FirmwareTooLow = "fileFWversionTooLow";
inline constexpr const char* HardwaresDiffer = "hardwaresDiffer";
inline constexpr const char* BadAccessCode = "badAccessCode";
} // namespace config_file_key

inline constexpr std::size_t ProfileTextPieceSize = 256;
// Files whose firmware word sorts below this are refused.
inline constexpr const char* MinFileFirmware = "V120927";
// No real file comes near this (the profile text is addressed in 16 bits).
inline constexpr qint64 MaxConfigFileSize = 1 << 20;
// The frame reader looks at most this far ahead of its position.
inline constexpr qint64 FrameReadWindow = 4096;

// Reader and writer of single frames in files; holds no state.
class TSettingsFile {
public:
    // Decodes the frame at `position`; on success `position` moves past it.
    // Fails on file errors, short or corrupt frames; `position` then stays.
    [[nodiscard]] static bool ReadFrame(const QString& fileName, qint64& position,
                                        TDeviceFrame& out);
    // Writes the encoded frame: without `append` as the whole file, with it
    // after the existing file's bytes. Either way the file is replaced
    // atomically, so a failure leaves it as it was.
    [[nodiscard]] static bool WriteFrame(const QString& fileName, const TDeviceFrame& frame,
                                         bool append);
};

// The same over bytes in memory.
[[nodiscard]] bool ReadFrameAt(std::span<const uint8_t> bytes, std::size_t& position,
                               TDeviceFrame& out);

// What a Save writes. `infoRecord` is the device information frame,
// `profileText` the profile-text buffer as a whole, `settingsRecord` the
// (collected) settings record, `accessCode` the code held at saving.
struct ConfigFileParts {
    TDeviceFrame infoRecord;
    QByteArray profileText;
    TDeviceFrame settingsRecord;
    QByteArray accessCode;
};

// The settings frame of a file: type 4, Value 0, the access code, Length
// 529, the 510 data bytes with the settings checksum low byte first at 0..1.
[[nodiscard]] TDeviceFrame BuildSettingsFileFrame(const TDeviceFrame& settingsRecord,
                                                  const QByteArray& accessCode);
// The whole file, in memory.
[[nodiscard]] QByteArray BuildConfigFile(const ConfigFileParts& parts);
// Empty on success, else "ErrorSaveSettings" with `reason` (when given) in the
// system's words. Written through a temporary file and renamed into place, so
// a failed save never harms an existing file.
[[nodiscard]] QString SaveConfigFile(const QString& fileName, const ConfigFileParts& parts,
                                     QString* reason = nullptr);

// Everything an Open (and a `show`) needs, in the order an Open asks:
// `askHardwareDiffer` is set once frame 1 passed its checks and the device
// shown differs, so the caller asks "hardwaresDiffer" (No stops) before it
// reports an "ErrorLoadSettings" of the later frames. When `errorKey` is empty
// the file passed every check before the access code, which the caller checks
// with CheckFileAccessCode.
struct OpenConfigResult {
    QString errorKey;
    QString detail; // what exactly is wrong, for the user; may be empty
    bool askHardwareDiffer = false;
    TDeviceFrame infoFrame;      // frame 1, as stored
    TDeviceInfo info;            // its parsed fields
    bool hasProfileText = false; // at least one type-12 frame
    QByteArray profileText;      // the type-12 pieces joined in file order
    int profilePieceCount = 0;
    TDeviceFrame settingsFrame;    // the first frame after the pieces
    bool settingsIsType4 = false;  // only then does it replace the settings record
    QByteArray fileAccessCode;     // settings frame AccessCode up to the first NUL
    uint16_t storedChecksum = 0;   // settings data 0..1, low byte first
    uint16_t computedChecksum = 0; // Crc16 over settings data 2..509
    std::size_t bytesUsed = 0;     // bytes up to the end of the settings frame
};

// Runs the checks of an Open over the file's bytes. `shownDeviceType` is the
// model shown for the connected device, empty when none was read. A type-4
// settings frame shorter than the whole record fails with "ErrorLoadSettings":
// the bytes it lacks would reach the device as zeros.
[[nodiscard]] OpenConfigResult ParseConfigFile(std::span<const uint8_t> bytes,
                                               const QString& shownDeviceType);
// Reads the file (at most MaxConfigFileSize bytes, else "ErrorLoadSettings");
// `detail` then starts with the file's name.
[[nodiscard]] OpenConfigResult OpenConfigFile(const QString& fileName,
                                              const QString& shownDeviceType);

// 1 admin code, 0 user code, -1 neither, against the file's settings frame.
[[nodiscard]] int CheckFileAccessCode(const OpenConfigResult& file, const QByteArray& code);

} // namespace r52

#pragma once

// The check after a write: the settings are read back and compared with the
// image the device was sent, so a device that took both frames but holds
// something else (a flash fault, firmware that changes a value) is caught at
// once instead of at the alarm panel.

#include "link/data_communication.h"
#include "settings/change_list.h"
#include "settings/field_table.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace r52 {

namespace verify_key {
// Both frames were acknowledged, but the settings read back differ.
inline constexpr const char* VerifyFailed = "ErrorVerifyFailed";
} // namespace verify_key

enum class TVerifyResult {
    Skipped, // the user turned the check off
    Passed,  // the device holds exactly the image written
    Differs, // it holds something else: `differences` name what
    Unread,  // the settings could not be read back: `errorKey` says why
};

// "skipped", "passed", "failed", "unread": the words the journal stores.
[[nodiscard]] QString VerifyResultName(TVerifyResult result);

struct TVerifyReport {
    TVerifyResult result = TVerifyResult::Skipped;
    // Per setting: `before` the value written, `after` the value read back.
    std::vector<TSettingChange> differences;
    QString errorKey; // of a read back that failed
};

// The image as the device receives it: its settings checksum set, as the
// write frames carry it.
[[nodiscard]] TDeviceFrame WrittenImage(const TDeviceFrame& image);

// A code that reads the device after `written` went in with `code`: `code`
// itself unless the write replaced it, else the administrator code written
// (a code that could write the codes was the administrator's).
[[nodiscard]] QByteArray ReadBackCode(const TDeviceFrame& written, const QByteArray& code);

// The settings whose values differ between `written` (as WrittenImage gives
// it) and `readBack`, named with the catalogue of `device`. Every differing
// byte of the 510 counts; one that no field explains (the checksum too) is
// named by offset. Empty when the data are equal.
[[nodiscard]] std::vector<TSettingChange> CompareReadBack(const TConfigView& device,
                                                          const TDeviceFrame& written,
                                                          const TDeviceFrame& readBack);

// Reads the settings back over `link` (switched on, its buffer is replaced)
// and compares them with `written`. Main thread of the link.
[[nodiscard]] TVerifyReport VerifyWrittenSettings(TDataCommunicationT& link,
                                                  const TConfigView& device,
                                                  const TDeviceFrame& written,
                                                  const QByteArray& code);

// One line per differing setting: "<words>: written <value>, read back
// <value>" (a code is named, never shown).
[[nodiscard]] QStringList VerifyDifferenceLines(const std::vector<TSettingChange>& differences);

// What a failed check says under its message: the settings that differ and
// where the settings before the write are kept (`backup`, when one was made).
[[nodiscard]] QString VerifyFailureDetail(const TVerifyReport& report, const QString& backup);

// How a write with its check ended.
struct TWriteResult {
    int acceptedFrames = 0; // 2: the device took the whole image
    TVerifyReport verify;   // Skipped unless both frames were taken and the check ran
    QString errorKey;       // empty on success
    QString detail;
    [[nodiscard]] bool Succeeded() const { return errorKey.isEmpty(); }
};

// After a write of `image` that the device took whole, the settings read
// back over `link` with `code` and compared: sets `result.verify` and, when
// the check finds a difference or cannot read the settings back, fails
// `result` with "ErrorVerifyFailed" and a detail that names the settings and
// the backup (`backup`, when one was made). `device` names the settings (its
// catalogue; its settings are not used).
void VerifyWrite(TDataCommunicationT& link, const TConfigView& device, const TDeviceFrame& image,
                 const QByteArray& code, const QString& backup, TWriteResult& result);

} // namespace r52

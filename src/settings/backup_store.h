#pragma once

// Copies of a device's configuration taken just before each write, so a wrong
// write can be undone: ordinary configuration files in the per-user data
// folder, named by the device's serial number and the time, the newest
// KeepPerDevice of each device kept.

#include "settings/config_file.h"
#include "settings/device_info.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace r52 {

namespace backup_key {
// The backup could not be written, so the write did not start.
inline constexpr const char* BackupFailed = "ErrorBackupSettings";
} // namespace backup_key

struct TBackupEntry {
    QString path;
    QString device; // serial number in decimal, or "unknown"
    QDateTime time; // UTC, taken from the name
};

class TBackupStore {
public:
    // Backups kept per device; the oldest beyond this are removed after each
    // new one. Ten covers a day of trial and error on one device without the
    // folder growing for ever.
    static constexpr int KeepPerDevice = 10;

    // <per-user data folder>/R52config/backups (XDG_DATA_HOME on Linux), the
    // same for the window and r52cli.
    [[nodiscard]] static QString DefaultFolder();
    // The name part that identifies a device: its serial number, or "unknown".
    [[nodiscard]] static QString DeviceName(const TDeviceInfo& info);

    explicit TBackupStore(QString folder = DefaultFolder());

    [[nodiscard]] const QString& Folder() const { return folder_; }

    // Saves `parts` (the device's image as read, not date-stamped) as a new
    // backup of the device `parts.infoRecord` describes, taken at `when`, then
    // removes that device's oldest backups beyond KeepPerDevice: of those
    // dated before the new one the newest KeepPerDevice - 1 stay, of those
    // dated after it (a clock that ran ahead) the newest KeepPerDevice. The
    // new backup is never removed. Returns the file's path; empty with
    // `error` set when the folder cannot be made or the file cannot be
    // written (nothing is left behind then). Any thread.
    [[nodiscard]] QString Store(const ConfigFileParts& parts, const QDateTime& when,
                                QString& error) const;

    // The backups of a device ("unknown" included), newest first. Files of
    // other names in the folder are never listed or removed.
    [[nodiscard]] std::vector<TBackupEntry> List(const QString& device) const;

private:
    // Removes what Store's contract says; `kept` is the new backup, made at `made`.
    void Prune(const QString& device, const QString& kept, const QDateTime& made) const;

    QString folder_;
};

} // namespace r52

#pragma once

// The firmware upload: checks, the start command, then the device followed
// through its upload disk and back. Driven by the disk notifier and timers on
// the main thread; the window and the device are reached through the two
// interfaces below.

#include "link/progress_gauge.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

namespace r52 {

class TDiskIo;
class TDiskNotification;
class TFirmwareFile;
class TVolumeFinder;
struct TDiskCopyResult;
struct TUploadVolume;

// The access code a device takes after it lost its settings.
inline constexpr const char* FactoryAccessCode = "7085";
// Devices whose firmware word sorts below this start the upload with any code.
inline constexpr const char* AccessCheckedFirmware = "V120901";

enum class TUploadState {
    Idle,
    Checking,       // the start button until the command is answered
    WaitingForDisk, // the device left the line; its upload disk is awaited
    DiskMissing,    // no disk within the bound: the page is free, a later arrival still counts
    Copying,
    CopyFailed,        // the disk is still there; the user may copy again
    WaitingForRemoval, // the firmware is on the disk
    WaitingForDevice,  // the disk went away; the device installs and returns
    Restoring,         // the device is back; the settings are written back
};

// Gauge positions (maximum 10).
namespace upload_step {
inline constexpr int Idle = 0, Started = 1, Sending = 2, Answered = 3, Arrived = 4, Looking = 5,
                     DiskFound = 6, OldRemoved = 7, Copied = 8, DiskGone = 9, Done = 10;
} // namespace upload_step

enum class TUploadMessage { Error, Information, Question, Plain };

// What the user confirms before anything is sent that changes the device.
struct TUploadSummary {
    QString path;
    QString variant; // "U", "R" or empty
    QString deviceType;
    QString firmwareVersion;
    bool keepData = false;
};

// What answered after the device's return.
enum class TReturnedDevice {
    Connected,   // the device that left, connected
    NotFound,    // no port opened, or nothing answered
    OtherDevice, // a device with another serial number (left disconnected)
};

// The main window's device operations the upload uses.
class TFirmwareDevice {
public:
    virtual ~TFirmwareDevice() = default;
    // Opens the link's port (trying the discovered ports when it fails) and
    // closes it again.
    [[nodiscard]] virtual bool OpenPort() = 0;
    virtual void ClosePort() = 0;
    virtual bool Connect(bool showTooOld) = 0;
    virtual void Disconnect() = 0;
    [[nodiscard]] virtual QString DeviceType() const = 0;
    [[nodiscard]] virtual QString FirmwareVersion() const = 0;
    // 1: the held code is the administrator code, 0: the user code, -1:
    // neither, the read failed or the code prompt was cancelled.
    [[nodiscard]] virtual int CheckDeviceAccess() = 0;
    // The settings record the last CheckDeviceAccess read (empty when none).
    [[nodiscard]] virtual QByteArray CheckedSettings() const = 0;
    // The connected device's serial number as backups name it ("unknown"
    // when its record holds none).
    [[nodiscard]] virtual QString DeviceSerial() const = 0;
    // Keeps `record`, read from the connected device, as a backup of it: the
    // backup's path, or empty with `error`.
    [[nodiscard]] virtual QString StoreBackup(const QByteArray& record, QString& error) = 0;
    // After the device's return: finds its port by discovery and connects
    // only when the device there has the serial number `serial`.
    [[nodiscard]] virtual TReturnedDevice ConnectReturned(const QString& serial) = 0;
    [[nodiscard]] virtual QString CurrentAccessCode() const = 0;
    virtual void SetCurrentAccessCode(const QString& code) = 0;
    // The link's command; `errorKey` empty means the device took it.
    [[nodiscard]] virtual bool StartFirmwareUpdate(const QString& code, TProgressGauge* gauge,
                                                   QString& errorKey) = 0;
    // Writes `record` with the held code; true when the device took it.
    [[nodiscard]] virtual bool WriteSettingsBack(const QByteArray& record) = 0;
};

// The firmware page as the upload sees it.
class TFirmwareView : public TProgressGauge {
public:
    virtual void SetBusy(bool busy) = 0;
    [[nodiscard]] virtual bool KeepData() const = 0;
    [[nodiscard]] virtual bool ConfirmUpload(const TUploadSummary& summary) = 0;
    // Shows the text of `key`, then `detail` (already final text). True when
    // the user confirmed (always for boxes with one button).
    virtual bool ShowMessage(TUploadMessage kind, const QString& key,
                             const QString& detail = {}) = 0;
};

struct TUploadTimings {
    int diskLookupDelayMs = 2500; // arrival to the first look for the disk: time to mount it
    int diskBoundMs = 60000;      // arrival to giving up on the disk
    int returnDelayMs = 1000;     // device back to the first exchange
    int maxStartAttempts = 3;     // start commands the device answers with an error
    int maxMountAttempts = 3;     // mounts asked of the disk service per arrival
    int maxReturnLooks = 5;       // looks for the returned device per arrival, returnDelayMs apart
};

class TFirmwareUpload : public QObject {
    Q_OBJECT
public:
    TFirmwareUpload(TDiskNotification& notifier, TVolumeFinder& finder, TUploadTimings timings = {},
                    QObject* parent = nullptr);

    void SetDevice(TFirmwareDevice* device) { device_ = device; }
    void SetView(TFirmwareView* view) { view_ = view; }
    // The upload disk's system calls (tests); the system's by default.
    void SetDiskIo(TDiskIo* io) { diskIo_ = io; }

    // Starts the upload of the file `file` accepted last. False when nothing
    // started (another upload runs, or no file was accepted).
    bool Start(const TFirmwareFile& file);
    // Stops following the device (any waiting state); the page is free again.
    void Cancel();
    [[nodiscard]] bool CanCancel() const;

    [[nodiscard]] TUploadState State() const { return state_; }
    // The firmware is on the disk and its removal is awaited.
    [[nodiscard]] bool FirmwareDiskPending() const { return firmwareDiskPending_; }
    [[nodiscard]] const QTimer& UploadFirmwareTimer() const { return uploadFirmwareTimer_; }

signals:
    void StateChanged(r52::TUploadState state);
    // The upload ended: completed (true) or stopped (false).
    void Finished(bool completed);

private:
    void RunChecking();
    [[nodiscard]] bool PassChecks();
    [[nodiscard]] bool ConfirmOnce();
    [[nodiscard]] bool KeepBackup();
    [[nodiscard]] bool SendStartCommand(bool& retry);
    void EnterWaitingForDisk();
    void Arrival();
    void Removal();
    void LookForDisk();
    [[nodiscard]] bool MountVolume(TUploadVolume& volume);
    void TellMountFailed(const QString& key, const QString& text);
    void CopyToDisk(const QString& root);
    [[nodiscard]] bool PrepareContent(QByteArray& content, QString& detail) const;
    void OfferCopyAgain(const TDiskCopyResult& result);
    void DiskBoundExpired();
    void DeviceReturned();
    void RestoreAndFinish();
    [[nodiscard]] bool ReachReturnedDevice();
    [[nodiscard]] QString BackupPlace() const;
    void Abort(const QString& key, TUploadMessage kind = TUploadMessage::Information,
               const QString& detail = {});
    void EndUpload(const QString& key, TUploadMessage kind, const QString& detail = {});
    void SetState(TUploadState state);
    void Progress(int step);
    void StopTimers();

    TDiskNotification& notifier_;
    TVolumeFinder& finder_;
    TUploadTimings timings_;
    TFirmwareDevice* device_ = nullptr;
    TFirmwareView* view_ = nullptr;
    TDiskIo* diskIo_ = nullptr;

    QTimer uploadFirmwareTimer_;
    QTimer diskBoundTimer_;
    QTimer returnTimer_;
    TUploadState state_ = TUploadState::Idle;
    bool firmwareDiskPending_ = false;
    QString path_;
    QString variant_;
    QString confirmedDevice_; // type and firmware the user confirmed, for the restarts
    QString deviceType_;      // the type checked at the start: the file must still suit it
    QString leftSerial_;      // the serial number of the device that left for the upload
    QByteArray savedSettings_;
    QByteArray backedUp_; // the record kept in the backup at backupPath_
    QString backupPath_;
    int attempts_ = 0;
    int mountAttempts_ = 0;
    bool mountMessageShown_ = false; // one message about an unmountable disk per upload
    bool mounting_ = false;          // the disk service is being asked (events still run)
    int run_ = 0;                    // counts starts and stops: a stale mount result is dropped
    int returnLooks_ = 0;
};

} // namespace r52

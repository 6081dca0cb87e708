#include "firmware/firmware_upload.h"

#include "diagnostics/dev_log.h"
#include "firmware/disk_notification.h"
#include "firmware/firmware_copy.h"
#include "firmware/firmware_file.h"
#include "firmware/volume_finder.h"
#include "i18n/g_language.h"
#include "protocol/frame.h"

#include <QFileInfo>
#include <algorithm>

namespace r52 {

namespace {

const QString Word = QString::fromLatin1(DeviceWord);

QString Text(const QString& key) {
    return TGLanguage::Instance().Translate(key);
}

QString Text(const QString& key, const QStringList& args) {
    return TGLanguage::Instance().Translate(key, args);
}

// What the upload disk holds after a failed copy, for the user.
QString DiskHolds(const TDiskCopyResult& r) {
    if (!r.removed.isEmpty())
        return Text(QStringLiteral("firmwareDiskLostOld"), {r.removed.join(QStringLiteral(", "))});
    if (!r.keptOld.isEmpty())
        return Text(QStringLiteral("firmwareDiskKeptOld"), {r.keptOld});
    return Text(QStringLiteral("firmwareDiskUnchanged"));
}

void Log(const QString& line) {
    DevLog(QStringLiteral("Firmware upload: ") + line);
}

} // namespace

TFirmwareUpload::TFirmwareUpload(TDiskNotification& notifier, TVolumeFinder& finder,
                                 TUploadTimings timings, QObject* parent)
    : QObject(parent), notifier_(notifier), finder_(finder), timings_(timings) {
    uploadFirmwareTimer_.setObjectName(QStringLiteral("UploadFirmwareTimer"));
    for (QTimer* t : {&uploadFirmwareTimer_, &diskBoundTimer_, &returnTimer_})
        t->setSingleShot(true);
    uploadFirmwareTimer_.setInterval(timings_.diskLookupDelayMs);
    diskBoundTimer_.setInterval(timings_.diskBoundMs);
    returnTimer_.setInterval(timings_.returnDelayMs);
    connect(&uploadFirmwareTimer_, &QTimer::timeout, this, &TFirmwareUpload::LookForDisk);
    connect(&diskBoundTimer_, &QTimer::timeout, this, &TFirmwareUpload::DiskBoundExpired);
    connect(&returnTimer_, &QTimer::timeout, this, &TFirmwareUpload::RestoreAndFinish);
    connect(&notifier_, &TDiskNotification::OnArrival, this, &TFirmwareUpload::Arrival);
    connect(&notifier_, &TDiskNotification::OnRemoval, this, &TFirmwareUpload::Removal);
}

// ---------------------------------------------------------------- checking

bool TFirmwareUpload::Start(const TFirmwareFile& file) {
    const bool free = state_ == TUploadState::Idle || state_ == TUploadState::DiskMissing;
    if (!free || !device_ || !view_ || file.Path().isEmpty())
        return false;
    StopTimers();
    firmwareDiskPending_ = false;
    path_ = file.Path();
    variant_ = file.Variant();
    confirmedDevice_.clear();
    deviceType_.clear();
    leftSerial_.clear();
    savedSettings_.clear();
    backedUp_.clear();
    backupPath_.clear();
    attempts_ = 0;
    mountMessageShown_ = false;
    ++run_;
    Log(QStringLiteral("start with ") + path_);
    RunChecking();
    return true;
}

// Each round opens the port, connects, checks and sends the command; a
// command the device answers with an error starts a new round, at most
// maxStartAttempts in all, and only while the user wants it.
void TFirmwareUpload::RunChecking() {
    for (;;) {
        SetState(TUploadState::Checking);
        Progress(upload_step::Started);
        if (!PassChecks())
            return;
        bool retry = false;
        if (SendStartCommand(retry))
            return EnterWaitingForDisk();
        if (!retry)
            return;
    }
}

bool TFirmwareUpload::PassChecks() {
    if (!device_->OpenPort()) {
        Abort(QStringLiteral("ErrorOpenComport"));
        return false;
    }
    (void)device_->Connect(false);
    deviceType_ = device_->DeviceType();
    if (!IsVariantCompatible(variant_, deviceType_)) {
        Abort(QStringLiteral("BadFirmwareFile"));
        return false;
    }
    if (!ConfirmOnce()) {
        Abort(QString());
        return false;
    }
    int mode = device_->CheckDeviceAccess();
    savedSettings_ = device_->CheckedSettings();
    // Older firmware has no code check of its own for the command.
    if (device_->FirmwareVersion() < QLatin1String(AccessCheckedFirmware))
        mode = 1;
    if (mode < 0)
        Abort(QStringLiteral("firmwareAborted"));
    else if (mode == 0)
        Abort(QStringLiteral("adminModeOnly"));
    return mode == 1 && KeepBackup();
}

// The upload wipes the device's settings: they are kept in a backup before
// the command goes. Keeping them is required only when they are to be
// written back; without that a failed backup is logged and the upload goes on.
bool TFirmwareUpload::KeepBackup() {
    leftSerial_ = device_->DeviceSerial();
    if (!backupPath_.isEmpty() && savedSettings_ == backedUp_)
        return true; // a restart read the same settings
    backupPath_.clear();
    QString error = QStringLiteral("no settings were read from the device");
    if (!savedSettings_.isEmpty())
        backupPath_ = device_->StoreBackup(savedSettings_, error);
    if (!backupPath_.isEmpty()) {
        backedUp_ = savedSettings_;
        Log(QStringLiteral("settings kept in the backup ") + backupPath_);
        return true;
    }
    Log(QStringLiteral("no backup: ") + error);
    if (!view_->KeepData())
        return true;
    Abort(QStringLiteral("firmwareBackupFailed"), TUploadMessage::Error, error);
    return false;
}

// The user sees what is about to happen before the device is changed; a
// restart asks again only when another device answers.
bool TFirmwareUpload::ConfirmOnce() {
    const QString device = device_->DeviceType() + QLatin1Char('\n') + device_->FirmwareVersion();
    if (device == confirmedDevice_)
        return true;
    const TUploadSummary summary{path_, variant_, device_->DeviceType(), device_->FirmwareVersion(),
                                 view_->KeepData()};
    if (!view_->ConfirmUpload(summary))
        return false;
    confirmedDevice_ = device;
    return true;
}

// True when the device took the command (an acknowledgement: false with no
// key from the link). `retry` tells whether another round should follow.
bool TFirmwareUpload::SendStartCommand(bool& retry) {
    const QString code = device_->CurrentAccessCode();
    QString key;
    const bool result = device_->StartFirmwareUpdate(code, view_, key);
    if (result || key.isEmpty()) {
        device_->SetCurrentAccessCode(code);
        device_->Disconnect();
        Log(QStringLiteral("the device took the start command"));
        return true;
    }
    device_->ClosePort();
    Log(QStringLiteral("start command failed: ") + key);
    if (++attempts_ >= timings_.maxStartAttempts) {
        Abort(QStringLiteral("firmwareStartFailed"), TUploadMessage::Error, Text(key));
        return false;
    }
    retry =
        view_->ShowMessage(TUploadMessage::Question, key, Text(QStringLiteral("firmwareRetry")));
    if (!retry)
        Abort(QString());
    return false;
}

void TFirmwareUpload::EnterWaitingForDisk() {
    view_->SetBusy(true);
    SetState(TUploadState::WaitingForDisk);
}

// ---------------------------------------------------------------- disk events

void TFirmwareUpload::Arrival() {
    switch (state_) {
    case TUploadState::DiskMissing:
        view_->SetBusy(true);
        SetState(TUploadState::WaitingForDisk);
        [[fallthrough]];
    case TUploadState::WaitingForDisk:
        Log(QStringLiteral("USB device arrived"));
        Progress(upload_step::Arrived);
        mountAttempts_ = 0;
        if (!diskBoundTimer_.isActive())
            diskBoundTimer_.start();
        uploadFirmwareTimer_.start();
        return;
    case TUploadState::WaitingForDevice:
        return DeviceReturned();
    default:
        return; // the disk is being written or has the firmware: nothing to look for
    }
}

// Until the bound, a look that finds nothing is repeated: the system may
// still be mounting the disk.
void TFirmwareUpload::LookForDisk() {
    uploadFirmwareTimer_.stop();
    if (state_ != TUploadState::WaitingForDisk || mounting_)
        return;
    Progress(upload_step::Looking);
    std::optional<TUploadVolume> volume = finder_.FindUploadDrive(Word);
    if (!volume) {
        Log(QStringLiteral("no upload disk yet"));
        uploadFirmwareTimer_.start();
        return;
    }
    if (!volume->Mounted() && !MountVolume(*volume))
        return;
    diskBoundTimer_.stop();
    firmwareDiskPending_ = true;
    Progress(upload_step::DiskFound);
    CopyToDisk(volume->rootPath);
}

// False while the disk stays unmounted: the look is repeated until the bound
// (the user may mount it), but the disk service is asked at most
// maxMountAttempts times per arrival. The mount may wait for a password
// prompt with events running: a Cancel meanwhile wins over its result.
bool TFirmwareUpload::MountVolume(TUploadVolume& volume) {
    if (mountAttempts_ >= timings_.maxMountAttempts) {
        uploadFirmwareTimer_.start();
        return false;
    }
    ++mountAttempts_;
    QString detail;
    const int run = run_;
    mounting_ = true;
    const TMountResult result = finder_.Mount(volume, detail);
    mounting_ = false;
    if (run != run_ || state_ != TUploadState::WaitingForDisk)
        return false;
    if (result == TMountResult::Mounted && volume.Mounted()) {
        Log(QStringLiteral("mounted %1 on %2").arg(volume.device, volume.rootPath));
        return true;
    }
    Log(QStringLiteral("could not mount %1: %2").arg(volume.device, detail));
    const QString text = volume.device + QLatin1Char('\n') + detail;
    if (result == TMountResult::NoService)
        TellMountFailed(QStringLiteral("firmwareMountDisk"), text);
    else
        TellMountFailed(QStringLiteral("firmwareMountFailed"),
                        text + QStringLiteral("\n\n") +
                            Text(QStringLiteral("firmwareMountYourself")));
    if (run == run_ && state_ == TUploadState::WaitingForDisk)
        uploadFirmwareTimer_.start();
    return false;
}

// Once per upload. The bound waits while the message is open, so the look
// after it still comes, but never starts again.
void TFirmwareUpload::TellMountFailed(const QString& key, const QString& text) {
    if (mountMessageShown_)
        return;
    mountMessageShown_ = true;
    const int left =
        diskBoundTimer_.isActive() ? diskBoundTimer_.remainingTime() : timings_.diskBoundMs;
    diskBoundTimer_.stop();
    const int run = run_;
    view_->ShowMessage(TUploadMessage::Information, key, text);
    if (run == run_ && state_ == TUploadState::WaitingForDisk)
        diskBoundTimer_.start(std::max(left, 2 * timings_.diskLookupDelayMs));
}

void TFirmwareUpload::CopyToDisk(const QString& root) {
    SetState(TUploadState::Copying);
    QByteArray content;
    TDiskCopyResult result;
    if (!PrepareContent(content, result.detail)) {
        result.keptOld = OldFirmwareName(root);
        return OfferCopyAgain(result);
    }
    const QString name = QFileInfo(path_).fileName();
    result = PutFirmwareOnDisk(content, root, name, diskIo_ ? *diskIo_ : SystemDiskIo());
    if (!result.removed.isEmpty() || result.copied)
        Progress(upload_step::OldRemoved);
    if (!result.copied)
        return OfferCopyAgain(result);
    if (!result.detail.isEmpty())
        Log(QStringLiteral("old file left: ") + result.detail);
    Log(QStringLiteral("copied and verified %1 to %2").arg(name, root));
    Progress(upload_step::Copied);
    SetState(TUploadState::WaitingForRemoval);
}

// The file is read whole before anything on the disk is removed (it may sit
// on that disk), and checked again as at the start: it may have changed
// since it was chosen.
bool TFirmwareUpload::PrepareContent(QByteArray& content, QString& detail) const {
    if (!ReadFirmwareContent(path_, content, detail))
        return false;
    const TFirmwareHeader header = ParseFirmwareHeader(AsBytes(content));
    const QString variant = header.variant.isEmpty() ? variant_ : header.variant;
    if (header.complete && header.HasProductMark() && IsVariantCompatible(variant, deviceType_))
        return true;
    detail = Text(QStringLiteral("BadFirmwareFile")) + QLatin1Char('\n') + path_;
    return false;
}

// The device is a disk now and cannot take a start command: the page stays
// with the disk, says what it holds and offers the copy again.
void TFirmwareUpload::OfferCopyAgain(const TDiskCopyResult& result) {
    Log(QStringLiteral("copy failed: ") + result.detail);
    SetState(TUploadState::CopyFailed);
    const int run = run_;
    const QString text = DiskHolds(result) + QStringLiteral("\n\n") + result.detail +
                         QStringLiteral("\n\n") + Text(QStringLiteral("firmwareCopyAgain"));
    const bool again =
        view_->ShowMessage(TUploadMessage::Question, QStringLiteral("firmwareCopyFailed"), text);
    if (run != run_ || state_ != TUploadState::CopyFailed)
        return;
    if (!again)
        return Abort(QString());
    // From the event loop: a copy that fails again asks again without nesting.
    SetState(TUploadState::WaitingForDisk);
    mountAttempts_ = 0;
    diskBoundTimer_.start();
    QTimer::singleShot(0, this, [this, run] {
        if (run == run_)
            LookForDisk();
    });
}

void TFirmwareUpload::Removal() {
    if (state_ != TUploadState::WaitingForRemoval || !firmwareDiskPending_)
        return;
    if (finder_.FindUploadDrive(Word))
        return; // another device went, the disk is still there
    Log(QStringLiteral("upload disk gone"));
    firmwareDiskPending_ = false;
    Progress(upload_step::DiskGone);
    SetState(TUploadState::WaitingForDevice);
}

// The page becomes free again; the arrival of the disk still counts later.
void TFirmwareUpload::DiskBoundExpired() {
    if (state_ != TUploadState::WaitingForDisk)
        return;
    uploadFirmwareTimer_.stop();
    Log(QStringLiteral("no upload disk within the bound"));
    Progress(upload_step::Answered);
    SetState(TUploadState::DiskMissing);
    view_->SetBusy(false);
    // The message about the unmountable disk said already that Cancel stops.
    if (!mountMessageShown_)
        view_->ShowMessage(TUploadMessage::Information, QStringLiteral("firmwareDiskNotFound"));
}

// ---------------------------------------------------------------- device back

void TFirmwareUpload::DeviceReturned() {
    Log(QStringLiteral("USB device arrived after the upload"));
    SetState(TUploadState::Restoring);
    returnLooks_ = 0;
    if (view_->KeepData())
        returnTimer_.start();
    else
        EndUpload(QStringLiteral("firmwareComplete"), TUploadMessage::Plain);
}

// The device lost its settings with the upload: the factory code opens it.
void TFirmwareUpload::RestoreAndFinish() {
    if (state_ != TUploadState::Restoring || !ReachReturnedDevice())
        return;
    device_->SetCurrentAccessCode(QString::fromLatin1(FactoryAccessCode));
    const bool written = device_->WriteSettingsBack(savedSettings_);
    device_->Disconnect();
    if (written) {
        Log(QStringLiteral("settings written back"));
        return EndUpload(QStringLiteral("firmwareComplete"), TUploadMessage::Plain);
    }
    Log(QStringLiteral("settings not written back"));
    EndUpload(QStringLiteral("firmwareKeepDataFailed"), TUploadMessage::Error, BackupPlace());
}

// Only the device that left takes its settings back. Its port may come a
// little after the USB event: it is looked for a few times; any other
// device, or none, leaves the flow waiting for the next arrival.
bool TFirmwareUpload::ReachReturnedDevice() {
    const TReturnedDevice found = device_->ConnectReturned(leftSerial_);
    if (found == TReturnedDevice::Connected)
        return true;
    if (found == TReturnedDevice::NotFound && ++returnLooks_ < timings_.maxReturnLooks) {
        returnTimer_.start();
        return false;
    }
    Log(found == TReturnedDevice::OtherDevice
            ? QStringLiteral("another device answered; still waiting for serial ") + leftSerial_
            : QStringLiteral("the device is not back yet"));
    SetState(TUploadState::WaitingForDevice);
    return false;
}

QString TFirmwareUpload::BackupPlace() const {
    const QString command = Text(QStringLiteral("FileMenu")) + QStringLiteral(" > ") +
                            Text(QStringLiteral("RestorePrevious"));
    return Text(QStringLiteral("firmwareBackupPlace"), {backupPath_, command});
}

// The firmware is in: the end of the upload whatever the message says.
void TFirmwareUpload::EndUpload(const QString& key, TUploadMessage kind, const QString& detail) {
    Progress(upload_step::Done);
    SetState(TUploadState::Idle);
    view_->SetBusy(false);
    view_->ShowMessage(kind, key, detail);
    emit Finished(true);
    (void)device_->Connect(true);
}

// ---------------------------------------------------------------- ends

bool TFirmwareUpload::CanCancel() const {
    return state_ == TUploadState::WaitingForDisk || state_ == TUploadState::DiskMissing ||
           state_ == TUploadState::CopyFailed || state_ == TUploadState::WaitingForRemoval ||
           state_ == TUploadState::WaitingForDevice;
}

// Once the firmware is on the disk the device will lose its settings: when
// they were to be written back, the user learns where they are kept.
void TFirmwareUpload::Cancel() {
    if (!CanCancel())
        return;
    Log(QStringLiteral("cancelled"));
    const bool settingsLost =
        state_ == TUploadState::WaitingForRemoval || state_ == TUploadState::WaitingForDevice;
    if (settingsLost && view_->KeepData() && !backupPath_.isEmpty())
        return Abort(QStringLiteral("firmwareNotWrittenBack"), TUploadMessage::Information,
                     BackupPlace());
    Abort(QString());
}

// An empty key stops without a message (the user chose to stop).
void TFirmwareUpload::Abort(const QString& key, TUploadMessage kind, const QString& detail) {
    ++run_;
    StopTimers();
    firmwareDiskPending_ = false;
    Progress(upload_step::Idle);
    SetState(TUploadState::Idle);
    if (view_)
        view_->SetBusy(false);
    if (!key.isEmpty()) {
        Log(QStringLiteral("stopped: ") + key);
        view_->ShowMessage(kind, key, detail);
    }
    emit Finished(false);
}

void TFirmwareUpload::StopTimers() {
    for (QTimer* t : {&uploadFirmwareTimer_, &diskBoundTimer_, &returnTimer_})
        t->stop();
}

void TFirmwareUpload::SetState(TUploadState state) {
    if (state_ == state)
        return;
    state_ = state;
    emit StateChanged(state);
}

void TFirmwareUpload::Progress(int step) {
    if (view_)
        view_->SetProgress(step);
}

} // namespace r52

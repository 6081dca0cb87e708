#include "firmware/firmware_upload.h"

#include "diagnostics/dev_log.h"
#include "firmware/disk_notification.h"
#include "firmware/firmware_copy.h"
#include "firmware/firmware_file.h"
#include "firmware/volume_finder.h"
#include "i18n/g_language.h"
#include "protocol/frame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace r52 {

namespace {

const QString Word = QString::fromLatin1(DeviceWord);

QString Text(const QString& key) {
    return TGLanguage::Instance().Translate(key);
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
    savedSettings_.clear();
    attempts_ = 0;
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
    if (!IsVariantCompatible(variant_, device_->DeviceType())) {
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
    return mode == 1;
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
    if (state_ != TUploadState::WaitingForDisk)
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

// False when the disk stays unmounted for now; the look is repeated after the
// user has read why.
bool TFirmwareUpload::MountVolume(TUploadVolume& volume) {
    QString detail;
    const TMountResult result = finder_.Mount(volume, detail);
    if (result == TMountResult::Mounted && volume.Mounted()) {
        Log(QStringLiteral("mounted %1 on %2").arg(volume.device, volume.rootPath));
        return true;
    }
    diskBoundTimer_.stop();
    const QString key = result == TMountResult::NoService ? QStringLiteral("firmwareMountDisk")
                                                          : QStringLiteral("firmwareMountFailed");
    view_->ShowMessage(TUploadMessage::Information, key,
                       volume.device + QLatin1Char('\n') + detail);
    if (state_ == TUploadState::WaitingForDisk && !uploadFirmwareTimer_.isActive()) {
        diskBoundTimer_.start();
        uploadFirmwareTimer_.start();
    }
    return false;
}

void TFirmwareUpload::CopyToDisk(const QString& root) {
    SetState(TUploadState::Copying);
    QByteArray content;
    QString detail;
    if (!PrepareContent(content, detail)) {
        return Abort(QStringLiteral("firmwareCopyFailed"), TUploadMessage::Error, detail);
    }
    RemoveOldFile(root);
    Progress(upload_step::OldRemoved);
    const QString target = QDir(root).filePath(QFileInfo(path_).fileName());
    if (!CopyFirmwareVerified(content, target, detail)) {
        return Abort(QStringLiteral("firmwareCopyFailed"), TUploadMessage::Error, detail);
    }
    Log(QStringLiteral("copied and verified ") + target);
    Progress(upload_step::Copied);
    SetState(TUploadState::WaitingForRemoval);
}

// The file is read whole before anything on the disk is removed (it may sit
// on that disk), and checked again: it may have changed since it was chosen.
bool TFirmwareUpload::PrepareContent(QByteArray& content, QString& detail) const {
    if (!ReadFirmwareContent(path_, content, detail))
        return false;
    const TFirmwareHeader header = ParseFirmwareHeader(AsBytes(content));
    if (header.HasProductMark())
        return true;
    detail = Text(QStringLiteral("BadFirmwareFile")) + QLatin1Char('\n') + path_;
    return false;
}

// At most one old file goes: the program file when there is one, else the
// firmware file.
void TFirmwareUpload::RemoveOldFile(const QString& root) const {
    const QDir dir(root);
    const QString program = dir.filePath(QLatin1String(upload_file::OldProgram));
    const QString old =
        QFile::exists(program) ? program : dir.filePath(QLatin1String(upload_file::OldFirmware));
    if (QFile::exists(old) && !QFile::remove(old))
        Log(QStringLiteral("could not remove ") + old);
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
    view_->ShowMessage(TUploadMessage::Information, QStringLiteral("firmwareDiskNotFound"));
}

// ---------------------------------------------------------------- device back

void TFirmwareUpload::DeviceReturned() {
    Log(QStringLiteral("device returned"));
    SetState(TUploadState::Restoring);
    if (view_->KeepData())
        returnTimer_.start();
    else
        EndUpload(true);
}

// The device lost its settings with the upload: the factory code opens it.
void TFirmwareUpload::RestoreAndFinish() {
    if (state_ != TUploadState::Restoring)
        return;
    (void)device_->Connect(false);
    device_->SetCurrentAccessCode(QString::fromLatin1(FactoryAccessCode));
    const bool written = !savedSettings_.isEmpty() && device_->WriteSettingsBack(savedSettings_);
    device_->Disconnect();
    Log(written ? QStringLiteral("settings written back")
                : QStringLiteral("settings not written back"));
    if (!written)
        view_->ShowMessage(TUploadMessage::Error, QStringLiteral("firmwareKeepDataFailed"));
    EndUpload(true);
}

void TFirmwareUpload::EndUpload(bool completed) {
    Progress(upload_step::Done);
    SetState(TUploadState::Idle);
    view_->SetBusy(false);
    view_->ShowMessage(TUploadMessage::Plain, QStringLiteral("firmwareComplete"));
    emit Finished(completed);
    (void)device_->Connect(true);
}

// ---------------------------------------------------------------- ends

bool TFirmwareUpload::CanCancel() const {
    return state_ == TUploadState::WaitingForDisk || state_ == TUploadState::DiskMissing ||
           state_ == TUploadState::WaitingForRemoval || state_ == TUploadState::WaitingForDevice;
}

void TFirmwareUpload::Cancel() {
    if (!CanCancel())
        return;
    Log(QStringLiteral("cancelled"));
    Abort(QString());
}

// An empty key stops without a message (the user chose to stop).
void TFirmwareUpload::Abort(const QString& key, TUploadMessage kind, const QString& detail) {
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

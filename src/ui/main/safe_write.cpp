#include "ui/main/safe_write.h"

#include "diagnostics/dev_log.h"
#include "i18n/g_language.h"
#include "link/data_communication.h"
#include "protocol/packet_manager.h"
#include "settings/access_code.h"
#include "settings/device_workflow.h"
#include "ui/main/settings_workflow.h"
#include "ui/main/write_changes_form.h"
#include "ui/widget_names.h"
#include "ui/window_services.h"

#include <QDate>
#include <QDateTime>

namespace r52 {

namespace {

const QString& AskKey() {
    static const QString key = QStringLiteral("AskBeforeWrite");
    return key;
}

} // namespace

TSafeWrite::TSafeWrite(TDeviceServices& form, TSettingsWorkflow& workflow, QSettings& settings,
                       TMessenger messenger, const QString& backupFolder, TChangesAnswer answer,
                       TBackupChooser chooser)
    : form_(form), workflow_(workflow), settings_(settings), messenger_(std::move(messenger)),
      backups_(backupFolder.isEmpty() ? TBackupStore::DefaultFolder() : backupFolder),
      recent_(settings), answer_(std::move(answer)), chooser_(std::move(chooser)) {}

QByteArray TSafeWrite::HeldCode() const {
    return AccessCodeBytes(form_.CurrentAccessCode()).value_or(QByteArray());
}

bool TSafeWrite::AskBeforeWrite() const {
    return settings_.value(AskKey(), true).toBool();
}

void TSafeWrite::SetAskBeforeWrite(bool on) {
    settings_.setValue(AskKey(), on);
    settings_.sync();
}

void TSafeWrite::Show(TMessageKind kind, const QString& text) {
    (void)messenger_(form_.HostWidget(), kind, QString(), text);
}

// The device as the window knows it: its information, profile text and the
// image just read, with the held code.
TConfigView TSafeWrite::DeviceView(const TDeviceFrame& device) const {
    TDeviceReadout readout;
    readout.infoFrame = form_.PacketManager().Get(1)->Record();
    readout.info = ParseDeviceInfo(readout.infoFrame);
    readout.profileText = form_.Link().TextBuffer();
    readout.settingsRecord = device;
    return MakeConfigView(readout, HeldCode());
}

bool TSafeWrite::Confirm(const std::vector<TSettingChange>& changes) {
    DevLog(QStringLiteral("The write changes %1 field(s).").arg(changes.size()));
    for (const TSettingChange& c : changes)
        DevLog(ChangeLine(c));
    if (!AskBeforeWrite())
        return true;
    bool askAgain = true;
    const bool write = answer_ ? answer_(changes, askAgain)
                               : AskWriteChanges(form_.HostWidget(), changes, askAgain);
    if (!askAgain)
        SetAskBeforeWrite(false);
    if (!write)
        DevLog(QStringLiteral("Write cancelled after the changes were shown."));
    return write;
}

bool TSafeWrite::KeepBackup(const TConfigView& view, const TDeviceFrame& device) {
    QString error;
    const QString path = backups_.Store({view.infoFrame, view.profileText, device, HeldCode()},
                                        QDateTime::currentDateTime(), error);
    if (path.isEmpty()) {
        DevLog(QStringLiteral("Backup failed: ") + error);
        Show(TMessageKind::Error,
             T(QLatin1String(backup_key::BackupFailed)) + QStringLiteral("\n\n") + error);
        return false;
    }
    DevLog(QStringLiteral("Backup of the device's settings before the write: ") + path);
    return true;
}

bool TSafeWrite::BeforeWrite(const TDeviceFrame& device, const TDeviceFrame& image) {
    const TConfigView view = DeviceView(device);
    return Confirm(ListSettingChanges(view, image)) && KeepBackup(view, device);
}

std::vector<TBackupChoice> TSafeWrite::Choices(const TDeviceFrame& device) const {
    const TConfigView view = DeviceView(device);
    std::vector<TBackupChoice> choices;
    for (const TBackupEntry& e : backups_.List(TBackupStore::DeviceName(view.info))) {
        const OpenConfigResult file = OpenConfigFile(e.path, view.info.model);
        TBackupChoice choice{e.path, e.time, false, {}};
        choice.readable =
            file.errorKey.isEmpty() && file.settingsIsType4 && file.info.model == view.info.model;
        if (choice.readable)
            choice.differences = ListSettingChanges(view, file.settingsFrame);
        choices.push_back(std::move(choice));
    }
    return choices;
}

bool TSafeWrite::RestorePrevious() {
    DevLog(QStringLiteral("Restore previous device settings"));
    if (!form_.Connect(true) || !workflow_.LoadSettingsFromDevice(true, false, true))
        return false;
    const TDeviceFrame device = workflow_.LinkSettingsImage();
    const std::vector<TBackupChoice> choices = Choices(device);
    if (choices.empty()) {
        Show(TMessageKind::Information, T(QStringLiteral("noBackups")));
        return false;
    }
    const int chosen = chooser_ ? chooser_(choices) : ChooseBackup(form_.HostWidget(), choices);
    if (chosen < 0 || chosen >= static_cast<int>(choices.size()))
        return false;
    const QString& path = choices[static_cast<std::size_t>(chosen)].path;
    const OpenConfigResult file = OpenConfigFile(path, {});
    // A backup of this device: the device's current codes decide, whatever
    // codes it held when the backup was taken.
    const TDeviceInfo info = ParseDeviceInfo(form_.PacketManager().Get(1)->Record());
    const bool sameDevice =
        file.info.hasSerial && info.hasSerial && file.info.serial == info.serial;
    const TFileWritePlan plan = PlanFileWrite(
        file, device, TFileWriteCodes{HeldCode(), {}, sameDevice}, QDate::currentDate());
    if (!plan.errorKey.isEmpty()) {
        Show(TMessageKind::Error, T(plan.errorKey) + QStringLiteral("\n\n") + plan.detail);
        return false;
    }
    if (!BeforeWrite(device, plan.image))
        return false;
    DevLog(QStringLiteral("Writing the backup ") + path);
    if (!workflow_.WriteSettingsToDevice(false, false, &plan.image))
        return false;
    // The window shows what the device holds now.
    workflow_.ShowDeviceImage(plan.image);
    return true;
}

} // namespace r52

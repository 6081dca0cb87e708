/*
 * Wraps a settings write to the device in a confirmation, a backup and a journal entry.
 * BeforeWrite compares the device's image with the one to be written, asks the user unless that is
 * turned off, stores a backup and keeps a pending journal record for that image. AfterWrite, given
 * the same image, optionally reads the settings back to verify, reports the outcome and appends
 * the record. RestorePrevious drives this path for a chosen backup: it reads the device, lists
 * backups with their differences, plans the write, then calls BeforeWrite and the workflow's
 * write. Both write options live in QSettings.
 */
#include "ui/main/safe_write.h"

#include "diagnostics/dev_log.h"
#include "i18n/g_language.h"
#include "link/data_communication.h"
#include "protocol/packet_manager.h"
#include "settings/access_code.h"
#include "settings/device_workflow.h"
#include "ui/diagnostics/wait_form.h"
#include "ui/main/settings_workflow.h"
#include "ui/main/write_changes_form.h"
#include "ui/widget_names.h"
#include "ui/window_services.h"

#include <QAction>
#include <QDate>
#include <QDateTime>
#include <QMenu>
#include <QSignalBlocker>

namespace r52 {

namespace {

const QString& AskKey() {
    static const QString key = QStringLiteral("AskBeforeWrite");
    return key;
}

const QString& VerifyKey() {
    static const QString key = QStringLiteral("VerifyAfterWrite");
    return key;
}

// A checkable item of `menu` for an option that `get` reads and `set` stores.
QAction* OptionAction(QMenu* menu, const char* name, std::function<bool()> get,
                      std::function<void(bool)> set) {
    QAction* action = menu->addAction(QString());
    action->setObjectName(QLatin1String(name));
    action->setCheckable(true);
    // A click stores the new state through set.
    QObject::connect(action, &QAction::toggled, menu, std::move(set));
    // Before each opening, the check mark is reloaded from get with the action's signals blocked,
    // so the refresh does not call set and store the value back.
    QObject::connect(menu, &QMenu::aboutToShow, action, [action, get = std::move(get)] {
        const QSignalBlocker block(action);
        action->setChecked(get());
    });
    return action;
}

} // namespace

TSafeWrite::TSafeWrite(TDeviceServices& form, TSettingsWorkflow& workflow, QSettings& settings,
                       TMessenger messenger, const QString& backupFolder,
                       const QString& journalPath, TChangesAnswer answer, TBackupChooser chooser)
    : form_(form), workflow_(workflow), settings_(settings), messenger_(std::move(messenger)),
      backups_(backupFolder.isEmpty() ? TBackupStore::DefaultFolder() : backupFolder),
      journal_(journalPath.isEmpty() ? TWriteJournal::DefaultPath() : journalPath),
      recent_(settings), answer_(std::move(answer)), chooser_(std::move(chooser)) {}

QByteArray TSafeWrite::HeldCode() const {
    // An empty array when the held code cannot be turned into bytes.
    return AccessCodeBytes(form_.CurrentAccessCode()).value_or(QByteArray());
}

bool TSafeWrite::AskBeforeWrite() const {
    // Both options default to true when never stored.
    return settings_.value(AskKey(), true).toBool();
}

void TSafeWrite::SetAskBeforeWrite(bool on) {
    settings_.setValue(AskKey(), on);
    // Synced at once, so the choice is written out without waiting for the settings object to
    // close.
    settings_.sync();
}

bool TSafeWrite::VerifyAfterWrite() const {
    return settings_.value(VerifyKey(), true).toBool();
}

void TSafeWrite::SetVerifyAfterWrite(bool on) {
    settings_.setValue(VerifyKey(), on);
    settings_.sync();
}

// safeWrite is called at each use, so the TSafeWrite it returns may be created after the menu
// items.
void AddWriteOptionActions(QMenu* menu, std::function<TSafeWrite*()> safeWrite) {
    OptionAction(
        menu, "AskBeforeWriteMmi", [safeWrite] { return safeWrite()->AskBeforeWrite(); },
        [safeWrite](bool on) { safeWrite()->SetAskBeforeWrite(on); });
    OptionAction(
        menu, "VerifyAfterWriteMmi", [safeWrite] { return safeWrite()->VerifyAfterWrite(); },
        [safeWrite](bool on) { safeWrite()->SetVerifyAfterWrite(on); });
}

void TSafeWrite::Show(TMessageKind kind, const QString& text) {
    (void)messenger_(form_.HostWidget(), kind, QString(), text);
}

// The device as the window knows it: its information, profile text and the
// image just read, with the held code.
TConfigView TSafeWrite::DeviceView(const TDeviceFrame& device) const {
    TDeviceReadout readout;
    // The information and profile come from what the link last read, Get(1)'s record and the
    // link's text buffer; only the settings record is the one passed in.
    readout.infoFrame = form_.PacketManager().Get(1)->Record();
    readout.info = ParseDeviceInfo(readout.infoFrame);
    readout.profileText = form_.Link().TextBuffer();
    readout.settingsRecord = device;
    return MakeConfigView(readout, HeldCode());
}

bool TSafeWrite::Confirm(const std::vector<TSettingChange>& changes) {
    // Every change is logged before the question, also when asking is off.
    DevLog(QStringLiteral("The write changes %1 field(s).").arg(changes.size()));
    for (const TSettingChange& c : changes)
        DevLog(ChangeLine(c));
    if (!AskBeforeWrite())
        return true;
    bool askAgain = true;
    // answer_, when set, replaces the dialog.
    const bool write = answer_ ? answer_(changes, askAgain)
                               : AskWriteChanges(form_.HostWidget(), changes, askAgain);
    // Unticking "ask again" turns the option off for later writes; this write still follows the
    // answer given.
    if (!askAgain)
        SetAskBeforeWrite(false);
    if (!write)
        DevLog(QStringLiteral("Write cancelled after the changes were shown."));
    return write;
}

// The backup's path; empty (shown, and journalled as a write that sent
// nothing) when it could not be kept.
QString TSafeWrite::KeepBackup(const TConfigView& view, const TDeviceFrame& device) {
    QString error;
    // The backup holds the device's settings from before the write, with the held code.
    const QString path = backups_.Store({view.infoFrame, view.profileText, device, HeldCode()},
                                        QDateTime::currentDateTime(), error);
    if (path.isEmpty()) {
        DevLog(QStringLiteral("Backup failed: ") + error);
        // A failed backup is journalled from a copy of the pending record with an empty
        // TWriteResult, so the journal shows an attempt that sent nothing.
        TJournalRecord record = pending_;
        TWriteResult nothingSent;
        AppendToJournal(record, nothingSent,
                        JournalErrorText(QLatin1String(backup_key::BackupFailed), error));
        Show(TMessageKind::Error,
             T(QLatin1String(backup_key::BackupFailed)) + QStringLiteral("\n\n") + error);
        return {};
    }
    DevLog(QStringLiteral("Backup of the device's settings before the write: ") + path);
    return path;
}

bool TSafeWrite::BeforeWrite(const TDeviceFrame& device, const TDeviceFrame& image) {
    // Cleared first, so a cancelled or failed attempt leaves no record that a later AfterWrite
    // could pick up.
    hasPending_ = false;
    const TConfigView view = DeviceView(device);
    const std::vector<TSettingChange> changes = ListSettingChanges(view, image);
    if (!Confirm(changes))
        return false;
    // The record is started only after the user agrees.
    pending_ = NewJournalRecord(view.info, QLatin1String(journal_source::Window));
    pending_.port = form_.Port().PortName();
    pending_.changes = JournalChanges(changes);
    pending_.backup = KeepBackup(view, device);
    pendingImage_ = image;
    // Without a backup, BeforeWrite returns false and no pending record is kept.
    hasPending_ = !pending_.backup.isEmpty();
    return hasPending_;
}

// The record BeforeWrite began for `image`; else (a write no question came
// before, e.g. the settings put back after a firmware upload) one of the
// device shown, without changes or backup.
TJournalRecord TSafeWrite::RecordFor(const TDeviceFrame& image) const {
    // The image must match exactly; any other image gets a fresh record.
    if (hasPending_ && pendingImage_ == image)
        return pending_;
    TJournalRecord record =
        NewJournalRecord(ParseDeviceInfo(form_.PacketManager().Get(1)->Record()),
                         QLatin1String(journal_source::Window));
    record.port = form_.Port().PortName();
    return record;
}

void TSafeWrite::AppendToJournal(TJournalRecord& record, const TWriteResult& result,
                                 const QString& errorKey) {
    // The record's time is the moment of appending, in UTC.
    record.time = QDateTime::currentDateTimeUtc();
    SetJournalOutcome(record, result.acceptedFrames, result.verify, errorKey);
    QString error;
    if (journal_.Append(record, error))
        return;
    // A journal failure is logged and shown but does not change the write's result.
    DevLog(QStringLiteral("The journal of writes could not be written: ") + error);
    Show(TMessageKind::Error, T(QStringLiteral("ErrorJournal")) + QStringLiteral("\n\n") + error);
}

TWriteResult TSafeWrite::AfterWrite(const TDeviceFrame& image, const QByteArray& code,
                                    int acceptedFrames, const QString& errorKey) {
    TWriteResult result;
    result.acceptedFrames = acceptedFrames;
    result.errorKey = errorKey;
    TJournalRecord record = RecordFor(image);
    // Verification runs only when acceptedFrames is 2 and the option is on; otherwise the result
    // keeps only the frame count and the error key.
    if (acceptedFrames == 2 && VerifyAfterWrite()) {
        DevLog(QStringLiteral("Reading the settings back to compare them with those written."));
        ShowWaitWindow(form_);
        VerifyWrite(form_.Link(), DeviceView(image), image, code, record.backup, result);
        DevLog(result.Succeeded() ? QStringLiteral("Verify passed.")
                                  : QStringLiteral("Verify failed: ") + result.detail);
    }
    // Success sends a note to the window: "verified" when the read-back passed, else just "done".
    if (result.Succeeded())
        emit form_.Events().Outcome(T(result.verify.result == TVerifyResult::Passed
                                          ? QStringLiteral("writeVerifiedNote")
                                          : QStringLiteral("writeDoneNote")));
    // Every write is journalled, failed ones included, with the error key and detail turned into
    // text.
    AppendToJournal(record, result, JournalErrorText(result.errorKey, result.detail));
    return result;
}

std::vector<TBackupChoice> TSafeWrite::Choices(const TDeviceFrame& device) const {
    const TConfigView view = DeviceView(device);
    std::vector<TBackupChoice> choices;
    for (const TBackupEntry& e : backups_.List(TBackupStore::DeviceName(view.info))) {
        // Opened against the device's model; a backup counts as readable only with no error, a
        // type 4 settings frame and the device's own model.
        const OpenConfigResult file = OpenConfigFile(e.path, view.info.model);
        TBackupChoice choice{e.path, e.time, false, {}};
        choice.readable =
            file.errorKey.isEmpty() && file.settingsIsType4 && file.info.model == view.info.model;
        // Unreadable backups stay in the list with no differences, so the dialog can show them but
        // not restore them.
        if (choice.readable)
            choice.differences = ListSettingChanges(view, file.settingsFrame);
        choices.push_back(std::move(choice));
    }
    return choices;
}

bool TSafeWrite::RestorePrevious() {
    DevLog(QStringLiteral("Restore previous device settings"));
    // The device is connected and its settings read first, so the differences and the plan start
    // from what it holds now.
    if (!form_.Connect(true) || !workflow_.LoadSettingsFromDevice(true, false, true))
        return false;
    const TDeviceFrame device = workflow_.LinkSettingsImage();
    const std::vector<TBackupChoice> choices = Choices(device);
    if (choices.empty()) {
        // No backups for this device: an information message and false.
        Show(TMessageKind::Information, T(QStringLiteral("noBackups")));
        return false;
    }
    const TDeviceInfo info = ParseDeviceInfo(form_.PacketManager().Get(1)->Record());
    const TJournalContents journal = journal_.Read(TBackupStore::DeviceName(info));
    const int chosen =
        chooser_ ? chooser_(choices) : ChooseBackup(form_.HostWidget(), choices, journal);
    // An index out of range, such as a cancel's -1, ends without writing.
    if (chosen < 0 || chosen >= static_cast<int>(choices.size()))
        return false;
    const QString& path = choices[static_cast<std::size_t>(chosen)].path;
    const OpenConfigResult file = OpenConfigFile(path, {});
    // A backup of this device: the device's current codes decide, whatever
    // codes it held when the backup was taken.
    const bool sameDevice =
        file.info.hasSerial && info.hasSerial && file.info.serial == info.serial;
    // The plan starts from the device's image and the held code; a backup or device without a
    // serial never counts as the same device.
    const TFileWritePlan plan = PlanFileWrite(
        file, device, TFileWriteCodes{HeldCode(), {}, sameDevice}, QDate::currentDate());
    if (!plan.errorKey.isEmpty()) {
        Show(TMessageKind::Error, T(plan.errorKey) + QStringLiteral("\n\n") + plan.detail);
        return false;
    }
    // BeforeWrite gets plan.image, the same image written below, so the pending record and the
    // backup belong to this write.
    if (!BeforeWrite(device, plan.image))
        return false;
    DevLog(QStringLiteral("Writing the backup ") + path);
    // The window is updated only after the write reports success.
    if (!workflow_.WriteSettingsToDevice(false, false, &plan.image))
        return false;
    // The window shows what the device holds now.
    workflow_.ShowDeviceImage(plan.image);
    return true;
}

} // namespace r52

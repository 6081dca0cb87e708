#pragma once

// The window's safe writes: the changes question and the backup before every
// write, the read back and the journal after it, File > "Restore previous
// device settings...", and the recent files behind "Open last". The rules
// (backup store, change list, merge, verify, journal) are the core's, shared
// with r52cli.

#include "settings/backup_store.h"
#include "settings/change_list.h"
#include "settings/verified_write.h"
#include "settings/write_journal.h"
#include "ui/main/recent_files.h"
#include "ui/main/restore_backup_form.h"
#include "ui/message_boxes.h"

#include <QSettings>
#include <functional>
#include <vector>

class QMenu;

namespace r52 {

class TDeviceServices;
class TSettingsWorkflow;

// Answers the changes question instead of the dialog (tests): true writes;
// `askAgain` may be cleared like the dialog's option box.
using TChangesAnswer =
    std::function<bool(const std::vector<TSettingChange>& changes, bool& askAgain)>;
// Chooses a backup instead of the dialog (tests): an index, or -1.
using TBackupChooser = std::function<int(const std::vector<TBackupChoice>& backups)>;

class TSafeWrite {
public:
    // Empty `backupFolder` or `journalPath`: the per-user ones.
    TSafeWrite(TDeviceServices& form, TSettingsWorkflow& workflow, QSettings& settings,
               TMessenger messenger, const QString& backupFolder, const QString& journalPath,
               TChangesAnswer answer, TBackupChooser chooser);

    // Before a write of `image` to the device whose image `device` was just
    // read (with the held code): the changes question (unless turned off),
    // then the backup of `device`. False: write nothing (cancelled, or the
    // backup could not be written, which has been shown).
    [[nodiscard]] bool BeforeWrite(const TDeviceFrame& device, const TDeviceFrame& image);
    // After the frames of a write of `image` with `code` (`acceptedFrames`
    // taken, `errorKey` of a refused frame): when both were taken and the
    // option is on, the settings are read back and compared; then the write
    // goes into the journal, with the changes and backup of BeforeWrite when
    // it was made for this image. The result fails with "ErrorVerifyFailed"
    // and a detail naming the settings and the backup when the check did
    // not pass; the caller shows it.
    [[nodiscard]] TWriteResult AfterWrite(const TDeviceFrame& image, const QByteArray& code,
                                          int acceptedFrames, const QString& errorKey);
    // The connected device's backups, the chosen one merged under the held
    // code's rights and written after the same question and a backup of now.
    bool RestorePrevious();

    [[nodiscard]] bool AskBeforeWrite() const;
    void SetAskBeforeWrite(bool on);
    // Whether a write is read back and compared; on unless the user turned it off.
    [[nodiscard]] bool VerifyAfterWrite() const;
    void SetVerifyAfterWrite(bool on);
    [[nodiscard]] TRecentFiles& Recent() { return recent_; }
    [[nodiscard]] const TBackupStore& Backups() const { return backups_; }
    [[nodiscard]] const TWriteJournal& Journal() const { return journal_; }

private:
    // The held code as the device receives it.
    [[nodiscard]] QByteArray HeldCode() const;
    [[nodiscard]] TConfigView DeviceView(const TDeviceFrame& device) const;
    [[nodiscard]] std::vector<TBackupChoice> Choices(const TDeviceFrame& device) const;
    bool Confirm(const std::vector<TSettingChange>& changes);
    [[nodiscard]] QString KeepBackup(const TConfigView& view, const TDeviceFrame& device);
    [[nodiscard]] TJournalRecord RecordFor(const TDeviceFrame& image) const;
    void AppendToJournal(TJournalRecord& record, const TWriteResult& result,
                         const QString& errorKey);
    void Show(TMessageKind kind, const QString& text);

    TDeviceServices& form_;
    TSettingsWorkflow& workflow_;
    QSettings& settings_;
    TMessenger messenger_;
    TBackupStore backups_;
    TWriteJournal journal_;
    // What BeforeWrite learnt of the write it let through: the journal's
    // changes and backup, for the image it was asked about.
    TDeviceFrame pendingImage_;
    TJournalRecord pending_;
    bool hasPending_ = false;
    TRecentFiles recent_;
    TChangesAnswer answer_;
    TBackupChooser chooser_;
};

// The two write options (the changes shown before, the read back after) as
// checkable items of `menu`, in step with the stored values. `safeWrite` is
// asked each time: the menu may be built before the safe writes exist.
void AddWriteOptionActions(QMenu* menu, std::function<TSafeWrite*()> safeWrite);

} // namespace r52

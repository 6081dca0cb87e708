#pragma once

// The window's safe writes: the changes question and the backup before every
// write, File > "Restore previous device settings...", and the recent files
// behind "Open last". The rules (backup store, change list, merge) are the
// core's, shared with r52cli.

#include "settings/backup_store.h"
#include "settings/change_list.h"
#include "ui/main/recent_files.h"
#include "ui/main/restore_backup_form.h"
#include "ui/message_boxes.h"

#include <QSettings>
#include <functional>
#include <vector>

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
    TSafeWrite(TDeviceServices& form, TSettingsWorkflow& workflow, QSettings& settings,
               TMessenger messenger, const QString& backupFolder, TChangesAnswer answer,
               TBackupChooser chooser);

    // Before a write of `image` to the device whose image `device` was just
    // read (with the held code): the changes question (unless turned off),
    // then the backup of `device`. False: write nothing (cancelled, or the
    // backup could not be written, which has been shown).
    [[nodiscard]] bool BeforeWrite(const TDeviceFrame& device, const TDeviceFrame& image);
    // The connected device's backups, the chosen one merged under the held
    // code's rights and written after the same question and a backup of now.
    bool RestorePrevious();

    [[nodiscard]] bool AskBeforeWrite() const;
    void SetAskBeforeWrite(bool on);
    [[nodiscard]] TRecentFiles& Recent() { return recent_; }
    [[nodiscard]] const TBackupStore& Backups() const { return backups_; }

private:
    // The held code as the device receives it.
    [[nodiscard]] QByteArray HeldCode() const;
    [[nodiscard]] TConfigView DeviceView(const TDeviceFrame& device) const;
    [[nodiscard]] std::vector<TBackupChoice> Choices(const TDeviceFrame& device) const;
    bool Confirm(const std::vector<TSettingChange>& changes);
    bool KeepBackup(const TConfigView& view, const TDeviceFrame& device);
    void Show(TMessageKind kind, const QString& text);

    TDeviceServices& form_;
    TSettingsWorkflow& workflow_;
    QSettings& settings_;
    TMessenger messenger_;
    TBackupStore backups_;
    TRecentFiles recent_;
    TChangesAnswer answer_;
    TBackupChooser chooser_;
};

} // namespace r52

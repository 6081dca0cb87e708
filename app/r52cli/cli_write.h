#pragma once

// The steps of a settings write that `write` and `provision` share: the
// backup kept before it, the two frames, the read back, the journal record
// the lines that list the changes, and the way back. Each command turns a
// failed step into its own report.

#include "settings/backup_store.h"
#include "settings/change_list.h"
#include "settings/device_workflow.h"
#include "settings/verified_write.h"
#include "settings/write_journal.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace r52::cli {

// A device's status so far: ExitOk, or the status a failed step ends with,
// its key (empty when the detail says it all) and the detail.
struct TWriteStatus {
    int exit = 0;
    QString errorKey;
    QString detail;
};

// One device's write as its lines name it.
struct TWritePlace {
    QString port;        // as given
    QString prefix;      // starts every line printed for the device
    QString backup;      // the device's settings before the write
    QString restoreHint; // how to put the backup back
};

// The device's settings as read before the write, kept in `backups`. The
// backup's path, or empty with `status` ExitFile (BackupFailed) when it could
// not be kept; then nothing may be sent.
[[nodiscard]] QString KeepBackup(const TBackupStore& backups, const TDeviceReadout& device,
                                 const QByteArray& code, TWriteStatus& status);

// How to put `backup` back on the device at `port`, as a command line whose
// words are quoted for the shell wherever they need it.
[[nodiscard]] QString RestoreHint(const QString& port, const QString& backup);

// What a second signal prints when it ends the program while the frames are
// on their way (see TWriteHold); `partlyText` is the translated
// "ErrorPartlyWritten".
[[nodiscard]] QByteArray StopNote(const TWritePlace& place, const QString& partlyText);

// Says where the backup is, then sends the image's two frames; the caller
// holds the signals. `result` gets the frames the device took and, when not
// both, the session's failure. A first frame refused fails `status` with the
// session's key (ExitDevice); left unanswered (the line lost, no answer, a
// damaged answer) it may have been taken, and the detail says so and ends
// with the restore hint. A second one fails as a partly written device
// (ExitPartlyWritten) whose detail ends with the restore hint. True when the
// device took both.
bool SendFrames(const TWritePlace& place, TDeviceSession& session, const TDeviceFrame& image,
                const QByteArray& code, TWriteResult& result, TWriteStatus& status);

// After both frames were taken: the settings read back and compared with
// `image` (VerifyWrite into `result`). A difference, or no read back, fails
// `status` with ExitVerifyFailed, the detail ending with the restore hint.
bool CheckWritten(const TWritePlace& place, TDeviceSession& session, const TConfigView& before,
                  const TDeviceFrame& image, const QByteArray& code, TWriteResult& result,
                  TWriteStatus& status);

// Every write that got as far as its backup leaves `record` (NewJournalRecord,
// taken when the command chose) in the journal of writes, with the place, the
// changes and the outcome; `error` is the failure in one line. A journal that
// cannot be written is said on standard error after `failLead`; the write's
// result stands.
void JournalWrite(TJournalRecord record, const TWritePlace& place,
                  const std::vector<TSettingChange>& changes, const TWriteResult& result,
                  const QString& error, const QString& failLead);

// `head` with the number of changes and "." or ":" in its two lowest
// placeholders, then a line a change after `indent`: in the user's words, or
// with `lang` null by name.
[[nodiscard]] QStringList ChangeReport(const QString& head,
                                       const std::vector<TSettingChange>& changes, TGLanguage* lang,
                                       const QString& indent = {});

} // namespace r52::cli

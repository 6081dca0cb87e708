// The steps of a settings write that `write` and `provision` share.
#include "cli_write.h"

#include "cli_common.h"
#include "cli_device.h"

#include <QDateTime>
#include <QRegularExpression>

namespace r52::cli {

namespace {

// A frame that got no acknowledgement but may have been taken: the line was
// lost, no answer came, or the answer came damaged (a refusal was not taken).
bool MayHaveTaken(const QString& key) {
    // Any key other than these three returns false, so SendFrames reports that first-frame failure
    // with the session's own detail and no restore hint.
    return key == QLatin1String(workflow_key::NoResponse) || key == u"ErrorPortLost" ||
           key == u"ErrorCRC";
}

// A path as one shell word.
QString ShellWord(const QString& text) {
    // The pattern is built once and lists the characters a POSIX shell leaves alone inside a word,
    // so a text such as /dev/ttyUSB0 is returned as it stands.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:+@%=-]+$"));
    if (plain.match(text).hasMatch())
        return text;
    // Any other text goes inside single quotes, and each quote within it becomes '\'' (close,
    // escaped quote, reopen): my file.cfg gives 'my file.cfg', and it's gives 'it'\''s'.
    return u'\'' + QString(text).replace(QStringLiteral("'"), QStringLiteral("'\\''")) + u'\'';
}

} // namespace

QString KeepBackup(const TBackupStore& backups, const TDeviceReadout& device,
                   const QByteArray& code, TWriteStatus& status) {
    QString error;
    // The store gets the info frame, profile text, settings record and access code as read,
    // stamped with the current local time; it returns an empty path on failure, with the reason
    // left in error.
    const QString backup =
        backups.Store({device.infoFrame, device.profileText, device.settingsRecord, code},
                      QDateTime::currentDateTime(), error);
    // Status is touched only on failure, so callers tell success by the returned path rather than
    // by status.
    if (backup.isEmpty())
        status = {ExitFile, QString::fromLatin1(backup_key::BackupFailed), error};
    return backup;
}

QString RestoreHint(const QString& port, const QString& backup) {
    // The backup appears twice: plainly for the reader, then shell-quoted as the write command's
    // file. For example, port /dev/ttyUSB0 and backup /b/x y.cfg end in "r52cli write '/b/x y.cfg'
    // --port /dev/ttyUSB0".
    return QStringLiteral("The device's settings before the write are in %1. To put them back: "
                          "r52cli write %2 --port %3")
        .arg(backup, ShellWord(backup), ShellWord(port));
}

QByteArray StopNote(const TWritePlace& place, const QString& partlyText) {
    const QString& prefix = place.prefix;
    // A blank line comes first, then three lines that each start with the device's prefix: the
    // partly-written text, the stop message and the restore hint, converted to the local 8-bit
    // encoding.
    return (QStringLiteral("\n") + prefix + partlyText + u'\n' + prefix +
            QStringLiteral("Stopped by a second signal while the settings frames were on their "
                           "way: the device may hold part of the new settings.\n") +
            prefix + place.restoreHint + u'\n')
        .toLocal8Bit();
}

bool SendFrames(const TWritePlace& place, TDeviceSession& session, const TDeviceFrame& image,
                const QByteArray& code, TWriteResult& result, TWriteStatus& status) {
    // From this line on the frames go out, whatever signal comes.
    PrintOut(
        place.prefix +
        QStringLiteral("Backup of the device's settings before the write: %1").arg(place.backup));
    // WriteSettingsImage tells whether both frames went through; the accepted count is copied
    // either way, because the status below depends on it.
    const bool whole = session.WriteSettingsImage(image, code);
    result.acceptedFrames = session.AcceptedFrames();
    // With both frames taken, status is left as the caller had it and no session error is copied
    // into result.
    if (whole)
        return true;
    result.errorKey = session.ErrorKey();
    result.detail = session.Detail();
    // No accepted frame means the first one failed; otherwise the first was taken and the second
    // failed.
    if (result.acceptedFrames == 0) {
        status = {ExitDevice, session.ErrorKey(), session.Detail()};
        // Only the may-have-taken keys lengthen the detail: a newline separates it from an
        // existing detail, then the note and hint follow, so "timeout" becomes "timeout\nNo answer
        // came...\n<hint>".
        if (MayHaveTaken(session.ErrorKey()))
            status.detail += QStringLiteral("%1No answer came to the first settings frame: the "
                                            "device may hold part of the new settings.\n%2")
                                 .arg(status.detail.isEmpty() ? QString() : QStringLiteral("\n"),
                                      place.restoreHint);
        return false;
    }
    // The status key is PartlyWritten, while the session's own key and detail appear in the text
    // and stay in result.errorKey and result.detail.
    status = {ExitPartlyWritten, QString::fromLatin1(workflow_key::PartlyWritten),
              QStringLiteral("The second frame failed: %1\n%2")
                  .arg(KeyErrorText(session.ErrorKey(), session.Detail()), place.restoreHint)};
    return false;
}

bool CheckWritten(const TWritePlace& place, TDeviceSession& session, const TConfigView& before,
                  const TDeviceFrame& image, const QByteArray& code, TWriteResult& result,
                  TWriteStatus& status) {
    VerifyWrite(session.Link(), before, image, code, {}, result);
    // VerifyWrite reads back over the session's link and leaves the outcome in result, which is
    // what Succeeded tests.
    if (result.Succeeded())
        return true;
    // The key and detail come from result as VerifyWrite left them, with the restore hint added so
    // a write that does not match can be undone.
    status = {ExitVerifyFailed, result.errorKey, result.detail + u'\n' + place.restoreHint};
    return false;
}

void JournalWrite(TJournalRecord record, const TWritePlace& place,
                  const std::vector<TSettingChange>& changes, const TWriteResult& result,
                  const QString& error, const QString& failLead) {
    record.port = place.port;
    record.changes = JournalChanges(changes);
    record.backup = place.backup;
    // The outcome is derived from the accepted frames, the verify result and the one-line error.
    SetJournalOutcome(record, result.acceptedFrames, result.verify, error);
    QString why;
    // A journal failure is only printed; nothing is returned, so the caller's status is unchanged.
    if (!AppendJournal(record, why))
        PrintErr(failLead + why);
}

QStringList ChangeReport(const QString& head, const std::vector<TSettingChange>& changes,
                         TGLanguage* lang, const QString& indent) {
    // The first arg fills %1 with the count and the second fills %2. For example, "Changed %1
    // field(s)%2" with 3 changes gives "Changed 3 field(s):" followed by three lines, and with
    // none gives "Changed 0 field(s)." alone.
    QStringList lines{
        head.arg(changes.size()).arg(changes.empty() ? QStringLiteral(".") : QStringLiteral(":"))};
    for (const TSettingChange& c : changes)
        lines << indent + (lang != nullptr ? ChangeLine(c, *lang) : ChangeLine(c));
    return lines;
}

} // namespace r52::cli

// One device of a provisioning run, the served serial numbers and the
// results log.
#include "cli_common.h"
#include "cli_device.h"
#include "cli_signals.h"
#include "cli_write.h"
#include "provision.h"
#include "settings/change_list.h"
#include "settings/field_table.h"
#include "settings/verified_write.h"
#include "settings/write_journal.h"

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>

namespace r52::cli {

namespace {

// Every progress line starts with the port, so the lines of ports that run side by side can be
// told apart.
void Say(const QString& port, const QString& line) {
    PrintOut(port + QStringLiteral(": ") + line);
}

// The outcome follows the exit status: ExitPartlyWritten gives "partly written", ExitVerifyFailed
// gives "verify failed", and anything else gives "failed". An empty key keeps `detail` as written.
// `r` is returned so that callers can write `return Failed(...)`.
TDeviceResult& Failed(TDeviceResult& r, const QString& key, const QString& detail,
                      int exit = ExitDevice) {
    r.exit = exit;
    r.outcome = exit == ExitPartlyWritten  ? QStringLiteral("partly written")
                : exit == ExitVerifyFailed ? QStringLiteral("verify failed")
                                           : QStringLiteral("failed");
    r.detail = key.isEmpty() ? detail : KeyErrorText(key, detail);
    return r;
}

// Session errors always count as ExitDevice.
TDeviceResult& Failed(TDeviceResult& r, const TDeviceSession& session) {
    return Failed(r, session.ErrorKey(), session.Detail());
}

// Keeps the status's own exit, so the partly-written and verify-failed outcomes come through this
// overload.
TDeviceResult& Failed(TDeviceResult& r, const TWriteStatus& status) {
    return Failed(r, status.errorKey, status.detail, status.exit);
}

// Nothing was sent to the device. The exit is ExitDevice, but the outcome "refused" sets it apart
// from failures in the log.
TDeviceResult& Refused(TDeviceResult& r, const QString& why) {
    r.exit = ExitDevice;
    r.outcome = QStringLiteral("refused");
    r.detail = why;
    return r;
}

// The template as a file whose settings record is the device's row applied.
OpenConfigResult WithRow(const OpenConfigResult& templ, const TSheetRow& row) {
    // The copy keeps everything else of the template; only the settings frame is replaced by the
    // row's record.
    OpenConfigResult file = templ;
    file.settingsFrame = row.settings.Record();
    return file;
}

TWritePlace Place(const TDeviceResult& r) {
    return {r.port, r.port + QStringLiteral(": "), r.backup, RestoreHint(r.port, r.backup)};
}

// The two frames, with the signals held from the backup's line to the end of
// the second frame; `result` says how many the device took. `r` fails when
// not both (partly written after the first).
void WriteFrames(const TProvisionPlan& plan, int slot, TDeviceSession& session,
                 const TDeviceFrame& image, TWriteResult& result, TDeviceResult& r) {
    const TWritePlace place = Place(r);
    // The hold lives until this function returns, so signals stay held through SendFrames for this
    // slot.
    const TWriteHold hold(slot, StopNote(place, plan.partlyText));
    // When not watching, a signal that came before the frames stops this device with nothing sent.
    // When watching, the device carries on.
    if (!plan.watching && TWriteHold::Stopping()) {
        Failed(r, {}, QStringLiteral("Stopped by a signal before anything was sent."));
        return;
    }
    TWriteStatus status;
    // SendFrames sets result.acceptedFrames. On failure the status carries its own exit, for
    // example partly written after one frame.
    if (!SendFrames(place, session, image, plan.codes.device, result, status))
        Failed(r, status);
}

// The settings read back and compared with the image the device took whole;
// a difference (or no read back) fails the device, naming the settings and
// the way back.
void Verify(const TProvisionPlan& plan, TDeviceSession& session, const TDeviceReadout& device,
            const TDeviceFrame& written, TWriteResult& result, TDeviceResult& r) {
    TWriteStatus status;
    // `verified` is "yes" only when the read back passed; every other verify result gives "no".
    const bool same = CheckWritten(Place(r), session, MakeConfigView(device, plan.codes.device),
                                   written, plan.codes.device, result, status);
    r.verified = result.verify.result == TVerifyResult::Passed ? QStringLiteral("yes")
                                                               : QStringLiteral("no");
    if (!same)
        Failed(r, status);
}

// Every write that got as far as its backup leaves a record in the per-user
// journal; a journal that cannot be written is said, the result stands.
void Journal(const TDeviceReadout& device, const std::vector<TSettingChange>& changes,
             const TWriteResult& result, const TDeviceResult& r) {
    // The error text is empty on success. Otherwise newlines become spaces so the record stays on
    // one line. The last argument prefixes the message shown when the journal cannot be written.
    JournalWrite(NewJournalRecord(device.info, QLatin1String(journal_source::Provisioning)),
                 Place(r), changes, result,
                 r.exit == ExitOk ? QString() : QString(r.detail).replace(u'\n', u' '),
                 r.port + QStringLiteral(": the journal of writes could not be written: "));
}

void SayChanges(const QString& port, const QString& head,
                const std::vector<TSettingChange>& changes) {
    for (const QString& line : ChangeReport(head, changes, nullptr, QStringLiteral("  ")))
        Say(port, line);
}

// From the device's row to the verified write; the device is claimed.
void WriteRow(const TProvisionPlan& plan, const TSheetRow& row, int slot, TDeviceSession& session,
              TDeviceReadout& device, TDeviceResult& r) {
    TFileWritePlan write;
    // The function returns void, so the failure is cast away after `r` has been filled.
    if (!session.PrepareFileWriteFor(WithRow(plan.templ, row), plan.codes, QDate::currentDate(),
                                     write, device))
        return (void)Failed(r, session);
    // Changes are listed against the device's current settings before anything is sent. The dry
    // run's count, the printed list and the journal all use this one list.
    const auto changes = ListSettingChanges(MakeConfigView(device, plan.codes.device), write.image);
    r.changed = static_cast<int>(changes.size());
    // A dry run ends before the backup: nothing is sent and no journal is written. The exit stays
    // ExitOk, so PrintResult prints "(nothing was sent)". Only %1 takes the row number; %2 and %3
    // stay in the head passed to ChangeReport.
    if (plan.dryRun) {
        r.outcome = QStringLiteral("dry run");
        r.detail = QStringLiteral("nothing was sent");
        return SayChanges(
            r.port,
            QStringLiteral("Dry run (row %1): a write would change %2 field(s)%3").arg(row.row),
            changes);
    }
    TWriteStatus kept;
    // The backup is kept before any frame. An empty path fails the device with nothing sent and no
    // journal.
    r.backup = KeepBackup(plan.backups, device, plan.codes.device, kept);
    if (r.backup.isEmpty())
        return (void)Failed(r, kept);
    TWriteResult result;
    WriteFrames(plan, slot, session, write.image, result, r);
    // The changes are printed and read back only when both frames were taken. With none or one,
    // WriteFrames has already failed `r`.
    if (result.acceptedFrames == 2) {
        SayChanges(r.port, QStringLiteral("Written (row %1), %2 field(s) changed%3").arg(row.row),
                   changes);
        Verify(plan, session, device, write.image, result, r);
    }
    // Every write that got past its backup is journaled, whatever its outcome.
    Journal(device, changes, result, r);
    if (r.exit == ExitOk)
        r.outcome = QStringLiteral("provisioned");
}

} // namespace

// A serial not seen before gets a false entry in done_ through operator[]. For example, port A
// takes 17 and gets Taken; port B then gets Busy, with `other` set to A's port. After Release(17,
// true), any later Take gives Done; after Release(17, false), it gives Taken again.
TServedSerials::Claim TServedSerials::Take(uint32_t serial, const QString& port, QString& other) {
    QMutexLocker locker(&mutex_);
    if (done_[serial])
        return Claim::Done;
    if (const auto it = busy_.find(serial); it != busy_.end()) {
        other = it->second;
        return Claim::Busy;
    }
    busy_[serial] = port;
    return Claim::Taken;
}

void TServedSerials::Release(uint32_t serial, bool done) {
    QMutexLocker locker(&mutex_);
    // A false `done` lets a later Take claim the serial once more.
    busy_.erase(serial);
    done_[serial] = done;
}

TDeviceResult ProvisionDevice(const TProvisionPlan& plan, TServedSerials& served,
                              const QString& port, int slot, TDeviceSession& session) {
    TDeviceResult r;
    r.port = port;
    TDeviceReadout device;
    // Without a connection or identity the serial stays empty, so the result line says "no device
    // read".
    if (!session.Connect() || !session.ReadIdentity(device))
        return Failed(r, session);
    r.model = device.info.model;
    // Without a serial the sheet has no row to look up and the run has nothing to claim.
    if (!device.info.hasSerial)
        return Refused(r, QStringLiteral("The device gives no serial number; nothing was "
                                         "written."));
    r.serial = device.info.serial;
    const TSheetRow* row = plan.sheet.Find(device.info.serial);
    if (!row)
        return Refused(r, QStringLiteral("%1 has no row for serial number %2; nothing was "
                                         "written.")
                              .arg(plan.sheetPath)
                              .arg(device.info.serial));
    QString other;
    // The device is claimed only once its row is known. "already done" keeps the exit at ExitOk.
    switch (served.Take(device.info.serial, port, other)) {
    case TServedSerials::Claim::Done:
        r.outcome = QStringLiteral("already done");
        r.detail = QStringLiteral("provisioned earlier in this run; nothing was written");
        return r;
    case TServedSerials::Claim::Busy:
        return Refused(r, QStringLiteral("The device answers on %1 as well, where it is being "
                                         "provisioned; nothing was written here.")
                              .arg(other));
    case TServedSerials::Claim::Taken:
        break;
    }
    WriteRow(plan, *row, slot, session, device, r);
    // WriteRow always returns, so the claim is always released. Only "provisioned" marks the
    // device done; a dry run or a failure leaves it open to another try.
    served.Release(device.info.serial, r.outcome == QLatin1String("provisioned"));
    return r;
}

bool TResultsLog::Open(const QString& path, QString& error) {
    file_.setFileName(path);
    // This is checked before opening, because opening for append creates the file.
    const bool fresh = !file_.exists() || QFileInfo(path).size() == 0;
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append)) {
        error = QStringLiteral("%1: %2").arg(path, file_.errorString());
        return false;
    }
    const QByteArray header = CsvRecord({"time_utc", "port", "serial", "model", "outcome",
                                         "verified", "changed_fields", "backup", "detail"});
    // Only a new or empty file gets the header, so appending to an existing log never repeats it.
    if (fresh && (file_.write(header) != header.size() || !file_.flush())) {
        error = QStringLiteral("%1: %2").arg(path, file_.errorString());
        return false;
    }
    return true;
}

bool TResultsLog::Append(const TDeviceResult& r) {
    // The line is built outside the lock. Newlines in the detail become spaces, and the serial
    // field is empty when no device was read.
    const QByteArray line = CsvRecord({QDateTime::currentDateTimeUtc().toString(Qt::ISODate),
                                       r.port, r.serial ? QString::number(*r.serial) : QString(),
                                       r.model, r.outcome, r.verified, QString::number(r.changed),
                                       r.backup, QString(r.detail).replace(u'\n', u' ')});
    QMutexLocker locker(&mutex_);
    // One write per line: a line is never split among others.
    return file_.write(line) == line.size() && file_.flush();
}

bool PrintResult(const TDeviceResult& r, TResultsLog* log) {
    const QString who = r.serial ? QStringLiteral("serial number %1").arg(*r.serial)
                                 : QStringLiteral("no device read");
    const QString line = QStringLiteral("%1: %2: %3").arg(r.port, who, r.outcome);
    // Successes go to standard output, ending "and verified." or with the detail in parentheses,
    // as for dry runs and devices already done. Failures go to standard error with their detail.
    if (r.exit == ExitOk)
        PrintOut(line + (r.verified == QLatin1String("yes")
                             ? QStringLiteral(" and verified.")
                             : QStringLiteral(" (%1).").arg(r.detail)));
    else
        PrintErr(line + QStringLiteral(": ") + r.detail);
    // With no log there is nothing to write, and the result counts as written.
    return !log || log->Append(r);
}

int PrintSummary(const std::vector<TDeviceResult>& results, bool logFailed) {
    int exit = ExitOk;
    QStringList failed;
    for (const TDeviceResult& r : results) {
        // The run's status is the largest of the device statuses, so one failed device decides it.
        exit = std::max(exit, r.exit);
        if (r.exit != ExitOk)
            failed << r.port;
    }
    if (failed.isEmpty())
        PrintOut(QStringLiteral("All %1 device(s) done.").arg(results.size()));
    else
        PrintErr(QStringLiteral("%1 of %2 device(s) failed: %3")
                     .arg(failed.size())
                     .arg(results.size())
                     .arg(failed.join(QStringLiteral(", "))));
    if (logFailed) {
        PrintErr(QStringLiteral("The results log could not be written whole."));
        // A results log that was not written whole raises the status to at least ExitFile, even
        // when every device succeeded.
        exit = std::max<int>(exit, ExitFile);
    }
    return exit;
}

} // namespace r52::cli

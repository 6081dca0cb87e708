#pragma once

// The journal of writes: one record per settings write to a device (from the
// window, r52cli or provisioning), kept as JSON lines in the per-user data
// folder beside the backups, so what every device was given, and whether it
// took it, can be shown later.

#include "settings/change_list.h"
#include "settings/device_info.h"
#include "settings/verified_write.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace r52 {

namespace journal_source {
inline constexpr const char* Window = "window";
inline constexpr const char* Cli = "CLI";
inline constexpr const char* Provisioning = "provisioning";
} // namespace journal_source

namespace journal_outcome {
inline constexpr const char* Written = "written";            // taken and, unless skipped, verified
inline constexpr const char* VerifyFailed = "verify failed"; // taken, but it holds something else
inline constexpr const char* PartlyWritten = "partly written"; // first frame only
inline constexpr const char* Failed = "failed";                // nothing was taken
} // namespace journal_outcome

// One changed setting: its name, its words and its values as displayed.
// Access codes keep their values empty: the journal never holds a code.
struct TJournalChange {
    QString name;  // e.g. "settings.network1.accountId"
    QString words; // in the language of the write, e.g. "Network 1 Account ID"
    QString before;
    QString after;
    friend bool operator==(const TJournalChange&, const TJournalChange&) = default;
};

struct TJournalRecord {
    QDateTime time; // UTC
    QString serial; // decimal, or "unknown"
    QString model;
    QString source; // a journal_source word
    QString port;   // the serial port, when known
    std::vector<TJournalChange> changes;
    QString backup; // the backup of the settings before the write; empty when none
    QString verify; // VerifyResultName, or empty when no frame was taken
    std::vector<TJournalChange> differences; // of a failed check: written -> read back
    QString outcome;                         // a journal_outcome word
    QString error;                           // the message key (and detail) of a failure
    friend bool operator==(const TJournalRecord&, const TJournalRecord&) = default;
};

// The changes as the journal keeps them (codes named, never shown).
[[nodiscard]] std::vector<TJournalChange>
JournalChanges(const std::vector<TSettingChange>& changes);

// A record of a write to the device `info` describes, taken now, with
// `source`; the caller fills in what the write gave.
[[nodiscard]] TJournalRecord NewJournalRecord(const TDeviceInfo& info, const QString& source);

// The outcome and verify fields of a write: `acceptedFrames` of 2 taken,
// then `verify` (ignored unless both were taken).
void SetJournalOutcome(TJournalRecord& record, int acceptedFrames, const TVerifyReport& verify,
                       const QString& error);

// A failure as the record keeps it: the message key and the first line of
// its detail; the key alone for a failed check, whose differences the record
// lists apart.
[[nodiscard]] QString JournalErrorText(const QString& key, const QString& detail);

// The outcome in a few words: "written, verify passed", "written, verify
// skipped", "verify failed", "verify failed (not read back)", "partly
// written", "failed".
[[nodiscard]] QString JournalOutcomeText(const TJournalRecord& record);

// The record as the file keeps it.
[[nodiscard]] QJsonObject JournalRecordToJson(const TJournalRecord& record);
// One line of the file: compact JSON and a newline.
[[nodiscard]] QByteArray JournalLine(const TJournalRecord& record);
// A line as JournalLine makes it (without its newline); none with `error`
// set when it is no record (cut short, not JSON, fields of the wrong kind).
[[nodiscard]] std::optional<TJournalRecord> ParseJournalLine(QByteArrayView line, QString& error);

// A line that is no record: reported, skipped, never fatal.
struct TDamagedJournalLine {
    int line = 0; // from 1
    QString reason;
};

struct TJournalContents {
    std::vector<TJournalRecord> records; // in the order written
    std::vector<TDamagedJournalLine> damaged;
    QString error; // the file exists but cannot be read; empty otherwise
};

class TWriteJournal {
public:
    // <per-user data folder>/R52config/journal.jsonl, beside the backups.
    [[nodiscard]] static QString DefaultPath();

    explicit TWriteJournal(QString path = DefaultPath());

    [[nodiscard]] const QString& Path() const { return path_; }

    // Appends `record` as one line with a single write to the file opened for
    // appending, so records of several writers (threads or programs) never
    // interleave. The folder and file are made private to the user. False
    // with `error` when the file cannot be opened or the line not written
    // whole. Any thread.
    [[nodiscard]] bool Append(const TJournalRecord& record, QString& error) const;

    // Every record (of the device with serial number `serial`, when given);
    // damaged lines are listed apart. A journal that does not exist yet is
    // empty.
    [[nodiscard]] TJournalContents Read(const QString& serial = {}) const;

private:
    QString path_;
};

// TWriteJournal().Append: the per-user journal.
[[nodiscard]] bool AppendJournal(const TJournalRecord& record, QString& error);

// Appends `line` with one write() to `path` opened with O_APPEND (made 0600
// when new); a file whose last byte is no newline (a line cut short earlier)
// gets one first, so the damage stays on its own line. Platform file.
[[nodiscard]] bool AppendLineAtomically(const QString& path, const QByteArray& line,
                                        QString& error);

} // namespace r52

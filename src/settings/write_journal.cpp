/*
 * Turns settings writes into JSON-line records and reads them back. A record starts with
 * NewJournalRecord, gets its changes from JournalChanges and its outcome from SetJournalOutcome,
 * then JournalRecordToJson and JournalLine serialize it. Append makes the folder and hands the
 * line to AppendLineAtomically. Read walks the file line by line, checks every field's kind
 * through ParseJournalLine and Fields, and sets aside bad lines as damaged instead of failing.
 * Compact JSON escapes newlines inside strings, so each record stays on one line.
 */
#include "settings/write_journal.h"

#include "i18n/g_language.h"
#include "settings/backup_store.h"
#include "settings/change_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace r52 {

namespace {

// A journal line longer than this is no record of ours: a write lists at most
// a few hundred settings.
constexpr qsizetype MaxLineBytes = 4 * 1024 * 1024;

// An empty list gives an empty array, which Changes reads back as an empty list, so the record
// round-trips.
QJsonArray ChangesToJson(const std::vector<TJournalChange>& changes) {
    QJsonArray array;
    for (const TJournalChange& c : changes)
        array.append(QJsonObject{
            {"name", c.name}, {"words", c.words}, {"before", c.before}, {"after", c.after}});
    return array;
}

// A text field; absent counts as empty, any other kind as damage.
bool Text(const QJsonObject& o, const char* key, QString& out, QString& error) {
    // A missing key is undefined and toString() gives an empty text. A JSON null, number or object
    // is rejected.
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isString()) {
        out = v.toString();
        return true;
    }
    error = QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key));
    return false;
}

// An absent key leaves `out` as it was, which is empty for a fresh record. The first bad entry
// fails the whole record, so the caller discards any entries already pushed.
bool Changes(const QJsonObject& o, const char* key, std::vector<TJournalChange>& out,
             QString& error) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined())
        return true;
    if (!v.isArray()) {
        error = QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key));
        return false;
    }
    for (const QJsonValue& item : v.toArray()) {
        const QJsonObject c = item.toObject();
        TJournalChange change;
        // Short-circuit: a non-object entry fails before its fields are checked. Its empty
        // toObject() is never used.
        if (!item.isObject() || !Text(c, "name", change.name, error) ||
            !Text(c, "words", change.words, error) || !Text(c, "before", change.before, error) ||
            !Text(c, "after", change.after, error)) {
            error = QStringLiteral("\"%1\" holds an entry that is no setting").arg(key);
            return false;
        }
        out.push_back(std::move(change));
    }
    return true;
}

// Every text field is checked for its kind first; only then is the time parsed and the required
// fields tested.
bool Fields(const QJsonObject& o, TJournalRecord& r, QString& error) {
    QString time;
    if (!Text(o, "time", time, error) || !Text(o, "serial", r.serial, error) ||
        !Text(o, "model", r.model, error) || !Text(o, "source", r.source, error) ||
        !Text(o, "port", r.port, error) || !Text(o, "backup", r.backup, error) ||
        !Text(o, "verify", r.verify, error) || !Text(o, "outcome", r.outcome, error) ||
        !Text(o, "error", r.error, error) || !Changes(o, "changes", r.changes, error) ||
        !Changes(o, "differences", r.differences, error))
        return false;
    // The parse accepts any offset, and the time is then moved to UTC. A record read back then
    // compares equal (operator==) to the one JournalRecordToJson wrote.
    r.time = QDateTime::fromString(time, Qt::ISODateWithMs);
    if (!r.time.isValid()) {
        error = QStringLiteral("no valid time");
        return false;
    }
    r.time = r.time.toUTC();
    // Only serial and outcome are required. Every other text may be empty.
    if (r.serial.isEmpty() || r.outcome.isEmpty()) {
        error = QStringLiteral("no serial number or outcome");
        return false;
    }
    return true;
}

// The next line of `file`, or nothing with `tooLong` set when it holds more
// than MaxLineBytes: its rest is skipped, so the lines after keep their numbers.
QByteArray NextLine(QFile& file, bool& tooLong) {
    // A chunk that neither ends in a newline nor reaches the end of the file is part of an
    // over-long line. The loop reads and drops chunks until that line's newline. The line is
    // reported once and yields nothing, so the following line still gets the next number. A last
    // line with no newline that fits in one chunk is kept.
    QByteArray line = file.readLine(MaxLineBytes);
    tooLong = false;
    while (!line.endsWith('\n') && !file.atEnd()) {
        tooLong = true;
        line = file.readLine(MaxLineBytes);
    }
    return tooLong ? QByteArray() : line;
}

} // namespace

// Secret settings keep their name and words but get empty values. The words and values are in the
// language active when the record is made.
std::vector<TJournalChange> JournalChanges(const std::vector<TSettingChange>& changes) {
    std::vector<TJournalChange> out;
    out.reserve(changes.size());
    // Values as the window shows them (radix, names), in its language.
    TGLanguage& lang = TGLanguage::Instance();
    for (const TSettingChange& c : changes)
        out.push_back({c.name, ChangeWords(c, true), c.secret ? QString() : ShownBefore(c, lang),
                       c.secret ? QString() : ShownAfter(c, lang)});
    return out;
}

// The serial is the name the backup store gives the device. Port, changes, backup, verify and
// outcome stay empty for the caller to fill.
TJournalRecord NewJournalRecord(const TDeviceInfo& info, const QString& source) {
    TJournalRecord r;
    r.time = QDateTime::currentDateTimeUtc();
    r.serial = TBackupStore::DeviceName(info);
    r.model = info.model;
    r.source = source;
    return r;
}

// Error and differences are reset first, so a second call leaves no stale fields.
void SetJournalOutcome(TJournalRecord& record, int acceptedFrames, const TVerifyReport& verify,
                       const QString& error) {
    record.error = error;
    record.differences.clear();
    // With 1 accepted frame the outcome is "partly written"; with 0 (or fewer) it is "failed". No
    // check ran, so verify is emptied.
    if (acceptedFrames < 2) {
        record.verify.clear();
        record.outcome = QLatin1String(acceptedFrames == 1 ? journal_outcome::PartlyWritten
                                                           : journal_outcome::Failed);
        return;
    }
    record.verify = VerifyResultName(verify.result);
    record.differences = JournalChanges(verify.differences);
    // Differs and Unread both give "verify failed"; Skipped and Passed give "written".
    const bool bad =
        verify.result == TVerifyResult::Differs || verify.result == TVerifyResult::Unread;
    record.outcome = QLatin1String(bad ? journal_outcome::VerifyFailed : journal_outcome::Written);
}

// Example: key "ErrorX" with detail "a\nb" gives "ErrorX: a". An empty key with the same detail
// gives "a". An empty detail, or the verify-failed key, gives the key alone, because the
// differences are kept in their own field.
QString JournalErrorText(const QString& key, const QString& detail) {
    const QString first = detail.section(u'\n', 0, 0);
    if (key == QLatin1String(verify_key::VerifyFailed) || first.isEmpty())
        return key;
    return key.isEmpty() ? first : QStringLiteral("%1: %2").arg(key, first);
}

// A "written" record with no verify word (as parsed from a line without one) stays plain
// "written".
QString JournalOutcomeText(const TJournalRecord& r) {
    if (r.outcome == QLatin1String(journal_outcome::Written) && !r.verify.isEmpty())
        return QStringLiteral("%1, verify %2").arg(r.outcome, r.verify);
    if (r.outcome == QLatin1String(journal_outcome::VerifyFailed) &&
        r.verify == VerifyResultName(TVerifyResult::Unread))
        return r.outcome + QStringLiteral(" (not read back)");
    return r.outcome;
}

// The keys match those Fields reads, and the time is written in UTC with milliseconds, so
// ParseJournalLine restores the same record.
QJsonObject JournalRecordToJson(const TJournalRecord& r) {
    return QJsonObject{{"time", r.time.toUTC().toString(Qt::ISODateWithMs)},
                       {"serial", r.serial},
                       {"model", r.model},
                       {"source", r.source},
                       {"port", r.port},
                       {"changes", ChangesToJson(r.changes)},
                       {"backup", r.backup},
                       {"verify", r.verify},
                       {"differences", ChangesToJson(r.differences)},
                       {"outcome", r.outcome},
                       {"error", r.error}};
}

QByteArray JournalLine(const TJournalRecord& record) {
    return QJsonDocument(JournalRecordToJson(record)).toJson(QJsonDocument::Compact) + '\n';
}

// The parser's 0-based offset is shown from 1: an error at offset 0 reads "byte 1". Valid JSON
// that is not an object, such as an array or a number, is "not a record".
std::optional<TJournalRecord> ParseJournalLine(QByteArrayView line, QString& error) {
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(line.toByteArray(), &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        error = parse.error != QJsonParseError::NoError ? QStringLiteral("not JSON (%1 at byte %2)")
                                                              .arg(parse.errorString())
                                                              .arg(parse.offset + 1)
                                                        : QStringLiteral("not a record");
        return std::nullopt;
    }
    TJournalRecord r;
    if (!Fields(doc.object(), r, error))
        return std::nullopt;
    return r;
}

QString TWriteJournal::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/R52config/journal.jsonl");
}

TWriteJournal::TWriteJournal(QString path) : path_(std::move(path)) {}

// mkpath also succeeds when the folder already exists. It must run before the open, since O_CREAT
// makes only the file.
bool TWriteJournal::Append(const TJournalRecord& record, QString& error) const {
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("The folder %1 cannot be made.").arg(folder);
        return false;
    }
    return AppendLineAtomically(path_, JournalLine(record), error);
}

// A missing file gives empty contents with no error. `number` counts every line, blank and
// too-long ones included, so damaged line numbers match the file.
TJournalContents TWriteJournal::Read(const QString& serial) const {
    TJournalContents contents;
    QFile file(path_);
    if (!file.exists())
        return contents;
    if (!file.open(QIODevice::ReadOnly)) {
        contents.error = QStringLiteral("%1 cannot be read: %2").arg(path_, file.errorString());
        return contents;
    }
    int number = 0;
    while (!file.atEnd()) {
        bool tooLong = false;
        // trimmed() drops the newline and surrounding blanks. A too-long line arrives empty, so it
        // is reported and then skipped by the empty test.
        const QByteArray line = NextLine(file, tooLong).trimmed();
        ++number;
        if (tooLong)
            contents.damaged.push_back(
                {number, QStringLiteral("longer than %1 bytes; no record is").arg(MaxLineBytes)});
        if (line.isEmpty())
            continue;
        QString error;
        auto record = ParseJournalLine(line, error);
        if (!record)
            contents.damaged.push_back({number, error});
        else if (serial.isEmpty() || record->serial == serial)
            contents.records.push_back(std::move(*record));
    }
    return contents;
}

// Uses DefaultPath on every call.
bool AppendJournal(const TJournalRecord& record, QString& error) {
    return TWriteJournal().Append(record, error);
}

} // namespace r52

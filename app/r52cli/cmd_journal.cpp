// journal: the per-user journal of settings writes, all or one device's.
#include "cli_common.h"
#include "cli_device.h"
#include "settings/write_journal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace r52::cli {

namespace {

QString ChangeText(const TJournalChange& c) {
    // A change whose before and after are both empty is taken as a withheld code, so only its
    // words are printed.
    const bool secret = c.before.isEmpty() && c.after.isEmpty();
    return secret ? QStringLiteral("%1: changed (codes are not shown)").arg(c.words)
                  : QStringLiteral("%1: %2 -> %3").arg(c.words, c.before, c.after);
}

// "2026-12-13 08:10:04 UTC  serial 1234567  R52C  CLI /dev/ttyACM0  written, verify passed"
// and below it the backup, the changes and what failed.
QStringList RecordLines(const TJournalRecord& r) {
    // The port gets its leading space only when there is one, so a record without a port has no
    // doubled gap. The text UTC is written literally: r.time is formatted as it is, not converted.
    QStringList lines{QStringLiteral("%1 UTC  serial %2  %3  %4%5  %6")
                          .arg(r.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), r.serial,
                               r.model, r.source, r.port.isEmpty() ? QString() : u' ' + r.port,
                               JournalOutcomeText(r))};
    if (!r.backup.isEmpty())
        lines << QStringLiteral("  backup: ") + r.backup;
    if (!r.error.isEmpty())
        lines << QStringLiteral("  error: ") + r.error;
    // With no changes this reads "changed 0 setting(s)" with no colon; with two changes it reads
    // "changed 2 setting(s):" followed by two lines indented four spaces.
    lines << QStringLiteral("  changed %1 setting(s)%2")
                 .arg(r.changes.size())
                 .arg(r.changes.empty() ? QString() : QStringLiteral(":"));
    for (const TJournalChange& c : r.changes)
        lines << QStringLiteral("    ") + ChangeText(c);
    // For these entries, before holds the value written and after holds the value read back.
    for (const TJournalChange& c : r.differences)
        lines << QStringLiteral("  read back differs: %1: written %2, read back %3")
                     .arg(c.words, c.before, c.after);
    return lines;
}

// Damaged lines go into the JSON as well, so a script sees them without reading the error output.
void PrintJson(const TJournalContents& contents) {
    QJsonArray records;
    for (const TJournalRecord& r : contents.records)
        records.append(JournalRecordToJson(r));
    QJsonArray damaged;
    for (const TDamagedJournalLine& d : contents.damaged)
        damaged.append(QJsonObject{{"line", d.line}, {"reason", d.reason}});
    PrintOut(QString::fromUtf8(
        QJsonDocument(QJsonObject{{"records", records}, {"damaged", damaged}}).toJson()));
}

} // namespace

int RunJournal(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Lists the journal of settings writes (window, r52cli and provisioning), "
                       "in the order written (oldest first unless the clock was set back), "
                       "from %1. A damaged line is reported and skipped.")
            .arg(TWriteJournal::DefaultPath()));
    parser.addOption({QStringLiteral("serial"),
                      QStringLiteral("Only the writes to the device with serial number <N>."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("json"), QStringLiteral("Print JSON.")});
    int exitCode = ExitOk;
    if (!ParseCommandLine(parser, args, QStringLiteral("journal"), exitCode))
        return exitCode;
    if (!ExpectPositional(parser, 0))
        return ExitUsage;
    const QString serial = parser.value(QStringLiteral("serial"));
    static const QRegularExpression serialPattern(QStringLiteral("^(\\d{1,10}|unknown)$"));
    if (parser.isSet(QStringLiteral("serial")) && !serialPattern.match(serial).hasMatch()) {
        PrintErr(QStringLiteral("--serial needs a serial number (digits) or \"unknown\"."));
        return ExitUsage;
    }
    const TWriteJournal journal;
    // The journal names a device by its number without leading zeros.
    const bool number = !serial.isEmpty() && serial != QLatin1String("unknown");
    const TJournalContents contents =
        journal.Read(number ? QString::number(serial.toULongLong()) : serial);
    // Only an error reading the journal fails the run; damaged lines are reported and skipped.
    if (!contents.error.isEmpty()) {
        PrintErr(contents.error);
        return ExitFile;
    }
    // These are reported in both output forms, before the choice between JSON and text is made.
    for (const TDamagedJournalLine& d : contents.damaged)
        PrintErr(QStringLiteral("%1: line %2 is damaged and was skipped: %3")
                     .arg(journal.Path())
                     .arg(d.line)
                     .arg(d.reason));
    if (parser.isSet(QStringLiteral("json"))) {
        PrintJson(contents);
        return ExitOk;
    }
    // The "No writes" line appears only in text output; JSON gives an empty records array instead.
    if (contents.records.empty())
        PrintOut(QStringLiteral("No writes in %1.").arg(journal.Path()));
    for (const TJournalRecord& r : contents.records)
        for (const QString& line : RecordLines(r))
            PrintOut(line);
    return ExitOk;
}

} // namespace r52::cli

// info / read / write: the device's information and settings, on one port or
// on several side by side.
#include "cli_common.h"
#include "cli_device.h"
#include "cli_language.h"
#include "cli_signals.h"
#include "cli_write.h"
#include "settings/backup_store.h"
#include "settings/change_list.h"
#include "settings/device_workflow.h"
#include "settings/field_table.h"
#include "settings/port_jobs.h"
#include "settings/verified_write.h"
#include "settings/write_journal.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <vector>

namespace r52::cli {

namespace {

// What one port's run produced, printed on the main thread once every port is
// done (write prints its progress lines as they happen instead): its status
// (a failure with its key and detail) and its lines.
struct PortReport : TWriteStatus {
    QStringList out;
};

void Fail(PortReport& report, const TDeviceSession& session) {
    report.exit = ExitDevice;
    report.errorKey = session.ErrorKey();
    report.detail = session.Detail();
}

// The key's text and the detail; the detail alone when there is no key.
QString ErrorText(const PortReport& report) {
    return report.errorKey.isEmpty() ? report.detail : KeyErrorText(report.errorKey, report.detail);
}

// Each port's lines in the order the ports were given; with several ports
// every line starts with its port and a last line counts the failures.
// Returns 0 when every port succeeded, else the highest status of a port.
int PrintReports(const QStringList& ports, const std::vector<PortReport>& reports) {
    const bool several = ports.size() > 1;
    int exit = ExitOk;
    QStringList failed;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const PortReport& r = reports[i];
        const QString prefix = several ? ports.at(static_cast<qsizetype>(i)) + ": " : QString();
        for (const QString& line : r.out)
            PrintOut(prefix + line);
        if (!r.errorKey.isEmpty() || !r.detail.isEmpty())
            for (const QString& line : ErrorText(r).split(u'\n'))
                PrintErr(prefix + line);
        if (r.exit != ExitOk)
            failed << ports.at(static_cast<qsizetype>(i));
        exit = std::max(exit, r.exit);
    }
    if (several && failed.isEmpty())
        PrintOut(QStringLiteral("All %1 devices succeeded.").arg(ports.size()));
    else if (several)
        PrintErr(QStringLiteral("%1 of %2 devices failed: %3")
                     .arg(failed.size())
                     .arg(ports.size())
                     .arg(failed.join(QStringLiteral(", "))));
    return exit;
}

// The information fields only: the settings were not read.
std::vector<TNamedField> IdentityFields(const TDeviceReadout& device) {
    std::vector<TNamedField> fields = ListFields(MakeConfigView(device, {}));
    std::erase_if(fields, [](const TNamedField& f) {
        return !f.name.startsWith(QLatin1String("device.")) && f.name != "profileText";
    });
    return fields;
}

// --out with "{serial}" and "{port}" replaced.
QString OutPath(const QString& pattern, const TDeviceReadout& device, const QString& port) {
    QString path = pattern;
    path.replace(QStringLiteral("{serial}"), TBackupStore::DeviceName(device.info));
    path.replace(QStringLiteral("{port}"), QFileInfo(port).fileName());
    return path;
}

// Saves what was read; the ports whose file names clash save nothing.
void SaveReadouts(const QString& pattern, const QStringList& ports, const QByteArray& code,
                  const std::vector<TDeviceReadout>& devices, std::vector<PortReport>& reports) {
    QStringList paths;
    for (std::size_t i = 0; i < devices.size(); ++i)
        paths << (reports[i].exit == ExitOk
                      ? OutPath(pattern, devices[i], ports.at(static_cast<qsizetype>(i)))
                      : QString());
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const QString& out = paths.at(static_cast<qsizetype>(i));
        if (out.isEmpty())
            continue;
        PortReport& r = reports[i];
        if (paths.count(out) > 1) {
            r.exit = ExitUsage;
            r.errorKey = QString::fromLatin1(config_file_key::ErrorSaveSettings);
            r.detail = QStringLiteral("%1: another device gives the same file name; put {port} "
                                      "in --out.")
                           .arg(out);
            continue;
        }
        // A save collects the settings, which stamps them with today's date.
        const TDeviceReadout& device = devices[i];
        TSettingsImage settings(device.settingsRecord);
        settings.SetDateStamp(QDate::currentDate());
        QString reason;
        const QString key = SaveConfigFile(
            out, {device.infoFrame, device.profileText, settings.Record(), code}, &reason);
        if (!key.isEmpty()) {
            r.exit = ExitFile;
            r.errorKey = key;
            r.detail = QStringLiteral("%1: %2").arg(out, reason);
            continue;
        }
        r.out << QStringLiteral("Saved the settings of %1 %2 (serial number %3) to %4.")
                     .arg(device.info.model, device.info.firmwareVersion)
                     .arg(device.info.serial)
                     .arg(out);
    }
}

struct WriteJob {
    const OpenConfigResult& file;
    TFileWriteCodes codes;
    bool dryRun = false;
    bool verify = true; // read the settings back after the write
    TBackupStore backups;
    QStringList ports;  // as given: line prefixes and the restore hint
    QString partlyText; // "ErrorPartlyWritten", translated on the main thread
    TSameDeviceCheck& devices;
    TGLanguage* lang; // the change lists' language; null: by name
};

QString Prefix(const WriteJob& job, int index) {
    return job.ports.size() > 1 ? job.ports.at(index) + QStringLiteral(": ") : QString();
}

// Printed at once, not with the report: the user learns where the backup is
// even when the program is stopped before it ends.
void Say(const WriteJob& job, int index, const QString& line) {
    PrintOut(Prefix(job, index) + line);
}

TWritePlace Place(const WriteJob& job, int index, const QString& backup) {
    return {job.ports.at(index), Prefix(job, index), backup,
            RestoreHint(job.ports.at(index), backup)};
}

// The two frames; nothing goes out once a signal is held. A failure after
// the first frame was taken is a partly written device: its own status, and
// how to undo it.
TWriteResult WriteFrames(const WriteJob& job, const TWritePlace& place, TDeviceSession& session,
                         const TDeviceFrame& image, PortReport& r) {
    const bool stopping = TWriteHold::Stopping();
    TWriteResult result;
    if (stopping || !QFileInfo::exists(place.backup)) {
        r.exit = stopping ? ExitDevice : ExitFile;
        r.detail =
            stopping ? QStringLiteral("Stopped by a signal before anything was sent.")
                     : QStringLiteral("The backup %1 is gone; nothing was sent.").arg(place.backup);
        result.detail = r.detail;
        return result;
    }
    SendFrames(place, session, image, job.codes.device, result, r);
    return result;
}

// Both ports reached one device: writing it twice at once would garble both.
void RefuseSameDevice(const WriteJob& job, const std::vector<int>& others,
                      const TDeviceReadout& device, PortReport& r) {
    QStringList names;
    for (const int i : others)
        names << job.ports.at(i);
    r.exit = ExitUsage;
    r.detail = QStringLiteral("The device with serial number %1 answers on %2 as well; nothing was "
                              "written. Give each device once.")
                   .arg(device.info.serial)
                   .arg(names.join(QStringLiteral(", ")));
}

void SayWritten(const WriteJob& job, int index, const TFileWritePlan& plan,
                const std::vector<TSettingChange>& changes, TVerifyResult verify) {
    QStringList lines{QLatin1String(WritingSucceededText)};
    lines << (verify == TVerifyResult::Passed
                  ? QStringLiteral("Verified: the settings read back equal those written.")
              : job.verify ? QStringLiteral("Not verified: stopped by a signal.")
                           : QStringLiteral("Not verified (--no-verify)."));
    lines << (plan.full
                  ? QStringLiteral("Admin code: the file's settings were written as they are.")
                  : QStringLiteral("User code: the device kept its access codes, its rights "
                                   "and every group the rights do not open."));
    lines << ChangeReport(QStringLiteral("Changed %1 field(s)%2"), changes, job.lang);
    for (const QString& line : lines)
        Say(job, index, line);
}

// Keeps the backup, writes, checks (unless --no-verify, or a signal asked to
// stop), tells and journals. Every write that got as far as its backup leaves
// a record; a journal that cannot be written is said, and the write's status
// stands.
void WriteAndJournal(const WriteJob& job, int index, TDeviceSession& session,
                     const TDeviceReadout& device, const TFileWritePlan& plan,
                     const std::vector<TSettingChange>& changes, PortReport& r) {
    TJournalRecord record = NewJournalRecord(device.info, QLatin1String(journal_source::Cli));
    const TWritePlace place =
        Place(job, index, KeepBackup(job.backups, device, job.codes.device, r));
    // Ctrl+C and SIGTERM wait from the backup to the journal record: a device
    // stopped between its frames would be half written, and one written but
    // stopped before its record would be missing from the journal.
    const TWriteHold hold(index, StopNote(place, job.partlyText));
    TWriteResult result;
    if (!place.backup.isEmpty())
        result = WriteFrames(job, place, session, plan.image, r);
    if (result.acceptedFrames == 2) {
        if (job.verify && !TWriteHold::Stopping()) {
            Say(job, index,
                QStringLiteral("Both settings frames were taken; reading them back to compare."));
            CheckWritten(place, session, MakeConfigView(device, job.codes.device), plan.image,
                         job.codes.device, result, r);
        }
        if (result.Succeeded())
            SayWritten(job, index, plan, changes, result.verify.result);
    }
    JournalWrite(std::move(record), place, changes, result, JournalErrorText(r.errorKey, r.detail),
                 Prefix(job, index) +
                     QStringLiteral("The journal of writes could not be written: "));
}

// The write to one device: read and merge, meet the other ports (no device
// twice), list the changes, keep a backup, write, read back. A dry run stops
// after the list; a backup that cannot be written stops before anything is
// sent.
void WriteOne(const WriteJob& job, int index, TDeviceSession& session, PortReport& r) {
    TFileWritePlan plan;
    TDeviceReadout device;
    const bool ready =
        session.Connect() &&
        session.PrepareFileWrite(job.file, job.codes, QDate::currentDate(), plan, device);
    const auto twins = job.devices.Report(
        index, ready && device.info.hasSerial ? std::optional(device.info.serial) : std::nullopt);
    if (!ready)
        return Fail(r, session);
    if (!twins.empty())
        return RefuseSameDevice(job, twins, device, r);
    const auto changes = ListSettingChanges(MakeConfigView(device, job.codes.device), plan.image);
    if (job.dryRun) {
        for (const QString& line : ChangeReport(
                 QStringLiteral("Dry run: nothing was sent. A write would change %1 field(s)%2"),
                 changes, job.lang))
            Say(job, index, line);
        return;
    }
    WriteAndJournal(job, index, session, device, plan, changes, r);
}

} // namespace

int RunInfo(const QStringList& args) {
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("json"), QStringLiteral("Print JSON (with several ports: "
                                                             "one object per port).")});
    int exitCode = ExitOk;
    const auto port = ParseDeviceCommand(parser, args, QStringLiteral("info"), 0, exitCode, true);
    if (!port)
        return exitCode;
    const auto n = static_cast<std::size_t>(port->ports.size());
    std::vector<PortReport> reports(n);
    std::vector<TDeviceReadout> devices(n);
    RunOnPorts(port->ports, port->timeoutMs, [&](int i, TDeviceSession& session) {
        const auto at = static_cast<std::size_t>(i);
        if (!session.Connect() || !session.ReadIdentity(devices[at]))
            Fail(reports[at], session);
    });
    const bool json = parser.isSet(QStringLiteral("json"));
    if (json && n == 1 && reports[0].exit == ExitOk) {
        PrintFields(IdentityFields(devices[0]), {.json = true});
        return ExitOk;
    }
    if (json && n > 1) {
        QJsonObject all;
        int exit = ExitOk;
        for (std::size_t i = 0; i < n; ++i) {
            const QString name = port->ports.at(static_cast<qsizetype>(i));
            all.insert(name, reports[i].exit == ExitOk
                                 ? QJsonObject(FieldsToJson(IdentityFields(devices[i])))
                                 : QJsonObject{{"error", ErrorText(reports[i])}});
            exit = std::max(exit, reports[i].exit);
        }
        PrintOut(QString::fromUtf8(QJsonDocument(all).toJson()));
        return exit;
    }
    for (std::size_t i = 0; i < n; ++i)
        if (reports[i].exit == ExitOk)
            reports[i].out = FieldLines(IdentityFields(devices[i]));
    return PrintReports(port->ports, reports);
}

int RunRead(const QStringList& args) {
    QCommandLineParser parser;
    AddOutOption(parser, QStringLiteral("Save to <file> (.cfg). With several ports it must hold "
                                        "{serial} or {port}, replaced per device."));
    int exitCode = ExitOk;
    const auto port = ParseDeviceCommand(parser, args, QStringLiteral("read"), 0, exitCode, true);
    if (!port)
        return exitCode;
    const QString out = RequiredOut(parser, QStringLiteral("read"));
    if (out.isEmpty())
        return ExitUsage;
    if (port->ports.size() > 1 && !out.contains(QLatin1String("{serial}")) &&
        !out.contains(QLatin1String("{port}"))) {
        PrintErr(QStringLiteral("With several ports, --out needs {serial} or {port} in its name "
                                "(e.g. --out site-{serial}.cfg)."));
        return ExitUsage;
    }
    const auto code = ObtainAccessCode();
    if (!code)
        return ExitUsage;
    const auto n = static_cast<std::size_t>(port->ports.size());
    std::vector<PortReport> reports(n);
    std::vector<TDeviceReadout> devices(n);
    RunOnPorts(port->ports, port->timeoutMs, [&](int i, TDeviceSession& session) {
        const auto at = static_cast<std::size_t>(i);
        if (!session.Connect() || !session.ReadAll(*code, devices[at]))
            Fail(reports[at], session);
    });
    SaveReadouts(out, port->ports, *code, devices, reports);
    return PrintReports(port->ports, reports);
}

int RunWrite(const QStringList& args) {
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Configuration file."));
    parser.addOption({QStringLiteral("dry-run"),
                      QStringLiteral("Read the device and print the fields a write would change; "
                                     "send nothing.")});
    parser.addOption({QStringLiteral("ask-file-code"),
                      QStringLiteral("When the device's code does not open the file, ask for the "
                                     "file's own code (also taken from R52_FILE_ACCESS_CODE). A "
                                     "backup of the same device needs none: the device's "
                                     "administrator code opens it.")});
    AddWordOptions(parser);
    parser.addOption({QStringLiteral("no-verify"),
                      QStringLiteral("Do not read the settings back after the write to compare "
                                     "them with those written.")});
    int exitCode = ExitOk;
    const auto port = ParseDeviceCommand(parser, args, QStringLiteral("write"), 1, exitCode, true);
    if (!port)
        return exitCode;
    std::unique_ptr<TGLanguage> lang;
    int wordsExit = ExitOk;
    if (!WordsOf(parser, parser.isSet(NamesOption), lang, wordsExit))
        return wordsExit;
    const auto file = OpenConfig(parser.positionalArguments().first());
    if (!file)
        return ExitFile;
    const auto code = ObtainAccessCode();
    if (!code)
        return ExitUsage;
    // The file's own code only when the device's does not open it.
    QByteArray fileCode;
    if (CheckFileAccessCode(*file, *code) < 0) {
        const auto given = ObtainFileAccessCode(parser.isSet(QStringLiteral("ask-file-code")));
        if (!given)
            return ExitUsage;
        fileCode = *given;
    }
    const auto n = static_cast<int>(port->ports.size());
    TSameDeviceCheck devices(n);
    PrepareWriteHold(n);
    const WriteJob job{*file,
                       {*code, fileCode, false},
                       parser.isSet(QStringLiteral("dry-run")),
                       !parser.isSet(QStringLiteral("no-verify")),
                       TBackupStore(),
                       port->ports,
                       KeyMessage(QString::fromLatin1(workflow_key::PartlyWritten)),
                       devices,
                       lang.get()};
    std::vector<PortReport> reports(static_cast<std::size_t>(n));
    RunOnPorts(port->ports, port->timeoutMs, [&](int i, TDeviceSession& session) {
        WriteOne(job, i, session, reports[static_cast<std::size_t>(i)]);
    });
    const int status = PrintReports(port->ports, reports);
    if (HeldSignal() != 0)
        PrintErr(QStringLiteral("Stopped by signal %1 once the writes in progress were done.")
                     .arg(HeldSignal()));
    return status;
}

} // namespace r52::cli

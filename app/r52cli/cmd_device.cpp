// info / read / write: the device's information and settings, on one port or
// on several side by side.
#include "cli_common.h"
#include "cli_device.h"
#include "settings/backup_store.h"
#include "settings/change_list.h"
#include "settings/device_workflow.h"
#include "settings/field_table.h"
#include "settings/port_jobs.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <vector>

namespace r52::cli {

namespace {

// What one port's run produced. It is printed on the main thread once every
// port is done: the message texts come from the translation engine.
struct PortReport {
    int exit = ExitOk;
    QStringList out;
    QString errorKey; // the failure, with its detail
    QString detail;
};

void Fail(PortReport& report, const TDeviceSession& session) {
    report.exit = ExitDevice;
    report.errorKey = session.ErrorKey();
    report.detail = session.Detail();
}

QString ErrorText(const PortReport& report) {
    return KeyErrorText(report.errorKey, report.detail);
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
        if (!r.errorKey.isEmpty())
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
        const QString key =
            SaveConfigFile(out, {device.infoFrame, device.profileText, settings.Record(), code});
        if (!key.isEmpty()) {
            r.exit = ExitFile;
            r.errorKey = key;
            r.detail = out;
            continue;
        }
        r.out << QStringLiteral("Saved the settings of %1 %2 (serial number %3) to %4.")
                     .arg(device.info.model, device.info.firmwareVersion)
                     .arg(device.info.serial)
                     .arg(out);
    }
}

QStringList ChangeLines(const std::vector<TSettingChange>& changes) {
    QStringList lines;
    for (const TSettingChange& c : changes)
        lines << ChangeLine(c);
    return lines;
}

struct WriteJob {
    const OpenConfigResult& file;
    TFileWriteCodes codes;
    bool dryRun = false;
    TBackupStore backups;
};

// The write to one device: read and merge, list the changes, keep a backup,
// write. A dry run stops after the list; a backup that cannot be written
// stops before anything is sent.
void WriteOne(const WriteJob& job, TDeviceSession& session, PortReport& r) {
    TFileWritePlan plan;
    TDeviceReadout device;
    if (!session.Connect() ||
        !session.PrepareFileWrite(job.file, job.codes, QDate::currentDate(), plan, device))
        return Fail(r, session);
    const auto changes = ListSettingChanges(MakeConfigView(device, job.codes.device), plan.image);
    if (job.dryRun) {
        r.out << QStringLiteral("Dry run: nothing was sent. A write would change %1 field(s)%2")
                     .arg(changes.size())
                     .arg(changes.empty() ? QStringLiteral(".") : QStringLiteral(":"));
        r.out << ChangeLines(changes);
        return;
    }
    QString error;
    const QString backup = job.backups.Store(
        {device.infoFrame, device.profileText, device.settingsRecord, job.codes.device},
        QDateTime::currentDateTime(), error);
    if (backup.isEmpty()) {
        r.exit = ExitFile;
        r.errorKey = QString::fromLatin1(backup_key::BackupFailed);
        r.detail = error;
        return;
    }
    r.out << QStringLiteral("Backup of the device's settings before the write: %1").arg(backup);
    if (!session.WriteSettingsImage(plan.image, job.codes.device))
        return Fail(r, session);
    r.out << QLatin1String(WritingSucceededText);
    r.out << (plan.full
                  ? QStringLiteral("Admin code: the file's settings were written as they are.")
                  : QStringLiteral("User code: the device kept its access codes, its rights "
                                   "and every group the rights do not open."));
    r.out << QStringLiteral("Changed %1 field(s)%2")
                 .arg(changes.size())
                 .arg(changes.empty() ? QStringLiteral(".") : QStringLiteral(":"));
    r.out << ChangeLines(changes);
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
        PrintFields(IdentityFields(devices[0]), true);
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
    int exitCode = ExitOk;
    const auto port = ParseDeviceCommand(parser, args, QStringLiteral("write"), 1, exitCode, true);
    if (!port)
        return exitCode;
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
    const WriteJob job{
        *file, {*code, fileCode, false}, parser.isSet(QStringLiteral("dry-run")), TBackupStore()};
    std::vector<PortReport> reports(static_cast<std::size_t>(port->ports.size()));
    RunOnPorts(port->ports, port->timeoutMs, [&](int i, TDeviceSession& session) {
        WriteOne(job, session, reports[static_cast<std::size_t>(i)]);
    });
    return PrintReports(port->ports, reports);
}

} // namespace r52::cli

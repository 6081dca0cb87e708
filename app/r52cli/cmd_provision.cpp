// provision: a template with each device's row of a sheet, written and read
// back on many devices.
#include "cli_common.h"
#include "cli_device.h"
#include "cli_signals.h"
#include "provision.h"
#include "settings/field_table.h"
#include "settings/port_jobs.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <unistd.h>
#include <vector>

namespace r52::cli {

namespace {

// A sheet is text a person typed; more than this is no sheet.
constexpr qint64 MaxSheetSize = 16 * 1024 * 1024;

// Only the options belonging to provision are added here; --port and --timeout-ms come from
// AddPortOptions.
void AddOptions(QCommandLineParser& parser) {
    parser.addOption({QStringLiteral("template"),
                      QStringLiteral("Configuration file (.cfg) every device starts from."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("sheet"),
                      QStringLiteral("CSV sheet (UTF-8, with a header): the column device.serial "
                                     "names each device, the other columns are fields as 'r52cli "
                                     "set' names them; an empty cell keeps the template's value."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("dry-run"),
                      QStringLiteral("Read each device and print what a write would change; send "
                                     "nothing.")});
    parser.addOption({QStringLiteral("log"),
                      QStringLiteral("Append one CSV line per device to <file>."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("watch"),
                      QStringLiteral("Wait for devices as they are plugged in and provision each "
                                     "once, until Ctrl+C (which lets the devices in progress "
                                     "finish).")});
    parser.addOption({QStringLiteral("ports-from-stdin"),
                      QStringLiteral("With --watch: each line of standard input is the port of a "
                                     "device just plugged in (instead of the USB events); the "
                                     "end of the input ends the watch. Needs R52_ACCESS_CODE.")});
    parser.addOption({QStringLiteral("ask-file-code"),
                      QStringLiteral("When the device's code does not open the template, ask for "
                                     "the template's own code (also taken from "
                                     "R52_FILE_ACCESS_CODE).")});
    parser.addOption({QStringLiteral("defaults"),
                      QStringLiteral("Default-codes catalogue that a protocol change takes its "
                                     "codes from (default: Settings/defaults.dfl of the data "
                                     "folder)."),
                      QStringLiteral("file")});
}

// The ports and the answer time-out. With --watch no port is needed; without,
// the one device present is found as the other device commands find it.
std::optional<PortOptions> Ports(const QCommandLineParser& parser, bool watch, int& exitCode) {
    // Without --watch, or with --watch and an explicit --port, the ports are read as for the other
    // device commands.
    if (!watch || parser.isSet(QStringLiteral("port")))
        return ReadPortOptions(parser, exitCode, true);
    PortOptions none;
    // In watch mode with no ports, the time-out defaults to 15000 ms. A value such as --timeout-ms
    // 0 is refused with ExitUsage.
    none.timeoutMs = 15000;
    if (parser.isSet(QStringLiteral("timeout-ms"))) {
        bool ok = false;
        none.timeoutMs = parser.value(QStringLiteral("timeout-ms")).toInt(&ok);
        if (!ok || none.timeoutMs < 1 || none.timeoutMs > 600000) {
            PrintErr(QStringLiteral("--timeout-ms needs a number of 1 to 600000."));
            exitCode = ExitUsage;
            return std::nullopt;
        }
    }
    return none;
}

// The sheet read and checked against the template; false (having said why)
// when any cell or the sheet itself is refused.
bool LoadSheet(const QString& path, const OpenConfigResult& templ, const QString& defaultsPath,
               TProvisionSheet& sheet) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        PrintErr(QStringLiteral("%1: %2").arg(path, file.errorString()));
        return false;
    }
    // The size is checked before reading. Reading at most MaxSheetSize + 1 bytes also caps a file
    // that grows after the check.
    if (file.size() > MaxSheetSize) {
        PrintErr(
            QStringLiteral("%1: larger than %2 bytes; no sheet is.").arg(path).arg(MaxSheetSize));
        return false;
    }
    const QByteArray bytes = file.read(MaxSheetSize + 1);
    // The cells are checked against the template's fields and against the default codes that
    // protocol changes take their codes from.
    TConfigView view = MakeConfigView(templ);
    const auto defaults = LoadDefaultCodes(defaultsPath);
    const auto problems = LoadProvisionSheet(bytes, view, defaults.get(), sheet);
    for (const TSheetProblem& p : problems)
        PrintErr(QStringLiteral("%1: %2").arg(path, SheetProblemText(p)));
    // Any problem at all refuses the whole sheet before any port is opened.
    if (problems.empty())
        return true;
    PrintErr(QStringLiteral("The sheet was refused; nothing was sent to any device."));
    return false;
}

// The device's code, and the template's own when the device's does not open it.
bool ObtainCodes(const QCommandLineParser& parser, const OpenConfigResult& templ, bool fromStdin,
                 TFileWriteCodes& codes) {
    // Standard input already carries the ports, so it cannot also supply the code; the environment
    // variable must.
    if (fromStdin && !qEnvironmentVariableIsSet("R52_ACCESS_CODE")) {
        PrintErr(QStringLiteral("--ports-from-stdin takes standard input for ports: give the "
                                "access code in R52_ACCESS_CODE."));
        return false;
    }
    const auto code = ObtainAccessCode();
    if (!code)
        return false;
    codes.device = *code;
    // A result of 0 or more means the device's code opens the template, and codes.file is left as
    // it is. Otherwise the template's own code is needed. A prompt is allowed only with
    // --ask-file-code and when standard input is not the port list.
    if (CheckFileAccessCode(templ, *code) >= 0)
        return true;
    const auto given =
        ObtainFileAccessCode(!fromStdin && parser.isSet(QStringLiteral("ask-file-code")));
    if (!given)
        return false;
    codes.file = *given;
    return true;
}

// Every port at once; each result is printed as its device ends. The first
// signal is held for the whole run: a device whose frames went out finishes
// its read back, journal record and log line; the others send nothing.
int ProvisionPorts(const TProvisionPlan& plan, const PortOptions& ports, TResultsLog* log) {
    const auto n = static_cast<std::size_t>(ports.ports.size());
    // PrepareWriteHold receives the device count before the signal hold begins, and both happen
    // before any port is touched.
    PrepareWriteHold(static_cast<int>(n));
    const int wakeFd = HoldFirstSignal(); // open until the end: the handler writes to it
    TServedSerials served;
    std::vector<TDeviceResult> results(n);
    // Each entry starts as 1 and each callback overwrites its own entry, so only a device whose
    // log line failed leaves a 0.
    std::vector<char> logged(n, 1);
    // Each callback writes only results and logged at its own index i, which is also its index
    // into ports.ports.
    RunOnPorts(ports.ports, ports.timeoutMs, [&](int i, TDeviceSession& session) {
        const auto at = static_cast<std::size_t>(i);
        results[at] = ProvisionDevice(plan, served, ports.ports.at(i), i, session);
        logged[at] = PrintResult(results[at], log) ? 1 : 0;
    });
    // The summary is told whether any log line failed, and its return value is the exit status.
    const int status =
        PrintSummary(results, std::find(logged.begin(), logged.end(), 0) != logged.end());
    // A nonzero HeldSignal means a signal arrived during the run, so the stop is reported after
    // the summary.
    if (HeldSignal() != 0)
        PrintErr(QStringLiteral("Stopped by signal %1 once the devices in progress were done.")
                     .arg(HeldSignal()));
    if (wakeFd >= 0)
        ::close(wakeFd);
    return status;
}

// The results log, unless it is the sheet or the template itself (its lines
// would land in them). False, having said why, when it cannot be used.
bool OpenLog(const QString& path, const QStringList& inputs, TResultsLog& log) {
    // canonicalFilePath resolves relative paths and links, so "./sheet.csv" and "sheet.csv"
    // compare equal. It is empty for a file that does not exist yet, so a new log is never matched
    // against an input.
    const QString target = QFileInfo(path).canonicalFilePath();
    for (const QString& input : inputs) {
        if (!target.isEmpty() && target == QFileInfo(input).canonicalFilePath()) {
            PrintErr(QStringLiteral("--log %1 is the file %2 itself; give the results log a "
                                    "file of its own. Nothing was sent.")
                         .arg(path, input));
            return false;
        }
    }
    QString error;
    if (log.Open(path, error))
        return true;
    PrintErr(QStringLiteral("Cannot write the results log %1; nothing was sent.").arg(error));
    return false;
}

} // namespace

// The steps run in this order: options, ports, template, sheet, codes, log, then the devices.
// Every refusal before the last step returns before any frame is sent.
int RunProvision(const QStringList& args) {
    QCommandLineParser parser;
    AddOptions(parser);
    AddPortOptions(parser);
    int exitCode = ExitOk;
    if (!ParseCommandLine(parser, args, QStringLiteral("provision"), exitCode))
        return exitCode;
    const bool watch = parser.isSet(QStringLiteral("watch"));
    const bool fromStdin = parser.isSet(QStringLiteral("ports-from-stdin"));
    const QString templPath = parser.value(QStringLiteral("template"));
    const QString sheetPath = parser.value(QStringLiteral("sheet"));
    // --template and --sheet are required, --ports-from-stdin needs --watch, and no positional
    // arguments are allowed.
    if (templPath.isEmpty() || sheetPath.isEmpty() || (fromStdin && !watch) ||
        !ExpectPositional(parser, 0)) {
        PrintErr(QStringLiteral("Give --template <file> and --sheet <file> (--ports-from-stdin "
                                "only with --watch).\n") +
                 HelpText(parser));
        return ExitUsage;
    }
    const auto ports = Ports(parser, watch, exitCode);
    if (!ports)
        return exitCode;
    TProvisionPlan plan;
    const auto templ = OpenConfig(templPath);
    if (!templ)
        return ExitFile;
    plan.templ = *templ;
    plan.sheetPath = sheetPath;
    if (!LoadSheet(sheetPath, plan.templ, parser.value(QStringLiteral("defaults")), plan.sheet))
        return ExitFile;
    // A missing or refused code is reported as a usage error, not a file error.
    if (!ObtainCodes(parser, plan.templ, fromStdin, plan.codes))
        return ExitUsage;
    plan.dryRun = parser.isSet(QStringLiteral("dry-run"));
    plan.watching = watch;
    plan.partlyText = KeyMessage(QString::fromLatin1(workflow_key::PartlyWritten));
    TResultsLog log;
    const bool logging = parser.isSet(QStringLiteral("log"));
    // The log is opened only after the template, the sheet and the codes have been accepted, so a
    // refused run never reaches log.Open.
    if (logging && !OpenLog(parser.value(QStringLiteral("log")), {sheetPath, templPath}, log))
        return ExitFile;
    // A null pointer tells both paths to write no results log.
    TResultsLog* logTo = logging ? &log : nullptr;
    // --watch serves devices as they appear; otherwise ProvisionPorts runs every port given at
    // once and ends.
    if (watch)
        return WatchAndProvision(plan, ports->ports, ports->timeoutMs, fromStdin, logTo);
    return ProvisionPorts(plan, *ports, logTo);
}

} // namespace r52::cli

#pragma once

// provision: a template and a sheet of per-device values written to many
// devices, on the ports given (side by side) or as devices are plugged in.

#include "settings/backup_store.h"
#include "settings/config_file.h"
#include "settings/device_workflow.h"
#include "settings/provision_sheet.h"

#include <QFile>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>

namespace r52::cli {

// What every device's run shares; read-only while ports run.
struct TProvisionPlan {
    OpenConfigResult templ;
    QString sheetPath;
    TProvisionSheet sheet;
    TFileWriteCodes codes; // the device's code, and the template's own when it differs
    bool dryRun = false;
    // A held signal lets the devices at work finish (it stops the others
    // before their frames when not watching).
    bool watching = false;
    TBackupStore backups;
    QString partlyText; // "ErrorPartlyWritten", translated on the main thread
};

// The serial numbers of one run: each device is provisioned once, and never
// by two ports at a time. Any thread.
class TServedSerials {
public:
    enum class Claim { Taken, Done, Busy };
    // Taken: the caller works on the device now and calls Release after.
    // Done: provisioned earlier in this run. Busy: `other` holds its port.
    [[nodiscard]] Claim Take(uint32_t serial, const QString& port, QString& other);
    // `done`: the device holds its settings, verified; else it may be tried again.
    void Release(uint32_t serial, bool done);

private:
    QMutex mutex_;
    std::map<uint32_t, QString> busy_;
    std::map<uint32_t, bool> done_;
};

// The end of one device's run, as its result line and the results log say it.
struct TDeviceResult {
    QString port;
    std::optional<uint32_t> serial;
    QString model;
    int exit = 0;
    // "provisioned", "dry run", "already done", "refused", "failed",
    // "partly written"
    QString outcome;
    QString verified; // "yes", "no", or empty when no write was read back
    int changed = 0;
    QString backup;
    QString detail; // what went wrong, or the dry run's count
};

// The results log: one CSV line per device, appended as each ends, after a
// header when the file is new. Any thread.
class TResultsLog {
public:
    // False with `error` when the file cannot be opened for appending.
    [[nodiscard]] bool Open(const QString& path, QString& error);
    // False when the line could not be written whole.
    bool Append(const TDeviceResult& result);

private:
    QMutex mutex_;
    QFile file_;
};

// One device on `port`: its information, its row of the sheet, the template
// with the row, the backup, the write, the read back, the journal. Progress
// lines are printed as they happen; the result is not (see PrintResult).
// `slot` (below the count given to PrepareWriteHold) holds the signals while
// the frames are on their way.
[[nodiscard]] TDeviceResult ProvisionDevice(const TProvisionPlan& plan, TServedSerials& served,
                                            const QString& port, int slot, TDeviceSession& session);

// The device's result line (standard output when it succeeded, else standard
// error) and its line in `log` when there is one. False when the log line
// could not be written.
bool PrintResult(const TDeviceResult& result, TResultsLog* log);

// The last line of a run: how many devices, which failed. Returns the run's
// exit status: 0 when every device was provisioned and verified.
int PrintSummary(const std::vector<TDeviceResult>& results, bool logFailed);

// Waits for devices until a signal, or the end of the arrivals, and
// provisions each as it comes; `ports` are taken first. With `portsFromStdin`
// the arrivals are the lines of standard input, else the USB arrivals.
[[nodiscard]] int WatchAndProvision(const TProvisionPlan& plan, const QStringList& ports,
                                    int timeoutMs, bool portsFromStdin, TResultsLog* log);

} // namespace r52::cli

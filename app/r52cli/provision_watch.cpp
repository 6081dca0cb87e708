// provision --watch: devices provisioned as they are plugged in, each on a
// thread of its own, until Ctrl+C or the end of the arrivals.
#include "cli_common.h"
#include "cli_signals.h"
#include "port_feed.h"
#include "provision.h"
#include "settings/port_jobs.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QThread>
#include <memory>
#include <unistd.h>
#include <vector>

namespace r52::cli {

namespace {

// Devices worked on at once; each holds a slot of the write hold.
constexpr int WatchSlots = 16;

// Tracks the devices in progress. Take starts a thread per port and records a Job, each thread's
// finish brings Finished back on this object's thread, and Stop or the last Finished ends loop_,
// which Run waits in.
class TWatch : public QObject {
public:
    TWatch(const TProvisionPlan& plan, int timeoutMs, TResultsLog* log)
        : plan_(plan), timeoutMs_(timeoutMs), log_(log) {}

    // Provisions `port` on a thread of its own (not when stopping, nor when
    // its port is at work already).
    void Take(const QString& port) {
        if (stopping_)
            return;
        // A second arrival of a port already in jobs_ is dropped, so one port never gets two
        // threads.
        for (const Job& job : jobs_)
            if (job.port == port)
                return;
        // Each job holds its slot until Finished erases it; with all 16 held the device is turned
        // away, not queued.
        const int slot = FreeSlot();
        if (slot < 0) {
            PrintErr(port + QStringLiteral(": too many devices at once; plug it in again "
                                           "when one is done."));
            return;
        }
        PrintOut(port + QStringLiteral(": device found."));
        // Shared so the worker thread writes, and Finished reads, the same objects even after
        // jobs_ reallocates and moves the Job; logged is true until PrintResult's answer replaces
        // it.
        auto result = std::make_shared<TDeviceResult>();
        auto logged = std::make_shared<bool>(true);
        auto thread = StartOnPort(
            port, timeoutMs_, [this, port, slot, result, logged](TDeviceSession& session) {
                *result = ProvisionDevice(plan_, served_, port, slot, session);
                *logged = PrintResult(*result, log_);
            });
        // Taken before the thread is moved into jobs_; Finished finds the job by this pointer.
        QThread* raw = thread.get();
        // With this object as context the slot runs on the watch's thread, delivered through its
        // event loop.
        connect(raw, &QThread::finished, this, [this, raw] { Finished(raw); });
        jobs_.push_back({port, slot, std::move(thread), result, logged});
    }

    // No new device starts; the run ends once the ones at work are done.
    void Stop(const QString& why) {
        if (stopping_)
            return;
        stopping_ = true;
        // For example, why "No more ports will come." with 2 jobs prints "No more ports will come.
        // Finishing 2 device(s) in progress."
        PrintOut(why +
                 (jobs_.empty()
                      ? QString()
                      : QStringLiteral(" Finishing %1 device(s) in progress.").arg(jobs_.size())));
        if (jobs_.empty())
            loop_.quit();
    }

    int Run() {
        // A quit before exec does not end a later exec, so when Stop already ran with no jobs the
        // loop is skipped rather than entered with nothing left to quit it.
        if (!stopping_ || !jobs_.empty())
            loop_.exec();
        return PrintSummary(results_, logFailed_);
    }

private:
    struct Job {
        QString port;
        int slot;
        std::unique_ptr<QThread> thread;
        std::shared_ptr<TDeviceResult> result;
        std::shared_ptr<bool> logged;
    };

    // Lowest free slot: jobs on 0 and 2 give 1; all 16 held gives -1.
    int FreeSlot() const {
        for (int slot = 0; slot < WatchSlots; ++slot)
            if (std::none_of(jobs_.begin(), jobs_.end(),
                             [slot](const Job& j) { return j.slot == slot; }))
                return slot;
        return -1;
    }

    void Finished(QThread* thread) {
        const auto it = std::find_if(jobs_.begin(), jobs_.end(),
                                     [thread](const Job& j) { return j.thread.get() == thread; });
        if (it == jobs_.end())
            return;
        // The thread may still be returning when finished arrives; waiting first keeps erase from
        // destroying a running QThread.
        it->thread->wait();
        results_.push_back(*it->result);
        logFailed_ = logFailed_ || !*it->logged;
        jobs_.erase(it);
        if (stopping_ && jobs_.empty())
            loop_.quit();
    }

    // Held by reference and read by every worker thread, so the caller's plan must outlive the
    // watch.
    const TProvisionPlan& plan_;
    int timeoutMs_;
    TResultsLog* log_;
    // One set for all threads, handed to each ProvisionDevice call.
    TServedSerials served_;
    std::vector<Job> jobs_;
    std::vector<TDeviceResult> results_;
    bool logFailed_ = false;
    bool stopping_ = false;
    QEventLoop loop_;
};

std::unique_ptr<TPortArrivals> Arrivals(bool portsFromStdin) {
    if (portsFromStdin)
        return StdinPortArrivals();
    return std::make_unique<TUsbPortArrivals>(CreateDiskNotification());
}

} // namespace

int WatchAndProvision(const TProvisionPlan& plan, const QStringList& ports, int timeoutMs,
                      bool portsFromStdin, TResultsLog* log) {
    PrepareWriteHold(WatchSlots);
    const int wakeFd = HoldFirstSignal();
    TWatch watch(plan, timeoutMs, log);
    std::unique_ptr<QSocketNotifier> wake;
    if (wakeFd >= 0) {
        wake = std::make_unique<QSocketNotifier>(wakeFd, QSocketNotifier::Read);
        QObject::connect(wake.get(), &QSocketNotifier::activated, &watch, [&watch, &wake] {
            // The descriptor is never read here, so without this the notifier would keep firing;
            // one signal gives one Stop.
            wake->setEnabled(false);
            watch.Stop(QStringLiteral("Stopped by signal %1.").arg(HeldSignal()));
        });
    }
    const auto arrivals = Arrivals(portsFromStdin);
    QString why;
    if (!arrivals->Start(why)) {
        PrintErr(why);
        return ExitUsage;
    }
    QObject::connect(arrivals.get(), &TPortArrivals::Arrived, &watch,
                     [&watch](const QString& port) { watch.Take(port); });
    QObject::connect(arrivals.get(), &TPortArrivals::Ended, &watch,
                     [&watch] { watch.Stop(QStringLiteral("No more ports will come.")); });
    PrintOut(QStringLiteral("Waiting for devices; Ctrl+C ends (the devices in progress finish "
                            "first)."));
    // Ports named on the command line go through Take like arrivals, once the connections exist.
    for (const QString& port : ports)
        watch.Take(port);
    const int status = watch.Run();
    if (wakeFd >= 0)
        ::close(wakeFd);
    return status;
}

} // namespace r52::cli

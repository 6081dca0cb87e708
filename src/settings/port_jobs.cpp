/*
 * Runs device sessions on serial ports, one thread per port, and lets those threads compare the
 * serial numbers they read. Each job builds its transport and session inside the thread that uses
 * them, through RunOne or the StartOnPort lambda. TSameDeviceCheck is a barrier: no Report returns
 * until every port has reported.
 */
#include "settings/port_jobs.h"

#include "link/serial_port_transport.h"

#include <QThread>
#include <memory>
#include <vector>

namespace r52 {

namespace {

void RunOne(const QString& port, int timeoutMs, int index,
            const std::function<void(int, TDeviceSession&)>& job) {
    TSerialPortTransport transport(port);
    TDeviceSession session(transport, timeoutMs);
    job(index, session);
}

} // namespace

TSameDeviceCheck::TSameDeviceCheck(int ports)
    : serials_(static_cast<std::size_t>(ports)), missing_(ports) {}

std::vector<int> TSameDeviceCheck::Report(int index, std::optional<uint32_t> serial) {
    QMutexLocker locker(&mutex_);
    serials_[static_cast<std::size_t>(index)] = serial;
    // The last reporter wakes the rest; the loop below also absorbs spurious wakeups.
    if (--missing_ == 0)
        allReported_.wakeAll();
    while (missing_ > 0)
        allReported_.wait(&mutex_);
    std::vector<int> same;
    for (std::size_t i = 0; i < serials_.size(); ++i)
        if (serial && static_cast<int>(i) != index && serials_[i] == serial)
            same.push_back(static_cast<int>(i));
    return same;
}

void RunOnPorts(const QStringList& ports, int responseTimeoutMs,
                const std::function<void(int, TDeviceSession&)>& job) {
    if (ports.size() == 1) {
        RunOne(ports.first(), responseTimeoutMs, 0, job);
        return;
    }
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < ports.size(); ++i) {
        const QString port = ports.at(i);
        threads.emplace_back(QThread::create(
            [port, responseTimeoutMs, i, &job] { RunOne(port, responseTimeoutMs, i, job); }));
        threads.back()->start();
    }
    for (const auto& thread : threads)
        thread->wait();
}

std::unique_ptr<QThread> StartOnPort(const QString& port, int responseTimeoutMs,
                                     std::function<void(TDeviceSession&)> job) {
    std::unique_ptr<QThread> thread(
        QThread::create([port, responseTimeoutMs, job = std::move(job)] {
            TSerialPortTransport transport(port);
            TDeviceSession session(transport, responseTimeoutMs);
            job(session);
        }));
    thread->start();
    return thread;
}

} // namespace r52

#pragma once

// Several devices at once: one device session per serial port, side by side.

#include "settings/device_workflow.h"

#include <QMutex>
#include <QStringList>
#include <QWaitCondition>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThread;

namespace r52 {

// The jobs of one RunOnPorts meet here once, before anything is written: each
// reports the serial number of the device it reached (none after a failure,
// or when the device has none) and waits until every port has reported. Two
// names of one device that got past the comparison of paths (two ports of
// one device) are then known to both jobs. Any thread.
class TSameDeviceCheck {
public:
    explicit TSameDeviceCheck(int ports);

    // Every job calls this exactly once, also after a failure, or the others
    // wait for ever. Returns the other ports that reached the same device.
    [[nodiscard]] std::vector<int> Report(int index, std::optional<uint32_t> serial);

private:
    QMutex mutex_;
    QWaitCondition allReported_;
    std::vector<std::optional<uint32_t>> serials_;
    int missing_;
};

// Runs `job(index, session)` for every port at once and returns when all have
// ended. Each port gets a thread of its own in which its transport, link and
// session are made, used and destroyed: the link waits for each reply in a
// nested event loop that holds its thread, so only separate threads let the
// waits of several devices overlap (the line, not the computer, sets the
// pace). A single port runs on the calling thread. A job must touch nothing
// shared but what belongs to its index (and thread-safe stores).
void RunOnPorts(const QStringList& ports, int responseTimeoutMs,
                const std::function<void(int index, TDeviceSession& session)>& job);

// One port's job on a thread of its own, as RunOnPorts runs each port, for
// ports that turn up one by one. The thread is started; the caller waits for
// it (or for its finished signal) before it destroys it.
[[nodiscard]] std::unique_ptr<QThread>
StartOnPort(const QString& port, int responseTimeoutMs,
            std::function<void(TDeviceSession& session)> job);

} // namespace r52

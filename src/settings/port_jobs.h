#pragma once

// Several devices at once: one device session per serial port, side by side.

#include "settings/device_workflow.h"

#include <QStringList>
#include <functional>

namespace r52 {

// Runs `job(index, session)` for every port at once and returns when all have
// ended. Each port gets a thread of its own in which its transport, link and
// session are made, used and destroyed: the link waits for each reply in a
// nested event loop that holds its thread, so only separate threads let the
// waits of several devices overlap (the line, not the computer, sets the
// pace). A single port runs on the calling thread. A job must touch nothing
// shared but what belongs to its index (and thread-safe stores).
void RunOnPorts(const QStringList& ports, int responseTimeoutMs,
                const std::function<void(int index, TDeviceSession& session)>& job);

} // namespace r52

#pragma once

#include "link/serial_transport.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace r52 {

// One serial port as the system lists it.
struct TPortDescription {
    QString name; // e.g. "ttyACM0"
    bool hasUsbIdentity = false;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    bool isCdc = false; // a USB CDC ACM port (ttyACM*, or its description says CDC)
};

using TPortLister = std::function<std::vector<TPortDescription>()>;

// The system's serial ports, ordered by name (ttyACM2 before ttyACM10).
[[nodiscard]] std::vector<TPortDescription> SystemPorts();

// An empty candidate becomes the first CDC port; a given one becomes the CDC
// port that follows it among the ports of the same USB identity. False (and
// the candidate unchanged) when there is no such port. Names compare without
// a leading "/dev/".
[[nodiscard]] bool FindNextCdcPort(QString& candidate, const std::vector<TPortDescription>& ports);

// The device's port when the user named none: it is found only when exactly
// one USB CDC port is present.
struct TDevicePortSearch {
    enum Outcome { Found, None, Several } outcome = None;
    QString port;           // when Found: its path, e.g. "/dev/ttyACM0"
    QStringList candidates; // when Several: their paths, in system order
};
[[nodiscard]] TDevicePortSearch FindDevicePort(const std::vector<TPortDescription>& ports);

// Opens the port; when that fails, tries the discovered CDC ports in turn.
// A port found this way keeps its name in the transport. When none opens the
// configured name is restored and false returned, with the transport's error
// text of the last try.
[[nodiscard]] bool OpenPortWithDiscovery(TSerialTransport& port,
                                         const TPortLister& lister = SystemPorts);

} // namespace r52

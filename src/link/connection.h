#pragma once

#include "link/port_discovery.h"

#include <QString>

namespace r52 {

class TDataCommunication;

struct TConnectOptions {
    // Wait before the one retry of a failed open.
    int retryDelayMs = 5000;
    TPortLister lister = SystemPorts;
};

// Opens the link's port (with discovery), closes it again (each exchange
// opens it anew) and switches the transport on. A failed open is retried
// once after the delay; then false with `errorKey` "ErrorOpenComport" and
// the transport's error text in `detail`. A connection that was up is
// disconnected first.
[[nodiscard]] bool ConnectLink(TDataCommunication& link, QString& errorKey, QString& detail,
                               const TConnectOptions& options = {});

// Closes the port and switches the transport off (also when closing fails,
// which gives false and "ErrorCloseComport").
[[nodiscard]] bool DisconnectLink(TDataCommunication& link, QString& errorKey);

} // namespace r52

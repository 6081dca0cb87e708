/*
 * Brings the serial link up and down for TDataCommunication. ConnectLink calls TryConnect up to
 * twice with a pause between, and reports the port's error text when both fail; DisconnectLink
 * closes the port and switches the transport off even when closing fails.
 */
#include "link/connection.h"

#include "link/data_communication.h"

#include <QEventLoop>
#include <QTimer>

namespace r52 {

namespace {

// Keeps the window responsive while the device gets time to appear.
void PauseFor(int ms) {
    // A local event loop keeps handling events, input included, until the timer quits it.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool TryConnect(TDataCommunication& link, const TConnectOptions& options) {
    TSerialTransport* port = link.Port();
    // The port is opened only to prove it can be; it is closed again at once and the close result
    // is ignored.
    if (!port || !OpenPortWithDiscovery(*port, options.lister))
        return false;
    (void)port->Close();
    link.SetTransportKind(TransportSerial);
    return true;
}

} // namespace

bool ConnectLink(TDataCommunication& link, QString& errorKey, QString& detail,
                 const TConnectOptions& options) {
    // Round 0 tries at once; round 1 first waits retryDelayMs, 5000 ms by default.
    for (int round = 0; round < 2; ++round) {
        if (round > 0)
            PauseFor(options.retryDelayMs);
        if (link.IsConnected()) {
            QString ignored;
            (void)DisconnectLink(link, ignored);
        }
        if (TryConnect(link, options))
            return true;
    }
    errorKey = QStringLiteral("ErrorOpenComport");
    // The detail is the port's error text after the last attempt.
    detail = link.Port() ? link.Port()->ErrorString() : QString();
    return false;
}

bool DisconnectLink(TDataCommunication& link, QString& errorKey) {
    TSerialTransport* port = link.Port();
    // A missing port counts as closed; the transport goes off either way.
    const bool closed = !port || port->Close();
    link.SetTransportKind(TransportNone);
    if (!closed)
        errorKey = QStringLiteral("ErrorCloseComport");
    return closed;
}

} // namespace r52

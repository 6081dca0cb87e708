/*
 * Implements the scripted line. Open counts every attempt and fails for names in failingPorts.
 * Write records the bytes, decodes one complete request per call and posts each block the
 * responder returns as its own queued event. The free helpers encode replies with no access code.
 * Tests must run the event loop before any reply arrives.
 */
#include "scripted_transport.h"

#include <QMetaObject>

namespace r52::test {

bool TScriptedTransport::Open() {
    ++openCount;
    openedNames << PortName();
    // A refused port is still counted and recorded above, so tests can see every name tried.
    if (failingPorts.contains(PortName())) {
        error_ = QStringLiteral("busy: ") + PortName();
        return false;
    }
    open_ = true;
    return true;
}

bool TScriptedTransport::Close() {
    if (failClose) {
        error_ = QStringLiteral("cannot close");
        return false;
    }
    open_ = false;
    return true;
}

bool TScriptedTransport::Write(const QByteArray& bytes) {
    if (!open_ || failWrite)
        return false;
    writes << bytes;
    QByteArray buffer;
    // The buffer is fresh on each call: a request must come whole in one Write to reach the
    // responder, and a partial one leaves nothing behind.
    TDeviceFrame request;
    if (DecodeFrame(bytes, buffer, request) != DecodeStatus::Complete)
        return true; // the device ignores what it cannot read
    requests.push_back(request);
    const QList<QByteArray> blocks = responder_ ? responder_(request) : QList<QByteArray>{};
    for (const QByteArray& block : blocks) {
        QMetaObject::invokeMethod(
            this,
            [this, block] {
                // The check runs at delivery, not when queued: a block posted before Close() is
                // dropped.
                if (open_)
                    emit BlockReceived(block);
            },
            Qt::QueuedConnection);
    }
    return true;
}

QByteArray DataReply(uint8_t type, uint16_t value, const QByteArray& data) {
    return BuildRequest(type, value, {}, AsBytes(data));
}

QByteArray Ack(uint8_t type) {
    return BuildRequest(type, 0, {});
}

QByteArray Refusal(uint8_t refusalType) {
    return BuildRequest(refusalType, 0, {});
}

} // namespace r52::test

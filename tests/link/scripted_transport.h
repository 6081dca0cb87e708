#pragma once

#include "link/serial_transport.h"
#include "protocol/frame.h"

#include <QList>
#include <QSet>
#include <functional>
#include <vector>

namespace r52::test {

// An in-memory device line: every written request is decoded and handed to a
// responder, whose blocks arrive one by one as queued events, i.e. only while
// the link waits in its event loop.
class TScriptedTransport : public TSerialTransport {
    Q_OBJECT
public:
    using Responder = std::function<QList<QByteArray>(const TDeviceFrame& request)>;

    void SetResponder(Responder r) { responder_ = std::move(r); }

    bool Open() override;
    bool Close() override;
    bool IsOpen() const override { return open_; }
    bool Write(const QByteArray& bytes) override;
    QString ErrorString() const override { return error_; }

    QSet<QString> failingPorts; // names whose Open() fails
    bool failWrite = false;
    bool failClose = false;
    int openCount = 0;
    QStringList openedNames;
    std::vector<TDeviceFrame> requests;
    QList<QByteArray> writes;

private:
    Responder responder_;
    bool open_ = false;
    QString error_;
};

// Encoded device replies.
QByteArray DataReply(uint8_t type, uint16_t value, const QByteArray& data);
QByteArray Ack(uint8_t type = 0);
QByteArray Refusal(uint8_t refusalType);

} // namespace r52::test

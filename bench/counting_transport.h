#pragma once

// The real serial transport, counting the bytes that go out and come in and
// the requests written: the wire time of a run is its bytes at the line's rate.
#include "link/serial_port_transport.h"

#include <QByteArray>
#include <QString>

namespace r52::bench {

inline constexpr double LineBytesPerSecond = 960.0; // 10 bits a byte at 9600 baud

class TCountingTransport : public TSerialPortTransport {
public:
    explicit TCountingTransport(const QString& path) : TSerialPortTransport(path) {
        connect(this, &TSerialTransport::BlockReceived, this,
                [this](const QByteArray& b) { bytes += b.size(); });
    }
    [[nodiscard]] bool Write(const QByteArray& b) override {
        bytes += b.size();
        ++exchanges;
        return TSerialPortTransport::Write(b);
    }
    [[nodiscard]] double WireSeconds() const {
        return static_cast<double>(bytes) / LineBytesPerSecond;
    }
    qint64 bytes = 0;
    int exchanges = 0;
};

} // namespace r52::bench

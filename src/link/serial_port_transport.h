#pragma once

#include "link/serial_transport.h"

#include <QSerialPort>

namespace r52 {

// The transport over a real serial port (a USB CDC device or a pseudo-terminal).
class TSerialPortTransport : public TSerialTransport {
    Q_OBJECT
public:
    explicit TSerialPortTransport(QObject* parent = nullptr);
    // For tests and tools that talk to a known device path, e.g. a pty.
    explicit TSerialPortTransport(const QString& portName, QObject* parent = nullptr);

    [[nodiscard]] bool Open() override;
    [[nodiscard]] bool Close() override;
    [[nodiscard]] bool IsOpen() const override;
    [[nodiscard]] bool Write(const QByteArray& bytes) override;
    [[nodiscard]] QString ErrorString() const override { return error_; }

private:
    void ApplySettings();
    void OnReadyRead();
    void OnError(QSerialPort::SerialPortError error);
    [[nodiscard]] QString DescribeOpenError() const;

    QSerialPort port_;
    QString error_;
};

} // namespace r52

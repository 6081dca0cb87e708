#pragma once

#include "link/serial_transport.h"

#include <QSerialPort>

namespace r52 {

// The line settings QSerialPort is given for stored settings (ordinals).
// Unknown ordinals, "custom" baud and "custom" flow control give the
// device's own: 9600 baud, 8 data bits, 1 stop bit, no parity, no flow control.
struct TSerialLineSettings {
    qint32 baudRate = 9600;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::FlowControl flowControl = QSerialPort::NoFlowControl;
    friend bool operator==(const TSerialLineSettings&, const TSerialLineSettings&) = default;
};
[[nodiscard]] TSerialLineSettings SerialLineSettingsOf(const TPortSettings& s);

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

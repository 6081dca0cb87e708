#include "link/serial_port_transport.h"

#include <array>

namespace r52 {

namespace {

QSerialPort::DataBits DataBitsOf(uint8_t ordinal) {
    static constexpr std::array<QSerialPort::DataBits, 4> bits = {
        QSerialPort::Data5, QSerialPort::Data6, QSerialPort::Data7, QSerialPort::Data8};
    return ordinal < bits.size() ? bits[ordinal] : QSerialPort::Data8;
}

QSerialPort::StopBits StopBitsOf(uint8_t ordinal) {
    static constexpr std::array<QSerialPort::StopBits, 3> bits = {
        QSerialPort::OneStop, QSerialPort::OneAndHalfStop, QSerialPort::TwoStop};
    return ordinal < bits.size() ? bits[ordinal] : QSerialPort::OneStop;
}

QSerialPort::Parity ParityOf(uint8_t ordinal) {
    static constexpr std::array<QSerialPort::Parity, 5> parity = {
        QSerialPort::NoParity, QSerialPort::OddParity, QSerialPort::EvenParity,
        QSerialPort::MarkParity, QSerialPort::SpaceParity};
    return ordinal < parity.size() ? parity[ordinal] : QSerialPort::NoParity;
}

// "Custom" flow control has no counterpart here; the device uses none.
QSerialPort::FlowControl FlowOf(uint8_t ordinal) {
    switch (ordinal) {
    case port_ordinal::FlowHardware:
        return QSerialPort::HardwareControl;
    case port_ordinal::FlowSoftware:
        return QSerialPort::SoftwareControl;
    default:
        return QSerialPort::NoFlowControl;
    }
}

} // namespace

TSerialLineSettings SerialLineSettingsOf(const TPortSettings& s) {
    TSerialLineSettings line;
    const int32_t baud = BaudRateOfOrdinal(s.baud);
    line.baudRate = baud > 0 ? baud : 9600;
    line.dataBits = DataBitsOf(s.dataBits);
    line.stopBits = StopBitsOf(s.stopBits);
    line.parity = ParityOf(s.parity);
    line.flowControl = FlowOf(s.flowControl);
    return line;
}

TSerialPortTransport::TSerialPortTransport(QObject* parent) : TSerialTransport(parent) {
    connect(&port_, &QSerialPort::readyRead, this, &TSerialPortTransport::OnReadyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &TSerialPortTransport::OnError);
}

TSerialPortTransport::TSerialPortTransport(const QString& portName, QObject* parent)
    : TSerialPortTransport(parent) {
    SetPortName(portName);
}

bool TSerialPortTransport::Open() {
    if (port_.isOpen())
        return true;
    ApplySettings();
    if (!port_.open(QIODevice::ReadWrite)) {
        error_ = DescribeOpenError();
        return false;
    }
    // The device expects DTR and RTS held low. A pseudo-terminal has no
    // modem lines; that failure is harmless, so it is not kept.
    (void)port_.setDataTerminalReady(false);
    (void)port_.setRequestToSend(false);
    // Each exchange opens the port anew: whatever waits in the line now is a
    // reply that came too late for an earlier exchange, never one for the next.
    (void)port_.clear(QSerialPort::Input);
    port_.clearError();
    error_.clear();
    return true;
}

bool TSerialPortTransport::Close() {
    if (port_.isOpen())
        port_.close();
    if (port_.isOpen()) {
        error_ = port_.errorString();
        return false;
    }
    return true;
}

bool TSerialPortTransport::IsOpen() const {
    return port_.isOpen();
}

bool TSerialPortTransport::Write(const QByteArray& bytes) {
    if (port_.write(bytes) != bytes.size()) {
        error_ = port_.errorString();
        return false;
    }
    return true;
}

void TSerialPortTransport::ApplySettings() {
    port_.setPortName(Settings().portName);
    const TSerialLineSettings line = SerialLineSettingsOf(Settings());
    port_.setBaudRate(line.baudRate);
    port_.setDataBits(line.dataBits);
    port_.setStopBits(line.stopBits);
    port_.setParity(line.parity);
    port_.setFlowControl(line.flowControl);
}

void TSerialPortTransport::OnReadyRead() {
    const QByteArray block = port_.readAll();
    if (!block.isEmpty())
        emit BlockReceived(block);
}

// A resource error is the device gone from under an open port (unplugged). A
// read error is what a line that hung up gives (a read of nothing, again and
// again). Either way nothing more will come, so whoever waits is told at once.
void TSerialPortTransport::OnError(QSerialPort::SerialPortError error) {
    if ((error != QSerialPort::ResourceError && error != QSerialPort::ReadError) || !port_.isOpen())
        return;
    error_ = port_.errorString();
    port_.close();
    emit PortLost();
}

QString TSerialPortTransport::DescribeOpenError() const {
    const QString name = port_.portName();
    switch (port_.error()) {
    case QSerialPort::PermissionError:
        return QStringLiteral("No permission to open %1 (it may also be in use by another "
                              "program). On Linux the user must be a member of the dialout "
                              "group: sudo usermod -aG dialout $USER, then log in again.")
            .arg(name);
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("Serial port %1 does not exist.").arg(name);
    default:
        return QStringLiteral("Cannot open serial port %1: %2").arg(name, port_.errorString());
    }
}

} // namespace r52

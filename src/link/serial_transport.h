#pragma once

#include "link/port_config.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace r52 {

// The byte pipe the device link talks through. Implementations deliver
// received bytes on the thread the object lives in (the main thread).
class TSerialTransport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // False leaves the transport closed; ErrorString() then says why.
    [[nodiscard]] virtual bool Open() = 0;
    // False when the port stayed open; ErrorString() says why.
    [[nodiscard]] virtual bool Close() = 0;
    [[nodiscard]] virtual bool IsOpen() const = 0;
    // False when not all bytes could be handed to the port.
    [[nodiscard]] virtual bool Write(const QByteArray& bytes) = 0;
    [[nodiscard]] virtual QString ErrorString() const = 0;

    // Settings take effect at the next Open().
    [[nodiscard]] const TPortSettings& Settings() const { return settings_; }
    void SetSettings(const TPortSettings& s) { settings_ = s; }
    [[nodiscard]] QString PortName() const { return settings_.portName; }
    void SetPortName(const QString& name) { settings_.portName = name; }

signals:
    void BlockReceived(const QByteArray& bytes);
    // The port went away while open (the device was unplugged); it is closed now.
    void PortLost();

private:
    TPortSettings settings_;
};

} // namespace r52

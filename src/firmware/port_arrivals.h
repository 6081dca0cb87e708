#pragma once

// Serial ports as devices are plugged in, for work that waits for devices
// (provisioning one device after another).

#include "firmware/disk_notification.h"
#include "link/port_discovery.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <memory>

namespace r52 {

// Reports ports on the thread it lives in (the main thread).
class TPortArrivals : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts reporting. False when no arrival can ever be seen; `why` says so.
    [[nodiscard]] virtual bool Start(QString& why) = 0;

signals:
    // The path of a port that has just appeared, e.g. "/dev/ttyACM1".
    void Arrived(const QString& port);
    // No arrival will follow.
    void Ended();
};

// Arrivals seen by the disk notifier that the firmware upload uses: on each
// USB arrival or removal the CDC ports are looked for again (the port
// discovery of a connect), and each CDC port that was not there before is
// reported once. The serial line of a USB device is named a moment after the
// device arrives, so after an arrival that shows no new port the ports are
// looked for again, RescanTries times, RescanIntervalMs apart. Ports present
// at Start are not arrivals; a port that went and came back is one again.
class TUsbPortArrivals final : public TPortArrivals {
    Q_OBJECT
public:
    static constexpr int RescanIntervalMs = 250;
    static constexpr int RescanTries = 20;

    explicit TUsbPortArrivals(std::unique_ptr<TDiskNotification> notifier,
                              TPortLister lister = SystemPorts, QObject* parent = nullptr);

    [[nodiscard]] bool Start(QString& why) override;

private:
    // Reports the new ports; true when there was one.
    bool Scan();
    void OnArrival();

    std::unique_ptr<TDiskNotification> notifier_;
    TPortLister lister_;
    QSet<QString> present_;
    QTimer rescan_;
    int triesLeft_ = 0;
};

} // namespace r52

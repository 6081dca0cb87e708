/*
 * Turns USB arrivals and removals reported by the disk notifier into reports of CDC serial ports
 * that were not there before. Start records the ports already present and connects the notifier.
 * From then on, each event runs Scan against present_. An arrival that shows no new port arms
 * rescan_, which keeps scanning until a port turns up or triesLeft_ runs out.
 */
#include "firmware/port_arrivals.h"

namespace r52 {

namespace {

// Bare names get "/dev/" in front, so "ttyACM0" and "/dev/ttyACM0" are one entry in the set.
QSet<QString> CdcPorts(const TPortLister& lister) {
    QSet<QString> ports;
    for (const TPortDescription& p : lister())
        if (p.isCdc)
            ports.insert(p.name.startsWith(u'/') ? p.name : QStringLiteral("/dev/") + p.name);
    return ports;
}

} // namespace

TUsbPortArrivals::TUsbPortArrivals(std::unique_ptr<TDiskNotification> notifier, TPortLister lister,
                                   QObject* parent)
    : TPortArrivals(parent), notifier_(std::move(notifier)), lister_(std::move(lister)) {
    rescan_.setInterval(RescanIntervalMs);
    connect(&rescan_, &QTimer::timeout, this, [this] {
        // Scan runs before the count drops, so a port found on the last try is still reported. 20
        // timeouts 250 ms apart give up after about 5 s.
        if (Scan() || --triesLeft_ <= 0)
            rescan_.stop();
    });
}

bool TUsbPortArrivals::Start(QString& why) {
    if (!notifier_ || !notifier_->Active()) {
        why = QStringLiteral("The system reports no USB devices coming and going here, so "
                             "devices cannot be waited for.");
        return false;
    }
    present_ = CdcPorts(lister_);
    connect(notifier_.get(), &TDiskNotification::OnArrival, this, &TUsbPortArrivals::OnArrival);
    // A removal only forgets ports, so that the same port coming back is new.
    connect(notifier_.get(), &TDiskNotification::OnRemoval, this, [this] { (void)Scan(); });
    return true;
}

void TUsbPortArrivals::OnArrival() {
    if (Scan())
        return;
    // Each new arrival resets the count to a full 20 tries.
    triesLeft_ = RescanTries;
    rescan_.start();
}

bool TUsbPortArrivals::Scan() {
    const QSet<QString> now = CdcPorts(lister_);
    QStringList fresh;
    for (const QString& port : now)
        if (!present_.contains(port))
            fresh << port;
    // present_ is replaced before any emit, so a slot that scans again sees the new set and
    // reports nothing twice. Ports that vanished drop out here.
    present_ = now;
    fresh.sort();
    for (const QString& port : fresh)
        emit Arrived(port);
    return !fresh.isEmpty();
}

} // namespace r52

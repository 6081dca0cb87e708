// USB devices coming and going, from the udev monitor. Any USB device counts,
// as the upload flow expects: the device changes what it is (serial line,
// disk) and each change is a removal and an arrival.
#include "diagnostics/dev_log.h"
#include "firmware/disk_notification.h"

#include <QSocketNotifier>
#include <libudev.h>

namespace r52 {

namespace {

class TUdevDiskNotification final : public TDiskNotification {
public:
    explicit TUdevDiskNotification(QObject* parent) : TDiskNotification(parent) {
        udev_ = udev_new();
        monitor_ = udev_ ? udev_monitor_new_from_netlink(udev_, "udev") : nullptr;
        if (!monitor_ ||
            udev_monitor_filter_add_match_subsystem_devtype(monitor_, "usb", "usb_device") < 0 ||
            udev_monitor_enable_receiving(monitor_) < 0) {
            DevLog(QStringLiteral("Disk notifier: no udev monitor; USB events are not seen."));
            return;
        }
        // The monitor's socket does not block: ReadEvents takes what is there.
        notifier_ = new QSocketNotifier(udev_monitor_get_fd(monitor_), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &TUdevDiskNotification::ReadEvents);
    }

    ~TUdevDiskNotification() override {
        delete notifier_;
        if (monitor_)
            udev_monitor_unref(monitor_);
        if (udev_)
            udev_unref(udev_);
    }

    [[nodiscard]] bool Active() const override { return notifier_ != nullptr; }

private:
    void ReadEvents() {
        while (udev_device* device = udev_monitor_receive_device(monitor_)) {
            const QByteArray action = udev_device_get_action(device);
            udev_device_unref(device);
            if (action == "add")
                emit OnArrival();
            else if (action == "remove")
                emit OnRemoval();
        }
    }

    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace

std::unique_ptr<TDiskNotification> CreateDiskNotification(QObject* parent) {
    return std::make_unique<TUdevDiskNotification>(parent);
}

} // namespace r52

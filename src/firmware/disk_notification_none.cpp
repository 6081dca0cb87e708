// Platforms without a notifier of ours: no events, so an upload waits for
// the user to cancel it.
#include "firmware/disk_notification.h"

namespace r52 {

namespace {

class TNoDiskNotification final : public TDiskNotification {
public:
    using TDiskNotification::TDiskNotification;
    [[nodiscard]] bool Active() const override { return false; }
};

} // namespace

std::unique_ptr<TDiskNotification> CreateDiskNotification(QObject* parent) {
    return std::make_unique<TNoDiskNotification>(parent);
}

} // namespace r52

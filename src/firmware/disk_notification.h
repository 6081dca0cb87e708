#pragma once

#include <QObject>
#include <memory>

namespace r52 {

// Reports USB devices coming and going, on the thread it lives in (the main
// thread). The upload flow decides what an event means.
class TDiskNotification : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // False when the system gives no events (the reason is in the developer log).
    [[nodiscard]] virtual bool Active() const = 0;

signals:
    void OnArrival();
    void OnRemoval();
};

// The system's notifier (a udev monitor on Linux; one that never reports
// elsewhere).
[[nodiscard]] std::unique_ptr<TDiskNotification> CreateDiskNotification(QObject* parent = nullptr);

} // namespace r52

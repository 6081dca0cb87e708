// Ports reported as devices are plugged in: the disk notifier's events drive
// the port discovery; a stand-in notifier and port list play the system.
#include "firmware/port_arrivals.h"
#include "firmware_fakes.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace r52 {
namespace {

struct Rig {
    std::vector<TPortDescription> ports;
    test::FakeNotifier* notifier = nullptr;
    std::unique_ptr<TUsbPortArrivals> arrivals;
    std::unique_ptr<QSignalSpy> spy;

    Rig() {
        auto owned = std::make_unique<test::FakeNotifier>();
        notifier = owned.get();
        // The lambda captures this, so each look at the ports returns the Rig's vector as it is at
        // that moment, including later Plug and Unplug calls.
        arrivals = std::make_unique<TUsbPortArrivals>(std::move(owned), [this] { return ports; });
        // The spy records every Arrived signal from the moment the Rig is built, so Reported also
        // covers anything emitted during Start.
        spy = std::make_unique<QSignalSpy>(arrivals.get(), &TPortArrivals::Arrived);
    }
    // Plug appends a port with fixed values in its other fields; Unplug removes every entry with
    // that name, duplicates included.
    void Plug(const QString& name) { ports.push_back({name, true, 0x1234, 0x5678, true}); }
    void Unplug(const QString& name) {
        std::erase_if(ports, [&](const TPortDescription& p) { return p.name == name; });
    }
    // Reported lists the first argument of each recorded Arrived signal, in the order the signals
    // came.
    [[nodiscard]] QStringList Reported() const {
        QStringList names;
        for (const QList<QVariant>& args : *spy)
            names << args.at(0).toString();
        return names;
    }
};

TEST(PortArrivalsTest, OnlyPortsThatAppearAreReportedAndAReturningOneAgain) {
    Rig rig;
    rig.Plug("ttyACM0"); // there before: not an arrival
    // A second port already present before Start; neither it nor ttyACM0 appears in the expected
    // list.
    rig.ports.push_back({"ttyS0", false, 0, 0, false});
    QString why;
    ASSERT_TRUE(rig.arrivals->Start(why));

    rig.Plug("ttyACM1");
    rig.notifier->Arrive();
    rig.notifier->Arrive(); // another USB device: nothing new
    rig.Unplug("ttyACM1");
    rig.notifier->Remove();
    rig.Plug("ttyACM1");
    rig.Plug("ttyACM2");
    rig.notifier->Arrive();
    // Trace: the first Arrive reports ttyACM1 and the second finds nothing new; after the Remove,
    // ttyACM1 is known to be gone, so the last Arrive reports it again along with ttyACM2. Every
    // name gains the /dev/ prefix.
    EXPECT_EQ(rig.Reported(), (QStringList{"/dev/ttyACM1", "/dev/ttyACM1", "/dev/ttyACM2"}));
}

TEST(PortArrivalsTest, PortNamedAfterItsDeviceArrivedIsFoundByTheNextLook) {
    Rig rig;
    QString why;
    ASSERT_TRUE(rig.arrivals->Start(why));
    rig.notifier->Arrive(); // the USB device is there, its serial line not yet
    EXPECT_TRUE(rig.Reported().isEmpty());
    rig.Plug("ttyACM3");
    // The wait allows ten times the whole rescan span, so the timed looks that follow an Arrive
    // with no new port have time to find ttyACM3.
    ASSERT_TRUE(
        rig.spy->wait(10 * TUsbPortArrivals::RescanIntervalMs * TUsbPortArrivals::RescanTries));
    EXPECT_EQ(rig.Reported(), QStringList{"/dev/ttyACM3"});
}

// A notifier whose Active always returns false, so Start has no USB events to wait for.
class SilentNotifier final : public TDiskNotification {
public:
    [[nodiscard]] bool Active() const override { return false; }
};

TEST(PortArrivalsTest, WithoutUsbEventsStartSaysWhy) {
    TUsbPortArrivals arrivals(std::make_unique<SilentNotifier>(),
                              [] { return std::vector<TPortDescription>{}; });
    QString why;
    EXPECT_FALSE(arrivals.Start(why));
    EXPECT_TRUE(why.contains("cannot be waited for")) << why.toStdString();
}

} // namespace
} // namespace r52

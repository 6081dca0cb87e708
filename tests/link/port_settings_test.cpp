// Stored port settings, port discovery and the connect sequence.
#include "link/connection.h"
#include "link/data_communication.h"
#include "link/port_settings.h"
#include "link/serial_port_transport.h"
#include "scripted_transport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace r52::test {
namespace {

// Each test gets its own temporary directory, a settings store opened inside it and a scripted
// transport, so no test sees values left by another.
class PortSettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Declared after dir, so the directory exists before the store is opened in it, and the store
    // is destroyed before the directory is removed.
    std::unique_ptr<QSettings> store = OpenProgramSettings(dir.path());
    TScriptedTransport port;

    // Syncs first so pending writes reach the file, then returns the raw file text; tests use it
    // to check the exact value name and number that a save wrote, which a load through the store
    // would not show.
    QString IniText() {
        store->sync();
        QFile f(store->fileName());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }
};

TEST_F(PortSettingsTest, SaveThenLoad_RoundTripsEverySetting) {
    // The last field is the flow-control ordinal; 0 is hardware flow control in the table checked
    // further down, and it must come back as 0 rather than be dropped as a default.
    const TPortSettings saved{"ttyACM7", 13, 2, 1, 3, 0};
    port.SetSettings(saved);
    ASSERT_TRUE(SavePortSettings(port, MainPortKey, "Desk", *store));
    EXPECT_TRUE(IniText().contains("Flowcontrol=0"));

    TScriptedTransport other;
    QString name;
    ASSERT_TRUE(LoadPortSettings(other, MainPortKey, name, *store));
    EXPECT_EQ(other.Settings(), saved);
    EXPECT_EQ(name, "Desk");
}

// Names are written in upper, lower and mixed case and all three are still read. No name value is
// stored, so the name passed in stays "kept". Baud ordinal 7 is the 9600 rate.
TEST_F(PortSettingsTest, ValueNamesInAnyCase_AreFound) {
    store->beginGroup("MainComport");
    store->setValue("FLOWCONTROL", 1);
    store->setValue("baud", 7);
    store->setValue("port", "ttyACM2");
    store->endGroup();
    QString name = "kept";
    ASSERT_TRUE(LoadPortSettings(port, MainPortKey, name, *store));
    EXPECT_EQ(port.Settings().flowControl, 1);
    EXPECT_EQ(port.Settings().baud, 7);
    EXPECT_EQ(BaudRateOfOrdinal(port.Settings().baud), 9600);
    EXPECT_EQ(port.PortName(), "ttyACM2");
    EXPECT_EQ(name, "kept");
}

// Value names match in any case, so a save must replace a value stored under
// another spelling rather than sit beside it and lose to it on the next load.
TEST_F(PortSettingsTest, SaveOverValuesSpelledOtherwise_IsWhatTheNextLoadGives) {
    // Runs once with the group in its usual spelling and once in capitals, each time with stale
    // FlowControl and PORT values that the save has to replace.
    for (const QString group : {"MainComport", "MAINCOMPORT"}) {
        SCOPED_TRACE(group.toStdString());
        store->clear();
        // int{} turns the enum ordinal into a plain number before it goes into the store.
        store->setValue(group + "/FlowControl", int{port_ordinal::FlowHardware});
        store->setValue(group + "/PORT", "ttyACM1");
        // FlowNone is ordinal 2, so the file must end up with Flowcontrol=2 and no trace of the
        // hardware setting written above.
        const TPortSettings saved{"ttyACM7", 7, 3, 0, 0, port_ordinal::FlowNone};
        port.SetSettings(saved);
        ASSERT_TRUE(SavePortSettings(port, MainPortKey, "Desk", *store));

        TScriptedTransport other;
        QString name;
        ASSERT_TRUE(LoadPortSettings(other, MainPortKey, name, *store));
        EXPECT_EQ(other.Settings(), saved);
        EXPECT_TRUE(IniText().contains("Flowcontrol=2"));
    }
}

// 0x0307 keeps only its low byte, 0x07, which is baud ordinal 7; the 0x03 in the high byte is
// dropped.
TEST_F(PortSettingsTest, OrdinalsUseOnlyTheLowByte) {
    store->setValue("MainComport/Baud", 0x0307);
    QString name;
    ASSERT_TRUE(LoadPortSettings(port, MainPortKey, name, *store));
    EXPECT_EQ(port.Settings().baud, 7);
}

// Each case stores one bad value next to a valid port: baud 16 is one past the last rate, parity 5
// and flow control 4 are out of range, and the data bits are not a number. The load must fail and
// leave the port settings untouched.
TEST_F(PortSettingsTest, BadOrMissingValues_LeaveThePortAsItWas) {
    const struct {
        const char* key;
        QVariant value;
    } cases[] = {{"Baud", 16}, {"Parity", 5}, {"Data", "eight"}, {"Flowcontrol", 4}};
    const TPortSettings before = port.Settings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The group is cleared on every round so that only the one bad value is present.
        store->remove("MainComport");
        store->setValue("MainComport/Port", "ttyACM9");
        store->setValue(QStringLiteral("MainComport/") + c.key, c.value);
        QString name;
        EXPECT_FALSE(LoadPortSettings(port, MainPortKey, name, *store));
        EXPECT_EQ(port.Settings(), before);
    }
    // With no group stored at all, the load also reports failure.
    store->remove("MainComport");
    QString name;
    EXPECT_FALSE(LoadPortSettings(port, MainPortKey, name, *store));
}

// Ordinals 1 to 15 name rates; 0 and 16 give 0. This differs from the serial line mapping below,
// where the same two ordinals fall back to 9600.
TEST(BaudOrdinalTest, OrdinalsMapToRates) {
    EXPECT_EQ(BaudRateOfOrdinal(0), 0);
    EXPECT_EQ(BaudRateOfOrdinal(1), 110);
    EXPECT_EQ(BaudRateOfOrdinal(7), 9600);
    EXPECT_EQ(BaudRateOfOrdinal(13), 115200);
    EXPECT_EQ(BaudRateOfOrdinal(15), 256000);
    EXPECT_EQ(BaudRateOfOrdinal(16), 0);
}

// Builds a port description whose two flags are both set, the form the port search tests below
// treat as a device port.
TPortDescription Cdc(const char* name, uint16_t vid, uint16_t pid) {
    return {name, true, vid, pid, true};
}

// ttyACM3, 4 and 5 share one vendor and product pair; ttyACM8 has another pair and ttyS0 has
// neither flag set.
const std::vector<TPortDescription> SamplePorts = {{"ttyS0", false, 0, 0, false},
                                                   Cdc("ttyACM3", 0x1234, 1),
                                                   Cdc("ttyACM4", 0x1234, 1),
                                                   Cdc("ttyACM8", 0x9999, 2),
                                                   Cdc("ttyACM5", 0x1234, 1)};

// Every stored ordinal reaches QSerialPort as the setting it names (a
// pseudo-terminal ignores line settings, so only this catches a swapped table).
TEST(SerialLineSettingsTest, EveryOrdinalReachesTheSerialPortAsItsSetting) {
    using P = QSerialPort;
    // Sets a single member through a pointer to member, leaves every other field at its default
    // and returns the line settings built from the result.
    const auto with = [](auto member, uint8_t ordinal) {
        TPortSettings s;
        s.*member = ordinal;
        return SerialLineSettingsOf(s);
    };
    // Each table ends with one ordinal past the valid range to show its fallback: 4 data bits
    // gives Data8 and stop ordinal 3 gives OneStop.
    const P::DataBits data[] = {P::Data5, P::Data6, P::Data7, P::Data8, P::Data8};
    for (uint8_t i = 0; i < std::size(data); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(with(&TPortSettings::dataBits, i).dataBits, data[i]);
    }
    const P::StopBits stop[] = {P::OneStop, P::OneAndHalfStop, P::TwoStop, P::OneStop};
    for (uint8_t i = 0; i < std::size(stop); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(with(&TPortSettings::stopBits, i).stopBits, stop[i]);
    }
    const P::Parity parity[] = {P::NoParity,   P::OddParity,   P::EvenParity,
                                P::MarkParity, P::SpaceParity, P::NoParity};
    for (uint8_t i = 0; i < std::size(parity); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(with(&TPortSettings::parity, i).parity, parity[i]);
    }
    // Ordinal 0 is hardware and 2 is none, which matches FlowNone being 2 in the save test;
    // ordinals 3 and 4 also fall back to no flow control.
    const P::FlowControl flow[] = {P::HardwareControl, P::SoftwareControl, P::NoFlowControl,
                                   P::NoFlowControl, P::NoFlowControl};
    for (uint8_t i = 0; i < std::size(flow); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(with(&TPortSettings::flowControl, i).flowControl, flow[i]);
    }
    // Ordinals 0 and 16 both fall back to 9600.
    const qint32 baud[] = {9600,  110,   300,   600,   1200,   2400,   4800,   9600, 14400,
                           19200, 38400, 56000, 57600, 115200, 128000, 256000, 9600};
    for (uint8_t i = 0; i < std::size(baud); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(with(&TPortSettings::baud, i).baudRate, baud[i]);
    }
    EXPECT_EQ(SerialLineSettingsOf(TPortSettings{}), TSerialLineSettings{})
        << "the defaults are the device's 9600 8N1 without flow control";
}

// The search reports a port only when exactly one candidate is found, and returns it with a /dev/
// prefix. With two candidates it returns no port and lists both in the order they were given.
TEST(FindDevicePortTest, OnlyASingleCdcPortIsTaken) {
    const TPortDescription acm0{"ttyACM0", true, 0x1234, 0x0001, true};
    const TPortDescription acm1{"ttyACM1", true, 0x1234, 0x0002, true};
    const TPortDescription serial{"ttyS0", false, 0, 0, false};
    const TDevicePortSearch one = FindDevicePort({serial, acm0});
    EXPECT_EQ(one.outcome, TDevicePortSearch::Found);
    EXPECT_EQ(one.port, "/dev/ttyACM0");
    EXPECT_EQ(FindDevicePort({serial}).outcome, TDevicePortSearch::None);
    EXPECT_EQ(FindDevicePort({}).outcome, TDevicePortSearch::None);
    const TDevicePortSearch two = FindDevicePort({acm0, serial, acm1});
    EXPECT_EQ(two.outcome, TDevicePortSearch::Several);
    EXPECT_TRUE(two.port.isEmpty());
    EXPECT_EQ(two.candidates, (QStringList{"/dev/ttyACM0", "/dev/ttyACM1"}));
}

// An empty candidate starts at ttyACM3. A /dev/ prefix is accepted on the input but not returned.
// After ttyACM5, and from ttyACM8 or ttyS0, nothing is found and the candidate is left unchanged.
TEST(FindNextCdcPortTest, NextPortRule) {
    const struct {
        const char* candidate;
        bool found;
        const char* result;
    } cases[] = {
        {"", true, "ttyACM3"},
        {"ttyACM3", true, "ttyACM4"},
        {"/dev/ttyACM4", true, "ttyACM5"},
        {"ttyACM5", false, "ttyACM5"},
        {"ttyACM8", false, "ttyACM8"},
        {"ttyS0", false, "ttyS0"},
        {"nothing", false, "nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.candidate);
        QString candidate = c.candidate;
        EXPECT_EQ(FindNextCdcPort(candidate, SamplePorts), c.found);
        EXPECT_EQ(candidate, c.result);
    }
}

// The stored name is tried first and then the listed ports in order. openedNames records every
// attempt. When every attempt fails, the stored name is put back and the port is left closed.
TEST(OpenPortWithDiscoveryTest, BusyPortMovesOnAndAllFailingRestoresTheName) {
    const std::vector<TPortDescription> ports = {Cdc("ttyACM3", 1, 1), Cdc("ttyACM4", 1, 1)};
    const TPortLister lister = [&] { return ports; };
    {
        TScriptedTransport port;
        port.SetPortName("ttyUSB9");
        port.failingPorts = {"ttyUSB9", "ttyACM3"};
        EXPECT_TRUE(OpenPortWithDiscovery(port, lister));
        EXPECT_EQ(port.PortName(), "ttyACM4");
        EXPECT_EQ(port.openedNames, (QStringList{"ttyUSB9", "ttyACM3", "ttyACM4"}));
    }
    {
        TScriptedTransport port;
        port.SetPortName("ttyUSB9");
        port.failingPorts = {"ttyUSB9", "ttyACM3", "ttyACM4"};
        EXPECT_FALSE(OpenPortWithDiscovery(port, lister));
        EXPECT_EQ(port.PortName(), "ttyUSB9");
        EXPECT_FALSE(port.IsOpen());
    }
}

// A retry delay of 0 keeps the retry quick, and the empty lister means only the configured port is
// ever tried.
class ConnectTest : public ::testing::Test {
protected:
    TScriptedTransport port;
    TDataCommunicationT link{&port, nullptr};
    TConnectOptions options{/*retryDelayMs=*/0, [] { return std::vector<TPortDescription>{}; }};
    QString key, detail;
};

// Connecting opens the port to check it and then closes it again, so the link counts as connected
// while the port is closed.
TEST_F(ConnectTest, OpenablePort_ConnectsWithPortClosedAgain) {
    EXPECT_TRUE(ConnectLink(link, key, detail, options));
    EXPECT_TRUE(link.IsConnected());
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(key.isEmpty());
}

// Two opens: the first attempt and a single retry. The empty lister adds no further names to try.
TEST_F(ConnectTest, PortNeverOpens_RetriesOnceThenErrorOpenComport) {
    port.failingPorts << port.PortName();
    EXPECT_FALSE(ConnectLink(link, key, detail, options));
    EXPECT_EQ(port.openCount, 2);
    EXPECT_EQ(key, "ErrorOpenComport");
    EXPECT_FALSE(detail.isEmpty());
    EXPECT_FALSE(link.IsConnected());
}

// Even when closing fails, the link ends up disconnected, and the failure is reported only through
// the key.
TEST_F(ConnectTest, CloseFailure_DisconnectsWithErrorCloseComport) {
    ASSERT_TRUE(ConnectLink(link, key, detail, options));
    port.failClose = true;
    EXPECT_FALSE(DisconnectLink(link, key));
    EXPECT_EQ(key, "ErrorCloseComport");
    EXPECT_FALSE(link.IsConnected());
}

TEST(SerialPortTransportTest, OpenFailures_SayWhyPlainly) {
    TSerialPortTransport missing("/dev/r52-no-such-port");
    EXPECT_FALSE(missing.Open());
    EXPECT_TRUE(missing.ErrorString().contains("does not exist"))
        << missing.ErrorString().toStdString();

    // Root ignores permission bits, so this half of the test could not make the open fail.
    if (geteuid() == 0)
        GTEST_SKIP() << "root opens any device node";
    QTemporaryDir dir;
    const QString path = dir.path() + "/locked";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // An empty permission set clears every bit, so opening the file fails for lack of access.
    f.setPermissions(QFileDevice::Permissions());
    TSerialPortTransport locked(path);
    EXPECT_FALSE(locked.Open());
    EXPECT_TRUE(locked.ErrorString().contains("dialout")) << locked.ErrorString().toStdString();
}

} // namespace
} // namespace r52::test

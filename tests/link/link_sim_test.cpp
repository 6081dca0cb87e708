// The real link through the real serial port transport against r52sim on a
// pseudo-terminal: every operation, multi-frame transfers and the simulator's
// failure modes. Waits are bounded by the link's own response time-out.
#include "link/connection.h"
#include "link/data_communication.h"
#include "link/progress_gauge.h"
#include "link/serial_port_transport.h"
#include "settings/device_info.h"
#include "sim_process.h"

#include <QFile>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string_view>

namespace r52 {
namespace {

using enum TLinkState;

const QByteArray AdminCode = "4321";
const QByteArray UserCode = "8765";
const QByteArray FactoryAdminCode = "7085";
const QByteArray WrongCode = "999999";

// Short enough for the time-out cases, long enough for a loaded machine
// to answer well inside it.
constexpr int ShortTimeoutMs = 400;

inline constexpr uint8_t WriteSettingsType = 5;
inline constexpr qsizetype SettingsDataSize = 510;
inline constexpr qsizetype FirstWindowSize = 256;

QByteArray DataOf(const QByteArray& record) {
    return record.mid(static_cast<qsizetype>(FrameHeaderSize));
}

QByteArray WriteWindow(const QByteArray& settingsData, uint16_t offset, const QByteArray& code) {
    const qsizetype size = offset == 0 ? FirstWindowSize : SettingsDataSize - offset;
    return BuildRequest(WriteSettingsType, offset, code, AsBytes(settingsData.mid(offset, size)));
}

// A code-table block of `entries` 11-byte entries: check value (filled in by
// the link), total length, seven zero bytes, the entries, a closing zero.
QByteArray TableBlock(int entries) {
    const qsizetype total = 11 * entries + 12;
    QByteArray block(total, '\0');
    block[2] = static_cast<char>(total & 0xFF);
    block[3] = static_cast<char>(total >> 8);
    for (int e = 0; e < entries; ++e) {
        const QByteArray cid = QByteArray("E") + QByteArray::number(100 + e);
        block.replace(11 + 11 * e, cid.size(), cid);
        block[11 + 11 * e + 9] = static_cast<char>(e);
        block[11 + 11 * e + 10] = static_cast<char>(200 - e);
    }
    return block;
}

QByteArray CatalogueFile() {
    QFile f(QStringLiteral(R52_TEST_DATA_DIR "/../../data/sim/catalogue.ini"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    return f.readAll();
}

class LinkSimTest : public ::testing::Test {
protected:
    // Starts the simulator with our codes and connects the link to it.
    void Start(const QStringList& options = {}) {
        ASSERT_TRUE(
            sim.Start(QStringList{"--admin-code", AdminCode, "--user-code", UserCode} + options))
            << sim.Error().toStdString();
        port = std::make_unique<TSerialPortTransport>(sim.PortPath());
        link = std::make_unique<TDataCommunicationT>(
            port.get(), [this](const TDeviceFrame& f) { raised.push_back(f); });
        QString key, detail;
        const TConnectOptions noDiscovery{0, [] { return std::vector<TPortDescription>{}; }};
        ASSERT_TRUE(ConnectLink(*link, key, detail, noDiscovery)) << detail.toStdString();
    }

    // Every operation ends idle with the port closed and the expected key.
    void ExpectEnd(const char* key) {
        EXPECT_EQ(link->LinkState(), csIdle);
        EXPECT_EQ(link->ErrorKey().toStdString(), key);
        EXPECT_FALSE(port->IsOpen());
    }

    QByteArray ReadSettingsData(const QByteArray& code) {
        EXPECT_TRUE(link->ReadSettings(code, /*keepOnly=*/true)) << link->ErrorKey().toStdString();
        return DataOf(link->SettingsBuffer());
    }

    test::SimProcess sim;
    std::unique_ptr<TSerialPortTransport> port;
    std::unique_ptr<TDataCommunicationT> link;
    std::vector<TDeviceFrame> raised;
};

TEST_F(LinkSimTest, DeviceStatus_RecordReachesCallbackWithTheSimulatorsIdentity) {
    ASSERT_NO_FATAL_FAILURE(
        Start({"--model", "R52Q", "--firmware", "V991231", "--serial", "3141592653"}));
    ASSERT_TRUE(link->ReadDeviceStatus());
    ExpectEnd("");
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].FrameType(), 1);
    const TDeviceInfo info = ParseDeviceInfo(raised[0]);
    EXPECT_EQ(info.model, "R52Q");
    EXPECT_EQ(info.firmwareVersion, "V991231");
    EXPECT_TRUE(info.hasSerial);
    EXPECT_EQ(info.serial, 3141592653u);
}

TEST_F(LinkSimTest, ProfileText_ArrivesInPiecesAndEqualsTheCatalogue) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(link->ReadDeviceProfileText());
    ExpectEnd("");
    const QByteArray catalogue = CatalogueFile();
    ASSERT_GT(catalogue.size(), 2 * 256) << "the catalogue must need several replies";
    // The transfer stops at the piece that holds the zero byte.
    EXPECT_EQ(link->TextBuffer(), catalogue + '\0');
    EXPECT_EQ(link->ProfileText(), catalogue);
    EXPECT_TRUE(raised.empty());
}

TEST_F(LinkSimTest, SettingsRead_GivesWholeRecordWithType4Header) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(link->ReadSettings(AdminCode, /*keepOnly=*/false));
    ExpectEnd("");
    const QByteArray& record = link->SettingsBuffer();
    ASSERT_EQ(record.size(), 529);
    EXPECT_EQ(record[4], 4);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(raised[0].bytes.data()), 529), record);
}

TEST_F(LinkSimTest, SettingsWrite_BothWindowsAreAcknowledgedAndReadBack) {
    ASSERT_NO_FATAL_FAILURE(Start());
    QByteArray data = ReadSettingsData(AdminCode);
    ASSERT_EQ(data.size(), SettingsDataSize);
    // Change bytes in both windows, away from the access codes.
    for (qsizetype i : {10, 100, 255, 256, 300, 509})
        data[i] = static_cast<char>(data[i] ^ 0x5A);
    for (uint16_t offset : {uint16_t{0}, uint16_t{256}}) {
        SCOPED_TRACE(offset);
        const QByteArray frame = WriteWindow(data, offset, AdminCode);
        ASSERT_EQ(frame.size(), 19 + (offset == 0 ? 256 : 254));
        // An acknowledgement is the normal answer and gives false.
        EXPECT_FALSE(link->SendPacket(frame));
        ExpectEnd("ResponseOK");
    }
    EXPECT_EQ(ReadSettingsData(AdminCode), data);
}

TEST_F(LinkSimTest, TableBlock_WrittenInTwoChunksReadsBackEqual) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(link->ReadTableBlock(AdminCode, 0));
    ExpectEnd("");
    const QByteArray& original = link->BlockBuffer();
    ASSERT_GE(original.size(), 12);
    EXPECT_EQ(original.size(), (uint8_t(original[2]) | (uint8_t(original[3]) << 8)));

    const QByteArray block = TableBlock(30); // 342 bytes: chunks of 256 and 86
    link->SetBlockBuffer(block);
    ASSERT_TRUE(link->WriteTableBlock(AdminCode, 0));
    ExpectEnd("");
    const QByteArray written = link->BlockBuffer(); // now with its check value
    EXPECT_EQ(written.mid(2), block.mid(2));

    link->SetBlockBuffer({});
    ASSERT_TRUE(link->ReadTableBlock(UserCode, 0));
    ExpectEnd("");
    EXPECT_EQ(link->BlockBuffer(), written);
}

// The device then leaves the serial line for its upload disk: the port goes
// away and nothing answers any more.
TEST_F(LinkSimTest, FirmwareStart_AcknowledgementIsConsentAndTheDeviceLeavesTheLine) {
    ASSERT_NO_FATAL_FAILURE(Start());
    struct Gauge final : TProgressGauge {
        std::vector<int> steps;
        void SetProgress(int position) override { steps.push_back(position); }
    } gauge;
    EXPECT_FALSE(link->StartFirmwareUpdate(AdminCode, &gauge));
    ExpectEnd("");
    EXPECT_EQ(gauge.steps, (std::vector<int>{2, 3}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(sim.PortPath()); }, 30000));
    EXPECT_FALSE(port->Open());
    EXPECT_FALSE(link->ReadDeviceStatus());
    EXPECT_FALSE(link->ErrorKey().isEmpty());
}

TEST_F(LinkSimTest, FactoryReset_OldCodeIsRefusedAndFactoryCodeWorks) {
    ASSERT_NO_FATAL_FAILURE(Start());
    QStringList messages;
    QObject::connect(link.get(), &TDataCommunicationT::ShowMessage,
                     [&](const QString& key) { messages << key; });
    ASSERT_TRUE(link->ReadSettings({}, /*keepOnly=*/false, /*restore=*/true));
    ExpectEnd("");
    EXPECT_EQ(messages, QStringList{"SettingsRestoredOk"});

    EXPECT_FALSE(link->ReadSettings(AdminCode, /*keepOnly=*/false));
    ExpectEnd("ErrorWrongPassword");
    EXPECT_TRUE(raised.empty());
    EXPECT_TRUE(link->ReadSettings(FactoryAdminCode, /*keepOnly=*/false));
    ExpectEnd("");
    EXPECT_EQ(raised.size(), 1u);
}

// One operation of the link, as a table row runs it.
struct TOperationCase {
    const char* name;
    std::function<bool(TDataCommunicationT&, const QByteArray& code)> run;
    bool resultOnFailure; // what the operation returns when the device fails it
};

const TOperationCase AllOperations[] = {
    {"status", [](auto& l, auto&) { return l.ReadDeviceStatus(); }, false},
    {"profile text", [](auto& l, auto&) { return l.ReadDeviceProfileText(); }, true},
    {"settings read", [](auto& l, auto& c) { return l.ReadSettings(c, false); }, false},
    {"factory reset", [](auto& l, auto&) { return l.RestoreFactorySettings(); }, false},
    {"settings window",
     [](auto& l, auto& c) { return l.SendPacket(WriteWindow(QByteArray(510, 'x'), 0, c)); }, false},
    {"firmware start", [](auto& l, auto& c) { return l.StartFirmwareUpdate(c, nullptr); }, false},
    {"table read", [](auto& l, auto& c) { return l.ReadTableBlock(c, 0); }, true},
    {"table write",
     [](auto& l, auto& c) {
         l.SetBlockBuffer(TableBlock(30));
         return l.WriteTableBlock(c, 0);
     },
     true},
};

TEST_F(LinkSimTest, SilentDevice_EveryOperationEndsWithNoResponse) {
    ASSERT_NO_FATAL_FAILURE(Start({"--silent-after", "0"}));
    link->SetResponseTimeoutMs(ShortTimeoutMs);
    for (const TOperationCase& op : AllOperations) {
        SCOPED_TRACE(op.name);
        EXPECT_EQ(op.run(*link, AdminCode), op.resultOnFailure);
        ExpectEnd("ErrorNoResponse");
    }
    EXPECT_TRUE(raised.empty());
}

TEST_F(LinkSimTest, WrongCode_CodedOperationsEndWithWrongPassword) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(link->ReadTableBlock(AdminCode, 0));
    const QByteArray table = link->BlockBuffer();
    const QByteArray settings = ReadSettingsData(AdminCode);
    // A refused settings window still gives true: its three attempts are all refused.
    const std::pair<const char*, bool> coded[] = {{"settings read", false},
                                                  {"settings window", true},
                                                  {"firmware start", false},
                                                  {"table read", true},
                                                  {"table write", true}};
    for (const auto& [caseName, expected] : coded) {
        SCOPED_TRACE(caseName);
        const std::string_view name = caseName; // lambdas may not capture a binding in clang 14
        const auto op =
            std::find_if(std::begin(AllOperations), std::end(AllOperations),
                         [&](const TOperationCase& c) { return std::string_view(c.name) == name; });
        ASSERT_NE(op, std::end(AllOperations));
        EXPECT_EQ(op->run(*link, WrongCode), expected);
        ExpectEnd("ErrorWrongPassword");
    }
    EXPECT_TRUE(raised.empty());
    // Nothing was taken over.
    EXPECT_EQ(ReadSettingsData(UserCode), settings);
    ASSERT_TRUE(link->ReadTableBlock(AdminCode, 0));
    EXPECT_EQ(link->BlockBuffer(), table);
}

TEST_F(LinkSimTest, SplitReplies_EveryTransferCompletes) {
    ASSERT_NO_FATAL_FAILURE(Start({"--split", "7"}));
    ASSERT_TRUE(link->ReadDeviceStatus());
    ExpectEnd("");
    ASSERT_TRUE(link->ReadSettings(AdminCode, /*keepOnly=*/false));
    ExpectEnd("");
    EXPECT_EQ(link->SettingsBuffer().size(), 529);
    EXPECT_EQ(raised.size(), 2u);
}

// A reply that fails its check ends the operation with "ErrorCRC"; nothing
// of it is passed on, and the next exchange works.
TEST_F(LinkSimTest, CorruptReply_FailsWithCrcAndTheNextExchangeWorks) {
    struct Case {
        int corruptRequest;
        const char* what;
    };
    for (const Case c : {Case{1, "first frame"}, Case{2, "second frame of the read"}}) {
        SCOPED_TRACE(c.what);
        raised.clear();
        ASSERT_NO_FATAL_FAILURE(Start({"--corrupt-reply", QString::number(c.corruptRequest)}));
        EXPECT_FALSE(link->ReadSettings(AdminCode, /*keepOnly=*/false));
        ExpectEnd("ErrorCRC");
        EXPECT_TRUE(raised.empty());
        ASSERT_TRUE(link->ReadSettings(AdminCode, /*keepOnly=*/false));
        ExpectEnd("");
        EXPECT_EQ(raised.size(), 1u);
        link.reset();
        port.reset();
        sim.Stop();
    }
}

TEST_F(LinkSimTest, RefusedOnce_SendPacketRetriesAndTheWriteLands) {
    ASSERT_NO_FATAL_FAILURE(Start({"--refuse-once", "3"}));
    QByteArray data = ReadSettingsData(AdminCode); // requests 1 and 2
    data[300] = static_cast<char>(data[300] ^ 0x3C);
    // Request 3 is refused, the second attempt is acknowledged: an
    // acknowledgement gives false with "ResponseOK".
    EXPECT_FALSE(link->SendPacket(WriteWindow(data, 0, AdminCode)));
    ExpectEnd("ResponseOK");
    EXPECT_FALSE(link->SendPacket(WriteWindow(data, 256, AdminCode)));
    ExpectEnd("ResponseOK");
    EXPECT_EQ(ReadSettingsData(AdminCode), data);
}

TEST_F(LinkSimTest, SilentMidTransfer_SettingsReadFailsAndPassesNothingOn) {
    ASSERT_NO_FATAL_FAILURE(Start({"--silent-after", "1"}));
    link->SetResponseTimeoutMs(ShortTimeoutMs);
    EXPECT_FALSE(link->ReadSettings(AdminCode, /*keepOnly=*/false));
    ExpectEnd("ErrorNoResponse");
    EXPECT_TRUE(raised.empty());
}

// The simulator goes away before or during an exchange: the operation fails
// with a key, quickly, and the link stays usable.
TEST_F(LinkSimTest, PortGone_ExchangeFailsCleanlyWithAKey) {
    struct Case {
        const char* what;
        QStringList options;
        bool stopFirst;
    };
    const Case cases[] = {{"stopped before the request", {}, true},
                          {"exits half-way through its reply", {"--exit-after", "1"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        raised.clear();
        ASSERT_NO_FATAL_FAILURE(Start(c.options));
        link->SetResponseTimeoutMs(ShortTimeoutMs);
        if (c.stopFirst)
            sim.Stop();
        EXPECT_FALSE(link->ReadDeviceStatus());
        EXPECT_EQ(link->LinkState(), csIdle);
        EXPECT_FALSE(link->ErrorKey().isEmpty());
        EXPECT_TRUE(raised.empty());
        EXPECT_FALSE(link->ReadDeviceStatus());
        EXPECT_FALSE(link->ErrorKey().isEmpty());
        link.reset();
        port.reset();
        sim.Stop();
    }
}

// A device unplugged during an exchange ends it at once with its own key,
// not after the (here very long) time-out with "ErrorNoResponse".
TEST_F(LinkSimTest, DeviceUnpluggedMidReply_EndsAtOnceWithPortLost) {
    ASSERT_NO_FATAL_FAILURE(Start({"--exit-after", "1"}));
    link->SetResponseTimeoutMs(10 * 60 * 1000);
    EXPECT_FALSE(link->ReadDeviceStatus());
    ExpectEnd("ErrorPortLost");
    EXPECT_TRUE(raised.empty());
}

TEST_F(LinkSimTest, StrayGarbage_FirstExchangeRecoversOrFailsAndTheNextWorks) {
    ASSERT_NO_FATAL_FAILURE(Start({"--garbage"}));
    if (link->ReadDeviceStatus()) {
        ExpectEnd("");
        EXPECT_EQ(raised.size(), 1u);
    } else {
        EXPECT_EQ(link->LinkState(), csIdle);
        EXPECT_FALSE(link->ErrorKey().isEmpty());
        EXPECT_TRUE(raised.empty());
    }
    raised.clear();
    ASSERT_TRUE(link->ReadSettings(AdminCode, /*keepOnly=*/false));
    ExpectEnd("");
    const QByteArray first = link->SettingsBuffer();
    EXPECT_EQ(first[4], 4);
    ASSERT_TRUE(link->ReadSettings(AdminCode, /*keepOnly=*/false));
    EXPECT_EQ(link->SettingsBuffer(), first);
    EXPECT_EQ(raised.size(), 2u);
}

} // namespace
} // namespace r52

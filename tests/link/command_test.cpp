// Device operations over the scripted transport.
#include "diagnostics/dev_log.h"
#include "link/progress_gauge.h"
#include "link_test_support.h"
#include "protocol/crc16.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTimer>

namespace r52::test {
namespace {

using enum TLinkState;

// A short time-out for tests where the device stays silent on purpose.
constexpr int SilentTimeoutMs = 100;

// 510 bytes of i*7 truncated to a byte; for example, index 37 gives 259, which becomes 3. The
// uneven pattern makes a chunk placed at the wrong offset show up.
QByteArray SettingsData() {
    QByteArray d(510, '\0');
    for (int i = 0; i < d.size(); ++i)
        d[i] = static_cast<char>(i * 7);
    return d;
}

// Uses link, port and raised as set up by LinkFixture.
class CommandTest : public LinkFixture {};

// One request of frame type 1, identical to BuildStatusRequest. The reply's data is raised once as
// a record whose first 60 bytes equal info. The link then returns to csIdle with the port closed.
TEST_F(CommandTest, ReadDeviceStatus_RaisesRecordAndEndsIdleWithPortClosed) {
    const QByteArray info = NonZeroBytes(60);
    port.SetResponder([&](const TDeviceFrame&) { return QList{DataReply(1, 0, info)}; });
    EXPECT_TRUE(link.ReadDeviceStatus());
    ASSERT_EQ(port.requests.size(), 1u);
    EXPECT_EQ(port.writes[0], link.BuildStatusRequest());
    EXPECT_EQ(port.requests[0].FrameType(), 1);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(raised[0].Data().data()), 60), info);
    EXPECT_TRUE(link.ErrorKey().isEmpty());
    EXPECT_EQ(link.LinkState(), csIdle);
    EXPECT_FALSE(port.IsOpen());
}

// No responder is set, so the port stays silent. The short time-out keeps the test quick.
TEST_F(CommandTest, SilentDevice_TimesOutWithErrorNoResponse) {
    link.SetResponseTimeoutMs(SilentTimeoutMs);
    EXPECT_FALSE(link.ReadDeviceStatus());
    EXPECT_EQ(link.ErrorKey(), "ErrorNoResponse");
    EXPECT_EQ(link.LinkState(), csIdle);
    EXPECT_FALSE(port.IsOpen());
}

// A time-out below zero must not mean "wait for ever". The guard ends the
// wait as a lost connection should the link ignore its time-out.
TEST_F(CommandTest, NegativeTimeOut_StillEndsAsATimeOut) {
    // The timer emits an empty block after 5 s so that the test ends even if the negative time-out
    // were taken as no limit. The expected outcome is still ErrorNoResponse.
    link.SetResponseTimeoutMs(-1);
    QTimer::singleShot(5000, &port, [this] { emit port.BlockReceived({}); });
    EXPECT_FALSE(link.ReadDeviceStatus());
    EXPECT_EQ(link.ErrorKey(), "ErrorNoResponse");
    EXPECT_EQ(link.LinkState(), csIdle);
}

TEST_F(CommandTest, CorruptReply_FailsWithErrorCRC) {
    port.SetResponder([](const TDeviceFrame&) {
        QByteArray r = DataReply(1, 0, NonZeroBytes(30));
        // Flipping the low bit of one reply byte makes the checksum mismatch.
        r[10] = static_cast<char>(r[10] ^ 1);
        return QList{r};
    });
    EXPECT_FALSE(link.ReadDeviceStatus());
    EXPECT_EQ(link.ErrorKey(), "ErrorCRC");
}

TEST_F(CommandTest, PortThatCannotOpen_FailsWithNoConnectionKey) {
    // Listing the port name here makes opening it fail, so nothing is ever written.
    port.failingPorts << port.PortName();
    EXPECT_FALSE(link.ReadDeviceStatus());
    EXPECT_EQ(link.ErrorKey(), "NoConnectionToObject");
    EXPECT_TRUE(port.writes.isEmpty());
    EXPECT_EQ(link.LinkState(), csIdle);
}

// With no transport every operation returns false without touching the port. The earlier key
// "Earlier" is left as it was. The 10-byte block buffer gives WriteTableBlock something to send.
TEST_F(CommandTest, NoTransport_EveryOperationFalseWithKeyUnchanged) {
    link.SetTransportKind(TransportNone);
    link.SetErrorKey("Earlier");
    link.SetBlockBuffer(QByteArray(10, '\0'));
    const std::function<bool()> operations[] = {
        [&] { return link.ReadDeviceStatus(); },
        [&] { return link.ReadDeviceProfileText(); },
        [&] { return link.ReadSettings("123456", false); },
        [&] { return link.ReadSettings({}, false, /*restore=*/true); },
        [&] { return link.RestoreFactorySettings(); },
        [&] { return link.SendPacket(BuildRequest(5, 0, {})); },
        [&] { return link.StartFirmwareUpdate("123456", nullptr); },
        [&] { return link.ReadTableBlock("123456", 0); },
        [&] { return link.WriteTableBlock("123456", 0); },
    };
    for (std::size_t i = 0; i < std::size(operations); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(operations[i]());
        EXPECT_EQ(link.ErrorKey(), "Earlier");
    }
    EXPECT_EQ(port.openCount, 0);
    EXPECT_FALSE(link.Send(BuildRequest(1, 0, {})));
}

// A second operation started while one waits (a click that got through) is
// refused with a key of its own; the running one ends as it would have.
TEST_F(CommandTest, OperationStartedWhileAnotherWaits_IsRefusedAsBusy) {
    const QByteArray info = NonZeroBytes(60);
    port.SetResponder([&](const TDeviceFrame&) { return QList{DataReply(1, 0, info)}; });
    link.SetBlockBuffer(QByteArray(10, '\0'));
    const std::function<bool()> operations[] = {
        [&] { return link.ReadDeviceStatus(); },
        [&] { return link.ReadDeviceProfileText(); },
        [&] { return link.ReadSettings("123456", false); },
        [&] { return link.ReadSettings({}, false, /*restore=*/true); },
        [&] { return link.SendPacket(BuildRequest(5, 0, {})); },
        [&] { return link.StartFirmwareUpdate("123456", nullptr); },
        [&] { return link.ReadTableBlock("123456", 0); },
        [&] { return link.WriteTableBlock("123456", 0); },
    };
    std::vector<std::pair<bool, QString>> nested;
    bool tried = false;
    // The first time the link waits for status, a zero-delay timer tries every operation while the
    // first one is still pending. This needs the wait to process queued timer events; otherwise
    // nested stays empty and the size check fails.
    QObject::connect(&link, &TDataCommunication::LinkStateChanged, &link, [&](TLinkState s) {
        if (s != csWaitingForStatus || tried)
            return;
        // tried stops later state changes from starting the nested run again.
        tried = true;
        QTimer::singleShot(0, &link, [&] {
            EXPECT_TRUE(link.Busy());
            for (const auto& operation : operations) {
                const bool result = operation();
                nested.emplace_back(result, link.ErrorKey());
            }
        });
    });
    EXPECT_TRUE(link.ReadDeviceStatus());
    ASSERT_EQ(nested.size(), std::size(operations));
    for (std::size_t i = 0; i < nested.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(nested[i].first);
        EXPECT_EQ(nested[i].second, "ErrorLinkBusy");
    }
    // Only the outer status request reached the device. The outer read still raised its one record
    // and ended with an empty key.
    EXPECT_EQ(port.requests.size(), 1u) << "the refused operations sent nothing";
    EXPECT_EQ(raised.size(), 1u);
    EXPECT_TRUE(link.ErrorKey().isEmpty());
    EXPECT_FALSE(link.Busy());
    EXPECT_TRUE(link.ReadDeviceStatus()) << "the guard lets go at the end";
}

// 510 bytes served 256 per reply need two requests, at offsets 0 and 256, each carrying the access
// code "123456". The buffer is 529 bytes: 19 leading bytes plus the 510 data bytes, which start at
// offset 19. The whole buffer is raised once as frame type 4.
TEST_F(CommandTest, ReadSettings_TwoFramesOf256_StopsAt529) {
    const QByteArray data = SettingsData();
    port.SetResponder([&](const TDeviceFrame& r) { return ServeFrom(data, 4, r.Value(), 256); });
    EXPECT_TRUE(link.ReadSettings("123456", /*keepOnly=*/false));
    ASSERT_EQ(port.requests.size(), 2u);
    EXPECT_EQ(port.requests[0].Value(), 0);
    EXPECT_EQ(port.requests[1].Value(), 256);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(port.requests[0].AccessCode().data()), 6),
              "123456");
    ASSERT_EQ(link.SettingsBuffer().size(), 529);
    EXPECT_EQ(link.SettingsBuffer().mid(19), data);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].FrameType(), 4);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(raised[0].bytes.data()), 529),
              link.SettingsBuffer());
    EXPECT_TRUE(link.ErrorKey().isEmpty());
}

// All 510 bytes come in one reply, so one request is enough. keepOnly fills the buffer but raises
// nothing.
TEST_F(CommandTest, ReadSettings_KeepOnlyRaisesNothing) {
    const QByteArray data = SettingsData();
    port.SetResponder([&](const TDeviceFrame& r) { return ServeFrom(data, 4, r.Value(), 510); });
    EXPECT_TRUE(link.ReadSettings("1", /*keepOnly=*/true));
    EXPECT_EQ(port.requests.size(), 1u);
    EXPECT_EQ(link.SettingsBuffer().size(), 529);
    EXPECT_TRUE(raised.empty());
}

// Only offset 0 is answered. The read fails with ErrorNoResponse and raises nothing, since a
// partial buffer is never passed on.
TEST_F(CommandTest, ReadSettings_LaterFrameMissing_FailsAndPassesNothingOn) {
    link.SetResponseTimeoutMs(SilentTimeoutMs);
    const QByteArray data = SettingsData();
    port.SetResponder([&](const TDeviceFrame& r) {
        return r.Value() == 0 ? ServeFrom(data, 4, 0, 256) : QList<QByteArray>{};
    });
    EXPECT_FALSE(link.ReadSettings("1", false));
    EXPECT_EQ(link.ErrorKey(), "ErrorNoResponse");
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(link.LinkState(), csIdle);
}

// A refused access code ends the read after one request, with no second attempt.
TEST_F(CommandTest, ReadSettings_RefusedCode_FailsWithWrongPassword) {
    port.SetResponder([](const TDeviceFrame&) { return QList{Refusal(FrameTypeCodeRefused)}; });
    EXPECT_FALSE(link.ReadSettings("000000", false));
    EXPECT_EQ(link.ErrorKey(), "ErrorWrongPassword");
    EXPECT_EQ(port.requests.size(), 1u);
}

// Restore goes through ReadSettings with restore set. It sends frame type 10 with 0 as the first
// access-code byte even though a code was given, and an ack yields the message
// "SettingsRestoredOk".
TEST_F(CommandTest, RestoreFactorySettings_AckReportsSettingsRestoredOk) {
    QSignalSpy spy(&link, &TDataCommunicationT::ShowMessage);
    port.SetResponder([](const TDeviceFrame&) { return QList{Ack(10)}; });
    EXPECT_TRUE(link.ReadSettings("ignored", false, /*restore=*/true));
    ASSERT_EQ(port.requests.size(), 1u);
    EXPECT_EQ(port.requests[0].FrameType(), 10);
    EXPECT_EQ(port.requests[0].AccessCode()[0], 0);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toString(), "SettingsRestoredOk");
}

// The zero byte after "[Main]" ends the text, so no second request is made. TextBuffer still holds
// all 11 bytes received.
TEST_F(CommandTest, ProfileText_ZeroInFirstReply_NeedsOneRequest) {
    port.SetResponder([](const TDeviceFrame&) {
        return QList{DataReply(11, 0, QByteArray("[Main]\0rest", 11))};
    });
    EXPECT_TRUE(link.ReadDeviceProfileText());
    EXPECT_EQ(port.requests.size(), 1u);
    EXPECT_EQ(link.ProfileText(), "[Main]");
    EXPECT_EQ(link.TextBuffer().size(), 11);
}

// 601 bytes (600 non-zero bytes plus a closing zero) served 256 at a time take requests at 0, 256
// and 512. The third reply holds the last 89 bytes, including the zero.
TEST_F(CommandTest, ProfileText_SeveralReplies_RequestedAtTextSize) {
    const QByteArray text = NonZeroBytes(600) + QByteArray(1, '\0');
    port.SetResponder([&](const TDeviceFrame& r) { return ServeFrom(text, 11, r.Value(), 256); });
    EXPECT_TRUE(link.ReadDeviceProfileText());
    ASSERT_EQ(port.requests.size(), 3u);
    EXPECT_EQ(port.requests[1].Value(), 256);
    EXPECT_EQ(port.requests[2].Value(), 512);
    EXPECT_EQ(link.ProfileText(), text.left(600));
    EXPECT_TRUE(link.ErrorKey().isEmpty());
}

// The device never sends a zero byte. Reading stops once the buffer reaches MaxTransferSize, so it
// overshoots by at most one 510-byte reply. The call still returns true, and the key ErrorUnknown
// carries the failure.
TEST_F(CommandTest, ProfileText_DeviceThatNeverEnds_StopsAtTheBound) {
    port.SetResponder(
        [](const TDeviceFrame& r) { return QList{DataReply(11, r.Value(), NonZeroBytes(510))}; });
    EXPECT_TRUE(link.ReadDeviceProfileText());
    EXPECT_EQ(link.ErrorKey(), "ErrorUnknown");
    EXPECT_LE(link.TextBuffer().size(), TDataCommunicationT::MaxTransferSize + 510);
    EXPECT_EQ(link.LinkState(), csIdle);
}

// An ack with no data at offset 3 ends the transfer, so "abc" is the whole text.
TEST_F(CommandTest, ProfileText_EmptyAnswerEndsTheTransfer) {
    port.SetResponder([](const TDeviceFrame& r) {
        return r.Value() == 0 ? QList{DataReply(11, 0, "abc")} : QList{Ack(11)};
    });
    EXPECT_TRUE(link.ReadDeviceProfileText());
    EXPECT_EQ(port.requests.size(), 2u);
    EXPECT_EQ(link.ProfileText(), "abc");
}

// Bytes 2 and 3 hold the total length, low byte first; for example, 600 (0x258) gives 0x58, then
// 0x02.
QByteArray TableBlock(int total) {
    QByteArray block = NonZeroBytes(total, 3);
    block[2] = static_cast<char>(total & 0xFF);
    block[3] = static_cast<char>(total >> 8);
    return block;
}

// The length in the block header decides when to stop: 600 bytes at 256 per reply means offsets 0,
// 256 and 512.
TEST_F(CommandTest, ReadTableBlock_CollectsUntilTotalLength) {
    const QByteArray block = TableBlock(600);
    port.SetResponder([&](const TDeviceFrame& r) { return ServeFrom(block, 6, r.Value(), 256); });
    EXPECT_TRUE(link.ReadTableBlock("123456", 0));
    ASSERT_EQ(port.requests.size(), 3u);
    EXPECT_EQ(port.requests[2].Value(), 512);
    EXPECT_EQ(link.BlockBuffer(), block);
    EXPECT_TRUE(link.ErrorKey().isEmpty());
}

// Chunks are at most 256 bytes: 300 splits into 256 + 44, while 256 and 10 each go in one chunk.
// Each chunk uses frame type 7 and carries its offset. Afterwards bytes 0 and 1 hold the CRC16 of
// byte 2 to the end, low byte first.
TEST_F(CommandTest, WriteTableBlock_ChunksOf256AndRest) {
    const struct {
        int total;
        std::vector<int> chunkSizes;
    } cases[] = {{300, {256, 44}}, {256, {256}}, {10, {10}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        port.requests.clear();
        port.SetResponder([](const TDeviceFrame&) { return QList{Ack(7)}; });
        link.SetBlockBuffer(TableBlock(c.total));
        EXPECT_TRUE(link.WriteTableBlock("123456", 0));
        ASSERT_EQ(port.requests.size(), c.chunkSizes.size());
        int offset = 0;
        for (std::size_t i = 0; i < c.chunkSizes.size(); ++i) {
            EXPECT_EQ(port.requests[i].FrameType(), 7);
            EXPECT_EQ(port.requests[i].Value(), offset);
            EXPECT_EQ(static_cast<int>(port.requests[i].DataSize()), c.chunkSizes[i]);
            offset += c.chunkSizes[i];
        }
        const QByteArray& b = link.BlockBuffer();
        const uint16_t crc = Crc16(AsBytes(b), 2, static_cast<std::size_t>(b.size()) - 2);
        EXPECT_EQ(static_cast<uint8_t>(b[0]), crc & 0xFF);
        EXPECT_EQ(static_cast<uint8_t>(b[1]), crc >> 8);
        EXPECT_TRUE(link.ErrorKey().isEmpty());
    }
}

TEST_F(CommandTest, WriteTableBlock_LaterChunkUnanswered_EndsWithErrorNoResponse) {
    link.SetResponseTimeoutMs(SilentTimeoutMs);
    port.SetResponder(
        [](const TDeviceFrame& r) { return r.Value() == 0 ? QList{Ack(7)} : QList<QByteArray>{}; });
    link.SetBlockBuffer(TableBlock(300));
    // The call returns true while the key says ErrorNoResponse, so only the key shows that the
    // second chunk failed.
    EXPECT_TRUE(link.WriteTableBlock("1", 0));
    EXPECT_EQ(link.ErrorKey(), "ErrorNoResponse");
}

// The header claims 300 bytes but only 200 are present. The write is refused with ErrorUnknown
// before anything is sent.
TEST_F(CommandTest, WriteTableBlock_BlockClaimingMoreThanItHolds_SendsNothing) {
    QByteArray block = TableBlock(300);
    block.truncate(200);
    link.SetBlockBuffer(block);
    EXPECT_FALSE(link.WriteTableBlock("1", 0));
    EXPECT_EQ(link.ErrorKey(), "ErrorUnknown");
    EXPECT_TRUE(port.writes.isEmpty());
}

// An ack alone gives false with "ResponseOK", and a data reply gives true with an empty key. A
// refusal leads to the same packet being sent again. Three code refusals end after three writes,
// returning true with ErrorWrongPassword.
TEST_F(CommandTest, SendPacket_ResultsByReply) {
    const struct {
        const char* name;
        QList<QByteArray> replies; // one per attempt
        bool result;
        const char* key;
        std::size_t attempts;
    } cases[] = {
        {"ack", {Ack(5)}, false, "ResponseOK", 1},
        {"data", {DataReply(5, 0, "x")}, true, "", 1},
        {"refusal then ack", {Refusal(FrameTypeCodeRefused), Ack(5)}, false, "ResponseOK", 2},
        {"crc refusal then data",
         {Refusal(FrameTypeCrcRefused), DataReply(5, 0, "x")},
         true,
         "",
         2},
        {"three refusals",
         {Refusal(FrameTypeCodeRefused), Refusal(FrameTypeCodeRefused),
          Refusal(FrameTypeCodeRefused)},
         true,
         "ErrorWrongPassword",
         3},
    };
    const QByteArray packet = BuildRequest(5, 0, "123456", AsBytes(QByteArray(256, 'a')));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        port.requests.clear();
        port.writes.clear();
        std::size_t next = 0;
        // next advances once per attempt, so each write gets the next reply from the case.
        port.SetResponder([&](const TDeviceFrame&) { return QList{c.replies[next++]}; });
        EXPECT_EQ(link.SendPacket(packet), c.result);
        EXPECT_EQ(link.ErrorKey(), c.key);
        ASSERT_EQ(port.writes.size(), c.attempts);
        for (const QByteArray& w : port.writes)
            EXPECT_EQ(w, packet);
        EXPECT_EQ(link.LinkState(), csIdle);
        EXPECT_FALSE(port.IsOpen());
    }
}

// Two silent attempts, then data: the port is opened once per attempt, three times in all, and the
// packet is written three times.
TEST_F(CommandTest, SendPacket_TimeOut_ReopensPortAndSendsAgain) {
    link.SetResponseTimeoutMs(SilentTimeoutMs);
    int calls = 0;
    port.SetResponder([&](const TDeviceFrame&) {
        return ++calls < 3 ? QList<QByteArray>{} : QList{DataReply(5, 0, "x")};
    });
    EXPECT_TRUE(link.SendPacket(BuildRequest(5, 0, {})));
    EXPECT_EQ(port.openCount, 3);
    EXPECT_EQ(port.writes.size(), 3);
}

// The first attempt gets only 7 bytes of a frame and times out. The second attempt's full reply is
// still accepted, so the leftover bytes are not joined to the next reply.
TEST_F(CommandTest, PartialFrameFromTimedOutAttempt_DoesNotSpoilTheNext) {
    link.SetResponseTimeoutMs(SilentTimeoutMs);
    int calls = 0;
    port.SetResponder([&](const TDeviceFrame&) {
        const QByteArray full = DataReply(5, 0, "x");
        return ++calls == 1 ? QList{full.left(7)} : QList{full};
    });
    EXPECT_TRUE(link.SendPacket(BuildRequest(5, 0, {})));
    EXPECT_EQ(calls, 2);
}

// Records every position reported, in order.
class RecordingGauge : public TProgressGauge {
public:
    void SetProgress(int p) override { positions.push_back(p); }
    std::vector<int> positions;
};

// Starting the update always returns false, whether the device acks or refuses. Only the key tells
// them apart: empty after an ack, ErrorWrongPassword after a refusal. The gauge sees 2 and then 3,
// and the last request is frame type 9.
TEST_F(CommandTest, StartFirmwareUpdate_AckIsFalseWithEmptyKey) {
    const struct {
        QByteArray reply;
        const char* key;
    } cases[] = {{Ack(9), ""}, {Refusal(FrameTypeCodeRefused), "ErrorWrongPassword"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        RecordingGauge gauge;
        port.SetResponder([&](const TDeviceFrame&) { return QList{c.reply}; });
        EXPECT_FALSE(link.StartFirmwareUpdate("123456", &gauge));
        EXPECT_EQ(link.ErrorKey(), c.key);
        EXPECT_EQ(gauge.positions, (std::vector<int>{2, 3}));
        EXPECT_EQ(port.requests.back().FrameType(), 9);
    }
}

// Cuts each line by the length of a timestamp for the current time. This works as long as
// TimeStamp gives the same length for any time.
QStringList LogTexts() {
    QStringList texts;
    for (const QString& line : TDevLog::Instance().Lines())
        texts << line.mid(TDevLog::TimeStamp(QDateTime::currentDateTime()).size());
    return texts;
}

TEST_F(CommandTest, SendPacket_WritesTheConsoleLinesInOrder) {
    TDevLog::Instance().Clear();
    // Logging is on only around the send, so the expected lines come from this packet alone. They
    // show three attempts allowed and a wait of 15000 ms, since this test sets no time-out.
    TDevLog::Instance().SetEnabled(true);
    port.SetResponder([](const TDeviceFrame&) { return QList{DataReply(5, 0, "x")}; });
    EXPECT_TRUE(link.SendPacket(BuildRequest(5, 0, {})));
    TDevLog::Instance().SetEnabled(false);
    const QStringList expected = {"Sending packet.",
                                  "Send action is csWaitingForStatus [3]",
                                  "Waiting for result csDataReceived [1]",
                                  "Attempt count is [3]",
                                  "Packet send attempt [1]",
                                  "Current communication state is [3]",
                                  "And waiting for the response [15000 ms]",
                                  "While ended because communication state changed to [1]",
                                  "The response is as expected [1]",
                                  "Received response csDataReceived [1]"};
    EXPECT_EQ(LogTexts(), expected);
}

} // namespace
} // namespace r52::test

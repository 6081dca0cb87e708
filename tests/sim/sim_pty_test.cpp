// Starts the real r52sim and talks to it through a serial port on its
// pseudo-terminal, as the tool does.
#include "protocol/frame.h"

#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace r52 {
namespace {

constexpr int Bound = 30000; // ms; generous, only a hang reaches it

class SimPtyTest : public ::testing::Test {
protected:
    QProcess sim;
    QSerialPort port;

    // The port is closed before the simulator goes, and a simulator still running is killed and
    // waited for so no process outlives the test.
    void TearDown() override {
        port.close();
        if (sim.state() != QProcess::NotRunning) {
            sim.kill();
            sim.waitForFinished(Bound);
        }
    }

    // Starts the simulator and opens its terminal; the path is its first line.
    void Start(const QStringList& options) {
        sim.setProgram(QStringLiteral(R52_BIN_DIR "/r52sim"));
        // --exit-on-stdin-eof ends the simulator once this process closes its standard input.
        sim.setArguments(QStringList{"--exit-on-stdin-eof"} + options);
        sim.start();
        ASSERT_TRUE(sim.waitForStarted(Bound)) << sim.errorString().toStdString();
        // Waits until a whole first line is in; if a wait fails, the message shows what the
        // simulator wrote to its error stream.
        while (!sim.canReadLine())
            ASSERT_TRUE(sim.waitForReadyRead(Bound)) << sim.readAllStandardError().toStdString();
        const QString path = QString::fromLocal8Bit(sim.readLine()).trimmed();
        ASSERT_TRUE(path.startsWith(QLatin1String("/dev/"))) << path.toStdString();
        port.setPortName(path);
        // 9600 baud, 8 data bits, no parity, one stop bit and no flow control.
        port.setBaudRate(QSerialPort::Baud9600);
        port.setDataBits(QSerialPort::Data8);
        port.setParity(QSerialPort::NoParity);
        port.setStopBits(QSerialPort::OneStop);
        port.setFlowControl(QSerialPort::NoFlowControl);
        ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
    }

    // Sends a request and decodes replies byte by byte until one is whole;
    // frames that fail their check are counted and skipped.
    TDeviceFrame Exchange(const QByteArray& request, int* corrupt = nullptr) {
        EXPECT_EQ(port.write(request), request.size());
        QByteArray buffer;
        TDeviceFrame reply;
        for (;;) {
            // Waits only when nothing is buffered; a reply spread over several reads is assembled
            // across loop turns in `buffer`.
            if (port.bytesAvailable() == 0 && !port.waitForReadyRead(Bound)) {
                ADD_FAILURE() << "no reply";
                return reply;
            }
            for (const char c : port.readAll()) {
                const uint8_t b = static_cast<uint8_t>(c);
                // One byte at a time, so the reply is returned as soon as its last byte is
                // decoded.
                const DecodeStatus st = DecodeFrame(std::span<const uint8_t>(&b, 1), buffer, reply);
                if (st == DecodeStatus::Complete)
                    return reply;
                if (st == DecodeStatus::CrcError && corrupt != nullptr)
                    ++*corrupt;
            }
        }
    }
};

TEST_F(SimPtyTest, StatusRequest_GetsInformationRecord) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    const TDeviceFrame reply = Exchange(BuildRequest(1, 0, {}));
    ASSERT_EQ(ClassifyReply(reply), ReplyKind::DataReply);
    const auto data = reply.Data();
    ASSERT_GT(data.size(), 60u);
    EXPECT_STREQ(reinterpret_cast<const char*>(data.data() + 22), "V150512 R52C");
}

TEST_F(SimPtyTest, IdentityAndCodeOptions_ShowInTheReplies) {
    ASSERT_NO_FATAL_FAILURE(Start(
        {"--model", "R52", "--firmware", "V121122", "--serial", "258", "--admin-code", "2468"}));
    const TDeviceFrame status = Exchange(BuildRequest(1, 0, {}));
    EXPECT_STREQ(reinterpret_cast<const char*>(status.Data().data() + 22), "V121122 R52");
    // Serial 258 is 0x0102, sent low byte first: 2 at byte 43, 1 at byte 44.
    EXPECT_EQ(status.Data()[43], 2);
    EXPECT_EQ(status.Data()[44], 1);
    // --admin-code 2468 takes the place of 1234, which is now refused; 2468 opens the second
    // settings piece of 254 bytes.
    EXPECT_EQ(Exchange(BuildRequest(4, 0, "1234")).FrameType(), FrameTypeCodeRefused);
    EXPECT_EQ(Exchange(BuildRequest(4, 256, "2468")).DataSize(), 254u);
}

TEST_F(SimPtyTest, GarbageAndSplitReplies_StillDecode) {
    ASSERT_NO_FATAL_FAILURE(Start({"--garbage", "--split", "5"}));
    int corrupt = 0;
    const TDeviceFrame reply = Exchange(BuildRequest(1, 0, {}), &corrupt);
    // --garbage puts stray bytes before the reply, which decode as exactly one failed frame;
    // --split 5 sends the reply in five-byte pieces, which the byte-wise decoder joins.
    EXPECT_EQ(corrupt, 1); // the stray bytes
    EXPECT_EQ(ClassifyReply(reply), ReplyKind::DataReply);
}

TEST_F(SimPtyTest, StateFile_KeepsWrittenSettingsForTheNextRun) {
    QTemporaryDir dir;
    const QString state = dir.filePath("state.bin");
    ASSERT_NO_FATAL_FAILURE(Start({"--state-file", state}));
    QByteArray window(256, '\x5A');
    // The code field at 218 keeps 1234 so the second run can still read with it.
    window.replace(218, 6, QByteArray("1234\0\0", 6));
    EXPECT_EQ(ClassifyReply(Exchange(BuildRequest(5, 0, "1234", AsBytes(window)))),
              ReplyKind::Acknowledge);
    port.close();
    // The write must reach the state file through a normal exit, which the exit status and code
    // below confirm.
    sim.terminate(); // SIGTERM: a clean exit
    ASSERT_TRUE(sim.waitForFinished(Bound));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);

    ASSERT_NO_FATAL_FAILURE(Start({"--state-file", state}));
    const TDeviceFrame again = Exchange(BuildRequest(4, 0, "1234"));
    const auto d = again.Data();
    // The first 256-byte read of the new run returns the window written in the first run.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(d.data()), static_cast<qsizetype>(d.size())),
              window);
}

TEST_F(SimPtyTest, ExitAfter_EndsMidReply) {
    ASSERT_NO_FATAL_FAILURE(Start({"--exit-after", "1"}));
    // 19 bytes is the whole status request; the simulator exits partway through its first reply,
    // so no reply is read and only a clean exit is required.
    ASSERT_EQ(port.write(BuildRequest(1, 0, {})), 19);
    ASSERT_TRUE(port.waitForBytesWritten(Bound));
    ASSERT_TRUE(sim.waitForFinished(Bound));
    EXPECT_EQ(sim.exitCode(), 0);
}

TEST_F(SimPtyTest, EndOfStandardInput_EndsTheSimulator) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    // Closing its standard input is enough to end the simulator, because of --exit-on-stdin-eof.
    sim.closeWriteChannel();
    ASSERT_TRUE(sim.waitForFinished(Bound));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
}

} // namespace
} // namespace r52

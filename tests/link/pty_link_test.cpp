// The real serial transport with the link, against a minimal device on a
// pseudo-terminal that this test plays itself.
#include "link/data_communication.h"
#include "link/serial_port_transport.h"

#include <QSocketNotifier>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace r52 {
namespace {

// The device end: answers every complete request through `answer`.
class PtyDevice {
public:
    using Answer = std::function<QByteArray(const TDeviceFrame&)>;

    explicit PtyDevice(Answer answer) : answer_(std::move(answer)) {
        char name[128] = {};
        // A raw line, as a device's USB serial port is: no echo, no line editing.
        termios raw{};
        cfmakeraw(&raw);
        ok_ = openpty(&master_, &slave_, name, &raw, nullptr) == 0;
        path_ = QString::fromLocal8Bit(name);
        if (ok_) {
            notifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
            QObject::connect(notifier_.get(), &QSocketNotifier::activated,
                             [this] { OnReadable(); });
        }
    }
    ~PtyDevice() {
        notifier_.reset();
        if (ok_) {
            ::close(slave_);
            ::close(master_);
        }
    }
    bool ok() const { return ok_; }
    const QString& path() const { return path_; }
    // Writes bytes to the line now, whoever listens.
    void Send(const QByteArray& bytes) {
        ASSERT_EQ(::write(master_, bytes.constData(), static_cast<size_t>(bytes.size())),
                  bytes.size());
    }
    int requests = 0;

private:
    void OnReadable() {
        char bytes[1024];
        const ssize_t n = ::read(master_, bytes, sizeof bytes);
        if (n <= 0)
            return;
        TDeviceFrame request;
        if (DecodeFrame(QByteArray(bytes, n), buffer_, request) != DecodeStatus::Complete)
            return;
        ++requests;
        Send(answer_(request));
    }

    Answer answer_;
    int master_ = -1;
    int slave_ = -1; // held so the line stays up between exchanges
    bool ok_ = false;
    QString path_;
    QByteArray buffer_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

TEST(PtyLinkTest, StatusAndSettingsReadThroughARealSerialPort) {
    QByteArray settings(510, '\0');
    for (int i = 0; i < settings.size(); ++i)
        settings[i] = static_cast<char>(i);
    PtyDevice device([&](const TDeviceFrame& r) {
        if (r.FrameType() == 1)
            return BuildRequest(1, 0, {}, AsBytes(QByteArray(64, 'i')));
        return BuildRequest(4, r.Value(), {}, AsBytes(settings.mid(r.Value(), 256)));
    });
    ASSERT_TRUE(device.ok());

    TSerialPortTransport port(device.path());
    std::vector<TDeviceFrame> raised;
    TDataCommunicationT link(&port, [&](const TDeviceFrame& f) { raised.push_back(f); });
    link.SetTransportKind(TransportSerial);

    ASSERT_TRUE(link.ReadDeviceStatus()) << link.ErrorKey().toStdString();
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].DataSize(), 64u);
    ASSERT_TRUE(link.ReadSettings("123456", /*keepOnly=*/true)) << link.ErrorKey().toStdString();
    EXPECT_EQ(link.SettingsBuffer().mid(19), settings);
    EXPECT_EQ(device.requests, 3);
    EXPECT_FALSE(port.IsOpen());
}

// A device that answers after the tool gave up: the late reply waits in the
// line while the port is closed and must not pass for the next reply.
TEST(PtyLinkTest, ReplyArrivingAfterATimeOutIsNotTakenForTheNextOne) {
    QByteArray settings(510, '\0');
    for (int i = 0; i < settings.size(); ++i)
        settings[i] = static_cast<char>(255 - i);
    int requests = 0;
    PtyDevice device([&](const TDeviceFrame& r) {
        if (++requests == 1)
            return QByteArray(); // too slow this time
        return BuildRequest(4, r.Value(), {}, AsBytes(settings.mid(r.Value(), 256)));
    });
    ASSERT_TRUE(device.ok());
    TSerialPortTransport port(device.path());
    TDataCommunicationT link(&port, [](const TDeviceFrame&) {});
    link.SetTransportKind(TransportSerial);
    link.SetResponseTimeoutMs(200);

    EXPECT_FALSE(link.ReadDeviceStatus());
    EXPECT_EQ(link.ErrorKey(), "ErrorNoResponse");
    device.Send(BuildRequest(1, 0, {}, AsBytes(QByteArray(64, 'L')))); // the late status reply

    ASSERT_TRUE(link.ReadSettings("123456", /*keepOnly=*/true)) << link.ErrorKey().toStdString();
    ASSERT_EQ(link.SettingsBuffer().size(), 529);
    EXPECT_EQ(uint8_t(link.SettingsBuffer()[frame_offset::FrameType]), 4);
    EXPECT_EQ(link.SettingsBuffer().mid(19), settings);
}

} // namespace
} // namespace r52

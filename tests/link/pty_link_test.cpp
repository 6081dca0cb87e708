// The real serial transport with the link, against a minimal device on a
// pseudo-terminal that this test plays itself.
#include "link/data_communication.h"
#include "link/serial_port_transport.h"

#include <QSocketNotifier>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

namespace r52 {
namespace {

// The device end: answers every complete request through `answer`.
class PtyDevice {
public:
    using Answer = std::function<QByteArray(const TDeviceFrame&)>;

    explicit PtyDevice(Answer answer) : answer_(std::move(answer)) {
        char name[128] = {};
        ok_ = openpty(&master_, &slave_, name, nullptr, nullptr) == 0;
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
        const QByteArray reply = answer_(request);
        EXPECT_EQ(::write(master_, reply.constData(), static_cast<size_t>(reply.size())),
                  reply.size());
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

} // namespace
} // namespace r52

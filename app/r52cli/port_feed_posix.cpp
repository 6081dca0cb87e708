// Ports named on standard input, one a line, as though each device had just
// been plugged in: for scripts that learn of devices their own way, and for
// tests that hand over simulator ports one after another.
#include "port_feed.h"

#include <QSocketNotifier>
#include <cerrno>
#include <unistd.h>

namespace r52::cli {

namespace {

class TStdinPortArrivals final : public TPortArrivals {
public:
    [[nodiscard]] bool Start(QString&) override {
        notifier_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { ReadSome(); });
        return true;
    }

private:
    // Takes what is there; each whole line is a port. The end of the input
    // (or an error) ends the arrivals.
    void ReadSome() {
        char buffer[512];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (n <= 0) {
            notifier_->setEnabled(false);
            emit Ended();
            return;
        }
        pending_.append(buffer, n);
        for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
            const QString port = QString::fromLocal8Bit(pending_.left(end)).trimmed();
            pending_.remove(0, end + 1);
            if (!port.isEmpty())
                emit Arrived(port);
        }
    }

    QSocketNotifier* notifier_ = nullptr;
    QByteArray pending_;
};

} // namespace

std::unique_ptr<TPortArrivals> StdinPortArrivals() {
    return std::make_unique<TStdinPortArrivals>();
}

} // namespace r52::cli

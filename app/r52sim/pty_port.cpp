/*
 * Gives the simulator its line: Open creates a pseudo-terminal, keeps both ends and puts the slave
 * in raw 9600-baud mode. Reads and writes go to the non-blocking master, and Close, also run by
 * the destructor, releases both descriptors.
 */
#include "pty_port.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace r52 {
namespace {

bool MakeRaw(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return false;
    cfmakeraw(&t);
    t.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
    // The speed matches the device's line, which the paced replies also assume.
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

QString Failure(const char* what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(strerror(errno)));
}

} // namespace

TPtyPort::~TPtyPort() {
    Close();
}

void TPtyPort::Close() {
    if (slave_ >= 0)
        close(slave_);
    if (master_ >= 0)
        close(master_);
    slave_ = master_ = -1;
}

bool TPtyPort::Open(QString& error) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        // errno is read at once, from whichever of the three calls failed.
        error = Failure("cannot create a pseudo-terminal");
        return false;
    }
    const char* name = ptsname(master_);
    if (name == nullptr) {
        error = Failure("ptsname");
        return false;
    }
    slavePath_ = QString::fromLocal8Bit(name);
    slave_ = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave_ < 0 || !MakeRaw(slave_)) {
        error = Failure("cannot set up the terminal");
        return false;
    }
    return true;
}

QByteArray TPtyPort::ReadAvailable() {
    QByteArray out;
    if (master_ < 0)
        return out;
    char chunk[1024];
    for (;;) {
        const ssize_t n = read(master_, chunk, sizeof chunk);
        // A result of 0, or -1 with EAGAIN once the line is empty, ends the drain; an error then
        // looks like no data.
        if (n <= 0)
            break;
        out.append(chunk, static_cast<qsizetype>(n));
    }
    return out;
}

qsizetype TPtyPort::Write(const QByteArray& bytes) {
    const ssize_t n = write(master_, bytes.constData(), static_cast<size_t>(bytes.size()));
    if (n >= 0)
        return static_cast<qsizetype>(n);
    // A full line or an interrupted call counts as 0 bytes written, so the caller tries again.
    return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
}

} // namespace r52

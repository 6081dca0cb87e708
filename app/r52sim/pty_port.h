#pragma once

#include <QByteArray>
#include <QString>

namespace r52 {

// The master side of a pseudo-terminal in raw mode, non-blocking. The
// simulator keeps the slave open itself as well, so that the master does not
// see a hang-up each time the tool closes its port between exchanges.
class TPtyPort {
public:
    TPtyPort() = default;
    TPtyPort(const TPtyPort&) = delete;
    TPtyPort& operator=(const TPtyPort&) = delete;
    ~TPtyPort();

    [[nodiscard]] bool Open(QString& error);
    // Closes both sides: the terminal's path disappears. Reads then give
    // nothing and Fd() is -1.
    void Close();
    [[nodiscard]] QString SlavePath() const { return slavePath_; }
    [[nodiscard]] int Fd() const { return master_; }

    // Bytes waiting on the line (empty when there are none).
    [[nodiscard]] QByteArray ReadAvailable();
    // Writes what the line takes now; returns the number of bytes written
    // (0 when it is full) or -1 on an error.
    [[nodiscard]] qsizetype Write(const QByteArray& bytes);

private:
    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
};

} // namespace r52

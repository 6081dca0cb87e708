#pragma once

#include <QProcess>
#include <QString>

namespace r52 {

// The simulated R52 (r52sim) that `r52config --demo` runs beside itself. It
// ends with this object, and with this process even when that is killed.
class TDemoDevice {
public:
    static constexpr int StartBoundMs = 15000;

    TDemoDevice() = default;
    TDemoDevice(const TDemoDevice&) = delete;
    TDemoDevice& operator=(const TDemoDevice&) = delete;
    ~TDemoDevice();

    // Starts `programDir`/r52sim and waits (bounded) for its first lines: the
    // path of its terminal and the access codes it holds. False with a
    // sentence in Error() when it is missing, does not start or does not name
    // a terminal and its codes.
    [[nodiscard]] bool Start(const QString& programDir, int boundMs = StartBoundMs);
    [[nodiscard]] QString PortPath() const { return portPath_; }
    // The simulated device's access codes, as its data holds them.
    [[nodiscard]] QString AdminCode() const { return adminCode_; }
    [[nodiscard]] QString UserCode() const { return userCode_; }
    [[nodiscard]] QString Error() const { return error_; }
    [[nodiscard]] qint64 ProcessId() const { return process_.processId(); }
    void Stop();

private:
    [[nodiscard]] bool Fail(const QString& error);
    [[nodiscard]] bool WaitForLine(int boundMs);
    [[nodiscard]] bool ReadCodes(int boundMs);

    QProcess process_;
    QString portPath_;
    QString adminCode_;
    QString userCode_;
    QString error_;
};

} // namespace r52

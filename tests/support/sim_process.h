#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace r52::test {

// A running r52sim for one test. It exits with the test: stdin closing ends
// it, and the destructor kills what is left, so nothing outlives the test.
class SimProcess {
public:
    SimProcess() = default;
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;
    ~SimProcess();

    // Starts the simulator with `options` and waits (bounded) for its first
    // output line, the path of its terminal. False when it did not start;
    // Error() then says why.
    [[nodiscard]] bool Start(const QStringList& options = {});
    [[nodiscard]] const QString& PortPath() const { return portPath_; }
    [[nodiscard]] QString Error() const { return error_; }
    // Ends the simulator now (its port disappears).
    void Stop();

private:
    QProcess process_;
    QString portPath_;
    QString error_;
};

} // namespace r52::test

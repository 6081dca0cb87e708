#pragma once

// The simulator on a paced line for one benchmark; it ends with the benchmark
// (stdin closing ends it, and what is left is killed).
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace r52::bench {

inline constexpr int SimStartBoundMs = 30000; // only a hang reaches it

class TPacedSim {
public:
    explicit TPacedSim(const QByteArray& adminCode, const QStringList& extraArgs = {}) {
        process_.setProgram(QStringLiteral(R52_SIM_PATH));
        process_.setArguments(QStringList{"--paced", "--exit-on-stdin-eof", "--admin-code",
                                          QString::fromLatin1(adminCode)} +
                              extraArgs);
        process_.start();
        if (!process_.waitForStarted(SimStartBoundMs))
            return;
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(SimStartBoundMs))
                return;
        path_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
    }
    TPacedSim(const TPacedSim&) = delete;
    TPacedSim& operator=(const TPacedSim&) = delete;
    ~TPacedSim() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(SimStartBoundMs);
    }
    // The simulator's terminal; empty when it did not start.
    [[nodiscard]] const QString& Path() const { return path_; }

private:
    QProcess process_;
    QString path_;
};

} // namespace r52::bench

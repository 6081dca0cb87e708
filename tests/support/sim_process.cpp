/*
 * Runs the simulator as a child process for one test. Start passes the exit-on-stdin-eof flag
 * before the test's options and takes the first output line as the port path. Stop, also run by
 * the destructor, closes stdin and kills the process after five seconds.
 */
#include "sim_process.h"

namespace r52::test {

namespace {
constexpr int StartBoundMs = 30000; // only a hang reaches it
}

SimProcess::~SimProcess() {
    Stop();
}

bool SimProcess::Start(const QStringList& options) {
    process_.setProgram(QStringLiteral(R52_SIM_PATH));
    process_.setArguments(QStringList{QStringLiteral("--exit-on-stdin-eof")} + options);
    process_.start();
    if (!process_.waitForStarted(StartBoundMs)) {
        error_ = process_.errorString();
        return false;
    }
    // Waits again until a whole line is buffered; a bounded silence reports stderr instead.
    while (!process_.canReadLine()) {
        if (!process_.waitForReadyRead(StartBoundMs)) {
            error_ = QString::fromLocal8Bit(process_.readAllStandardError());
            return false;
        }
    }
    portPath_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
    // Succeeds only for device paths such as "/dev/pts/3".
    return portPath_.startsWith(QLatin1String("/dev/"));
}

void SimProcess::Stop() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(StartBoundMs);
    }
}

} // namespace r52::test

#include "demo_device.h"

#include "i18n/win1252.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace r52 {

namespace {

constexpr int StopBoundMs = 3000;

// Runs in the child between fork and exec: the simulator gets SIGTERM when
// the tool dies, however it dies. A tool that died before this line ran
// leaves the child with another parent; then it ends at once.
void TieToParent(pid_t parent) {
    (void)::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent)
        ::_exit(1);
}

} // namespace

TDemoDevice::~TDemoDevice() {
    Stop();
}

bool TDemoDevice::Fail(const QString& error) {
    error_ = error;
    Stop();
    return false;
}

bool TDemoDevice::Start(const QString& programDir, int boundMs) {
    const QString program = QDir(programDir).filePath(QStringLiteral("r52sim"));
    if (!QFileInfo(program).isExecutable())
        return Fail(QStringLiteral("The simulated device %1 was not found; it is built and "
                                   "installed beside r52config.")
                        .arg(program));
    const pid_t parent = ::getpid();
    process_.setChildProcessModifier([parent] { TieToParent(parent); });
    process_.setProgram(program);
    // Its standard input stays open while the tool runs: one more way it ends with us.
    process_.setArguments({QStringLiteral("--exit-on-stdin-eof"), QStringLiteral("--print-codes")});
    process_.start();
    if (!process_.waitForStarted(boundMs))
        return Fail(QStringLiteral("The simulated device %1 could not be started: %2.")
                        .arg(program, process_.errorString()));
    if (!WaitForLine(boundMs))
        return false;
    portPath_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
    if (!portPath_.startsWith(QLatin1String("/dev/")))
        return Fail(QStringLiteral("The simulated device %1 named no terminal (it said '%2').")
                        .arg(program, portPath_));
    return ReadCodes(boundMs);
}

// The line "access-codes<TAB>admin<TAB>user"; the codes are Windows-1252 text.
bool TDemoDevice::ReadCodes(int boundMs) {
    if (!WaitForLine(boundMs))
        return false;
    QByteArray line = process_.readLine();
    line.chop(line.endsWith('\n') ? 1 : 0);
    const QList<QByteArray> parts = line.split('\t');
    if (parts.size() != 3 || parts[0] != "access-codes")
        return Fail(QStringLiteral("The simulated device %1 did not name its access codes.")
                        .arg(process_.program()));
    adminCode_ = DecodeWindows1252(parts[1]);
    userCode_ = DecodeWindows1252(parts[2]);
    return true;
}

bool TDemoDevice::WaitForLine(int boundMs) {
    const QDeadlineTimer deadline(boundMs);
    while (!process_.canReadLine()) {
        const auto left = static_cast<int>(deadline.remainingTime());
        if (left > 0 && process_.waitForReadyRead(left))
            continue;
        if (process_.canReadLine())
            break;
        const QString said = QString::fromLocal8Bit(process_.readAllStandardError()).trimmed();
        return Fail(
            QStringLiteral("The simulated device %1 did not get ready%2.")
                .arg(process_.program(), said.isEmpty() ? QString() : QStringLiteral(": ") + said));
    }
    return true;
}

void TDemoDevice::Stop() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.closeWriteChannel();
    if (process_.waitForFinished(StopBoundMs))
        return;
    process_.terminate();
    if (!process_.waitForFinished(StopBoundMs)) {
        process_.kill();
        process_.waitForFinished(StopBoundMs);
    }
}

} // namespace r52

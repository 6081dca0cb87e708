/*
 * Runs the simulator on one thread around ppoll: each pass waits for the pseudo-terminal, a signal
 * or standard input, hands arrived bytes to the session, queues the reply steps in outbox_, writes
 * those that are due and closes the line once a firmware start asks for it. The timing fields
 * nextDue_, leaveAt_ and lastByte_ feed PollTimeout, so the loop sleeps until the next thing it
 * has to do.
 */
#include "sim_loop.h"

#include "pty_port.h"
#include "sim_state.h"

#include <QTextStream>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace r52 {
namespace {

// Self-pipe: the handler writes a byte to [1] and the loop polls [0], so SIGTERM and SIGINT arrive
// as an ordinary readable descriptor.
int signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char b = 1;
    [[maybe_unused]] const ssize_t n = write(signalPipe[1], &b, 1);
}

bool InstallSignalHandlers() {
    if (pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) != 0)
        return false;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // Ignored so that writing to a terminal whose reader is gone fails with an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

timespec ToTimespec(std::chrono::steady_clock::duration d) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

void Warn(const QString& text) {
    QTextStream(stderr) << "r52sim: " << text << Qt::endl;
}

} // namespace

int TSimLoop::Run() {
    if (!InstallSignalHandlers()) {
        Warn(QStringLiteral("cannot install signal handlers"));
        return 1;
    }
    savedChanges_ = device_.Changes();
    while (!finished_) {
        // POLLOUT is asked for only while a write is stuck, and a -1 descriptor makes poll skip
        // standard input when exitOnStdinEof is off.
        pollfd fds[3] = {{port_.Fd(), short(POLLIN | (blocked_ ? POLLOUT : 0)), 0},
                         {signalPipe[0], POLLIN, 0},
                         {options_.exitOnStdinEof ? STDIN_FILENO : -1, POLLIN, 0}};
        const auto timeout = PollTimeout();
        const timespec ts = ToTimespec(timeout.value_or(Clock::duration::zero()));
        // A null timeout blocks until an event, and EINTR is harmless because the signal's byte
        // shows up on the pipe.
        if (ppoll(fds, 3, timeout ? &ts : nullptr, nullptr) < 0 && errno != EINTR)
            return 1;
        if (fds[1].revents != 0)
            return 0;
        if (fds[2].revents != 0) {
            char sink[256];
            // Input is thrown away, and only end of file or a read error ends the run.
            if (read(STDIN_FILENO, sink, sizeof sink) <= 0)
                return 0;
        }
        blocked_ = blocked_ && (fds[0].revents & POLLOUT) == 0;
        if (!TakeRequests() || !WriteDueSteps())
            return 1;
        LeaveLineWhenDue();
    }
    return 0;
}

bool TSimLoop::TakeRequests() {
    const QByteArray bytes = port_.ReadAvailable();
    const auto now = Clock::now();
    if (bytes.isEmpty()) {
        if (session_.HasPartialRequest() && now - lastByte_ >= PartialRequestTimeout)
            session_.DropPartialRequest();
        return true;
    }
    lastByte_ = now;
    for (TReplyPlan& plan : session_.Receive(AsBytes(bytes))) {
        for (std::size_t i = 0; i < plan.steps.size(); ++i) {
            // Only an empty queue restarts the schedule from now. Otherwise this step's pause is
            // added when the step before it leaves, in WriteDueSteps.
            if (outbox_.empty())
                nextDue_ = now + plan.steps[i].pauseBefore;
            const bool last = i + 1 == plan.steps.size();
            outbox_.push_back(
                {std::move(plan.steps[i]), plan.exitAfter && last, plan.leaveLine && last});
        }
        // A plan with no steps has no queued step to carry its exit, so the loop ends here.
        if (plan.exitAfter && plan.steps.empty())
            finished_ = true;
    }
    SaveIfChanged();
    return true;
}

// Steps are due one after the other, each its pause after the one before,
// so pacing does not drift with the loop's own delays.
bool TSimLoop::WriteDueSteps() {
    while (!outbox_.empty() && !blocked_ && Clock::now() >= nextDue_) {
        TQueuedStep& q = outbox_.front();
        const qsizetype n = port_.Write(q.step.bytes);
        if (n < 0)
            return false;
        // A partial write leaves the rest at the front and waits for POLLOUT.
        q.step.bytes.remove(0, n);
        if (!q.step.bytes.isEmpty()) {
            blocked_ = true;
            break;
        }
        if (q.exitAfter)
            finished_ = true;
        if (q.leaveLine)
            leaveAt_ = Clock::now() + LeaveLineDelay;
        outbox_.pop_front();
        // The next due time counts from the previous due time, not from now. Steps 4 ms apart stay
        // due at 0, 4 and 8 ms even if a pass wakes late.
        if (!outbox_.empty())
            nextDue_ +=
                std::chrono::duration_cast<Clock::duration>(outbox_.front().step.pauseBefore);
    }
    return true;
}

// To the microsecond: a wait rounded up to whole milliseconds made every paced
// reply end up to a millisecond late, which the tool's timing then showed.
std::optional<TSimLoop::Clock::duration> TSimLoop::PollTimeout() const {
    std::optional<Clock::time_point> wake;
    if (!outbox_.empty() && !blocked_)
        wake = nextDue_;
    if (leaveAt_)
        wake = wake ? std::min(*wake, *leaveAt_) : *leaveAt_;
    if (session_.HasPartialRequest()) {
        const auto forget = lastByte_ + PartialRequestTimeout;
        wake = wake ? std::min(*wake, forget) : forget;
    }
    if (!wake)
        return std::nullopt;
    // A wake time that has already passed becomes zero, so ppoll returns at once.
    return std::max(Clock::duration::zero(), *wake - Clock::now());
}

// Like the USB serial port of a device that switched to its upload disk, the
// terminal's path disappears; the simulator runs on until it is stopped.
void TSimLoop::LeaveLineWhenDue() {
    if (!leaveAt_ || Clock::now() < *leaveAt_)
        return;
    leaveAt_.reset();
    outbox_.clear();
    port_.Close();
    Warn(QStringLiteral("firmware update started: the device left the serial line"));
}

void TSimLoop::SaveIfChanged() {
    if (options_.stateFile.isEmpty() || device_.Changes() == savedChanges_)
        return;
    QString error;
    if (!SaveSimState(options_.stateFile, device_, error))
        Warn(error);
    // This is updated even when saving failed, so the warning is not repeated until the device
    // changes again.
    savedChanges_ = device_.Changes();
}

} // namespace r52

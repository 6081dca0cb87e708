#pragma once

#include "sim_session.h"

#include <QString>
#include <chrono>
#include <deque>
#include <optional>

namespace r52 {

class TPtyPort;

struct TSimLoopOptions {
    bool exitOnStdinEof = false;
    QString stateFile; // empty: nothing is kept between runs
};

// The simulator's main loop: reads requests from the pseudo-terminal, writes
// the planned replies on time, and ends on SIGTERM/SIGINT, on end of standard
// input (when asked to) or when a fault plan says so.
class TSimLoop {
public:
    TSimLoop(TPtyPort& port, R52SimDevice& device, TSimSession& session, TSimLoopOptions options)
        : port_(port), device_(device), session_(session), options_(std::move(options)) {}

    // Returns the exit status.
    [[nodiscard]] int Run();

private:
    using Clock = std::chrono::steady_clock;
    struct TQueuedStep {
        TWriteStep step;
        bool exitAfter = false;
        bool leaveLine = false;
    };

    [[nodiscard]] bool TakeRequests();
    [[nodiscard]] bool WriteDueSteps();
    // How long the loop may sleep; nothing when only input can wake it.
    [[nodiscard]] std::optional<Clock::duration> PollTimeout() const;
    void SaveIfChanged();
    void LeaveLineWhenDue();

    TPtyPort& port_;
    R52SimDevice& device_;
    TSimSession& session_;
    TSimLoopOptions options_;
    std::deque<TQueuedStep> outbox_;
    Clock::time_point nextDue_{};
    Clock::time_point lastByte_{};
    uint64_t savedChanges_ = 0;
    bool blocked_ = false; // the line is full: wait until it takes bytes again
    bool finished_ = false;
    std::optional<Clock::time_point> leaveAt_; // when the terminal closes
};

// A request that stops arriving half-way is forgotten after this much silence.
inline constexpr std::chrono::milliseconds PartialRequestTimeout{1000};
// After acknowledging the firmware start the device leaves the line: its
// terminal disappears this long after the reply, time for the tool to read it.
inline constexpr std::chrono::milliseconds LeaveLineDelay{500};

} // namespace r52

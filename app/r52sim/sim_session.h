#pragma once

#include "sim_device.h"

#include <QByteArray>
#include <chrono>
#include <span>
#include <vector>

namespace r52 {

// Named failure modes. Request numbers count from 1 over every request the
// device has taken in, including those with a wrong check value; 0 (or -1 for
// silentAfter) means off.
struct TSimFaults {
    int split = 0;        // write every reply in pieces of this many bytes
    int corruptReply = 0; // flip the last byte of the reply to this request
    int silentAfter = -1; // answer this many requests, then nothing
    int refuseOnce = 0;   // refuse this request's code once (0xFD)
    bool garbage = false; // stray bytes before the first reply
    int exitAfter = 0;    // write half of this request's reply, then exit
    bool paced = false;   // take requests and write replies at the line's rate, 960 bytes/s
    // After each whole settings write, change the stored byte at this data
    // offset (0..509), as a device whose memory or firmware alters what it
    // took would; -1 off.
    int changeAfterWrite = -1;
};

// One write to the line, made `pauseBefore` after the previous one was due.
struct TWriteStep {
    QByteArray bytes;
    std::chrono::microseconds pauseBefore{0};
};

// How one reply goes out.
struct TReplyPlan {
    std::vector<TWriteStep> steps;
    bool exitAfter = false; // the program ends once these steps are written
    bool leaveLine = false; // the device leaves the serial line after these steps
};

// The stray bytes of the garbage fault: a length field no frame can have, so
// a receiver drops them as soon as it has read two bytes, whichever way the
// two arrive, and starts the next frame afresh.
inline constexpr char GarbageBytes[] = "\xFF\xFF";
inline constexpr std::chrono::milliseconds GarbagePause{100};
inline constexpr std::chrono::milliseconds SplitPause{20};
inline constexpr int PacedPieceSize = 4;
inline constexpr int LineBytesPerSecond = 960; // 9600 baud, 10 bits per byte

// Turns the bytes that arrive on the line into requests for the device and
// the device's replies into write plans, with the faults applied.
class TSimSession {
public:
    TSimSession(R52SimDevice& device, TSimFaults faults) : device_(device), faults_(faults) {}

    // One plan per request completed by `bytes` (several when several arrive
    // together); a request that gets no answer yields no plan.
    [[nodiscard]] std::vector<TReplyPlan> Receive(std::span<const uint8_t> bytes);

    [[nodiscard]] bool HasPartialRequest() const { return !buffer_.isEmpty(); }
    // Forgets a request that stopped arriving half-way.
    void DropPartialRequest() { buffer_.clear(); }
    [[nodiscard]] int RequestCount() const { return requests_; }
    // The device acknowledged the start of a firmware update: it answers
    // nothing more on this line.
    [[nodiscard]] bool LeftLine() const { return left_; }

private:
    [[nodiscard]] std::optional<TReplyPlan> Handle(DecodeStatus status,
                                                   const TDeviceFrame& request);
    [[nodiscard]] TReplyPlan Plan(QByteArray reply, int request);
    void AfterWrite(const TDeviceFrame& request, const TDeviceFrame& reply);
    void AddPieces(TReplyPlan& plan, const QByteArray& bytes,
                   std::chrono::microseconds firstPause) const;

    R52SimDevice& device_;
    TSimFaults faults_;
    QByteArray buffer_;
    int requests_ = 0;
    bool replied_ = false;
    bool left_ = false; // the device took the firmware start and talks no more
};

} // namespace r52

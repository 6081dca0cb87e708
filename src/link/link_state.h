#pragma once

#include <QString>
#include <cstdint>
#include <initializer_list>

namespace r52 {

// What the link waits for and how the last reply ended. The numbers are the
// ones the developer console shows; 4, 11 and 18 and above are unused.
enum class TLinkState : uint8_t {
    csIdle = 0,
    csDataReceived = 1,
    csWaitingForReply = 2,
    csWaitingForStatus = 3,
    csResponseOK = 5,
    csErrorUnknown = 6,
    csErrorAbort = 7,
    csResponseWrongPassword = 8,
    csResponseCRCError = 9,
    csVersionOK = 10,
    csReceiveError = 12,
    csNoConnection = 13,
    csWaitingForBlock = 14,
    csWaitingForBlockAck = 15,
    csWaitingForText = 16,
    csWaitingForSettings = 17,
};

[[nodiscard]] constexpr int StateNumber(TLinkState s) {
    return static_cast<int>(s);
}

// A set of link states (values 0..31), as the exchange primitive takes them.
class TStateSet {
public:
    constexpr TStateSet() = default;
    constexpr TStateSet(std::initializer_list<TLinkState> states) {
        for (TLinkState s : states)
            bits_ |= Bit(s);
    }
    [[nodiscard]] constexpr bool Contains(TLinkState s) const { return (bits_ & Bit(s)) != 0; }

private:
    static constexpr uint32_t Bit(TLinkState s) { return uint32_t{1} << (StateNumber(s) & 31); }
    uint32_t bits_ = 0;
};

// The message key of a state that is not among the accepted ones; empty for
// the unused values.
[[nodiscard]] QString KeyForState(TLinkState s);

} // namespace r52

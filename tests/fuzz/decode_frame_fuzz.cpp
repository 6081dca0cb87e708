#include "protocol/frame.h"

#include <cstddef>
#include <cstdint>

// Feeds the input in blocks of varying size, as a serial port would, and
// checks that every decoded frame passes its own check value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    QByteArray buffer;
    r52::TDeviceFrame frame;
    std::size_t pos = 0;
    while (pos < size) {
        const std::size_t block = 1 + data[pos] % 64;
        const std::size_t n = std::min(block, size - pos);
        const auto status =
            r52::DecodeFrame(std::span<const uint8_t>(data + pos, n), buffer, frame);
        if (status == r52::DecodeStatus::Complete && !r52::CheckFrameCrc(frame))
            __builtin_trap();
        if (buffer.size() > static_cast<qsizetype>(r52::FrameMaxSize + 64))
            __builtin_trap(); // the buffer never holds more than one frame and a block
        pos += n;
    }
    return 0;
}

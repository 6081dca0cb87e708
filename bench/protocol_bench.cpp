// Checksum and frame codec throughput over a largest frame, each beside a
// plain copy of the same bytes ("/baseline").
#include "protocol/crc16.h"
#include "protocol/frame.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

// The data bytes follow i * 13 + 1, wrapping at 256 (0 gives 1, 1 gives 14, 20 gives 5), so no run
// is all zero or all equal. The checksum is set last, after the data, so the frame is consistent.
r52::TDeviceFrame LargestFrame() {
    r52::TDeviceFrame f;
    std::vector<uint8_t> data(r52::FrameMaxDataSize);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 13 + 1);
    r52::InitFrame(f, 4, 0, "1234");
    r52::SetFrameData(f, data);
    r52::SetFrameCrc(f);
    return f;
}

// The same bytes copied once per iteration. DoNotOptimize and ClobberMemory keep the compiler from
// dropping the copy.
void CopyBaseline(benchmark::State& state) {
    const auto frame = LargestFrame();
    QByteArray out(static_cast<qsizetype>(r52::FrameMaxSize), '\0');
    for (auto _ : state) {
        out.detach();
        std::memcpy(out.data(), frame.bytes.data(), frame.bytes.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Every benchmark here counts FrameMaxSize bytes per iteration, so their rates compare
    // directly.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(r52::FrameMaxSize));
}

void Crc16(benchmark::State& state) {
    const auto frame = LargestFrame();
    for (auto _ : state)
        benchmark::DoNotOptimize(r52::Crc16(frame.bytes));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(r52::FrameMaxSize));
}

void Encode(benchmark::State& state) {
    const auto frame = LargestFrame();
    for (auto _ : state)
        benchmark::DoNotOptimize(r52::EncodeFrame(frame));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(r52::FrameMaxSize));
}

// The wire bytes are encoded once, outside the loop. The buffer and the output frame are reused by
// every iteration, so only decoding is timed.
void Decode(benchmark::State& state) {
    const QByteArray wire = r52::EncodeFrame(LargestFrame());
    QByteArray buffer;
    r52::TDeviceFrame out;
    for (auto _ : state)
        benchmark::DoNotOptimize(r52::DecodeFrame(wire, buffer, out));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(r52::FrameMaxSize));
}

} // namespace

// One copy baseline is registered under three names, so each codec's "/baseline" prints beside it.
BENCHMARK(CopyBaseline)->Name("Crc16/baseline");
BENCHMARK(Crc16)->Name("Crc16/largest_frame");
BENCHMARK(CopyBaseline)->Name("Encode/baseline");
BENCHMARK(Encode)->Name("Encode/largest_frame");
BENCHMARK(CopyBaseline)->Name("Decode/baseline");
BENCHMARK(Decode)->Name("Decode/largest_frame");

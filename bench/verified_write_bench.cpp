// The cost of the check after a write: a verified settings write (two frames,
// then the settings read back and compared, as `r52cli write` and the window
// do) through a device session against `r52sim --paced`, beside the time its
// request and reply bytes need on the wire at 9600 baud 8N1 ("/baseline").
// The check adds one settings read, so the ratio should stay near 1; the
// target is at most 1.05.
#include "counting_transport.h"
#include "paced_sim.h"
#include "settings/field_table.h"
#include "settings/verified_write.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

using r52::bench::TCountingTransport;
using r52::bench::TPacedSim;

constexpr int ResponseTimeoutMs = 15000;
constexpr int WritesPerRun = 3; // the scheduler's noise averages out
const QByteArray AdminCode = "1234";

// The wire time of the last measured run, for its baseline.
double& LastWireSeconds() {
    static double seconds = 0;
    return seconds;
}

void VerifiedWrite(benchmark::State& state) {
    TPacedSim sim(AdminCode);
    TCountingTransport port(sim.Path());
    r52::TDeviceSession session(port, ResponseTimeoutMs);
    r52::TDeviceReadout device;
    if (sim.Path().isEmpty() || !session.Connect() || !session.ReadAll(AdminCode, device)) {
        state.SkipWithError("r52sim did not start or answer");
        return;
    }
    const r52::TConfigView view = r52::MakeConfigView(device, AdminCode);
    for (auto _ : state) {
        port.bytes = 0;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < WritesPerRun; ++i) {
            // As a write does: the two frames, then the read back.
            r52::TWriteResult result;
            if (!session.WriteSettingsImage(device.settingsRecord, AdminCode)) {
                state.SkipWithError("the write failed");
                return;
            }
            r52::VerifyWrite(session.Link(), view, device.settingsRecord, AdminCode, {}, result);
            if (!result.Succeeded() || result.verify.result != r52::TVerifyResult::Passed) {
                state.SkipWithError("the verified write failed");
                return;
            }
        }
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) * 1e-9);
        LastWireSeconds() = port.WireSeconds();
    }
    state.counters["wire_ms"] = LastWireSeconds() * 1e3;
}

// Computed, not measured: the bytes of the measured run at the line's rate.
void VerifiedWriteBaseline(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(LastWireSeconds());
}

} // namespace

BENCHMARK(VerifiedWrite)
    ->Name("VerifiedWrite/paced_sim")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(VerifiedWriteBaseline)
    ->Name("VerifiedWrite/baseline")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Several devices at once: the time to write N paced simulators side by side
// (one device session per port, as `r52cli write --port A --port B ...`) over
// the time to write one ("/baseline"). The line sets the pace, so the ratio
// should stay near 1; the target is at most 1.3 for four devices.
#include "paced_sim.h"
#include "settings/port_jobs.h"

#include <QElapsedTimer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

using r52::bench::TPacedSim;

constexpr int ResponseTimeoutMs = 15000;
const QByteArray AdminCode = "1234";

// What `write` does on each port, without the backup file: read the
// identity and the settings, then write the settings back in two frames.
bool WriteOnce(r52::TDeviceSession& session) {
    r52::TDeviceReadout device;
    return session.Connect() && session.ReadAll(AdminCode, device) &&
           session.WriteSettingsImage(device.settingsRecord, AdminCode);
}

void Measure(benchmark::State& state, int devices) {
    std::vector<std::unique_ptr<TPacedSim>> sims;
    QStringList ports;
    for (int i = 0; i < devices; ++i) {
        sims.push_back(std::make_unique<TPacedSim>(
            AdminCode, QStringList{"--serial", QString::number(1000 + i)}));
        if (sims.back()->Path().isEmpty()) {
            state.SkipWithError("r52sim did not start");
            return;
        }
        ports << sims.back()->Path();
    }
    for (auto _ : state) {
        std::atomic<int> failed = 0;
        QElapsedTimer timer;
        timer.start();
        r52::RunOnPorts(ports, ResponseTimeoutMs, [&failed](int, r52::TDeviceSession& session) {
            if (!WriteOnce(session))
                ++failed;
        });
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) * 1e-9);
        if (failed > 0) {
            state.SkipWithError("a write failed");
            return;
        }
    }
    state.counters["devices"] = devices;
}

void FourDevices(benchmark::State& state) {
    Measure(state, 4);
}
void OneDevice(benchmark::State& state) {
    Measure(state, 1);
}

} // namespace

// A run takes seconds of line time; a few iterations average the scheduler out.
BENCHMARK(FourDevices)
    ->Name("MultiPortWrite/4_devices")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(OneDevice)
    ->Name("MultiPortWrite/baseline")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Several devices at once: the time to write N paced simulators side by side
// (one device session per port, as `r52cli write --port A --port B ...`) over
// the time to write one ("/baseline"). The line sets the pace, so the ratio
// should stay near 1; the target is at most 1.3 for four devices.
#include "paced_sim.h"
#include "settings/port_jobs.h"

#include <atomic>
#include <benchmark/benchmark.h>

namespace {

using r52::bench::TPacedSims;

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
    const TPacedSims sims(AdminCode, devices, 1000);
    if (sims.Paths().isEmpty()) {
        state.SkipWithError("r52sim did not start");
        return;
    }
    r52::bench::TimeEach(
        state,
        [&sims] {
            std::atomic<int> failed = 0;
            r52::RunOnPorts(sims.Paths(), ResponseTimeoutMs,
                            [&failed](int, r52::TDeviceSession& session) {
                                if (!WriteOnce(session))
                                    ++failed;
                            });
            return failed == 0;
        },
        "a write failed");
    state.counters["devices"] = devices;
}

[[maybe_unused]] const bool Registered =
    r52::bench::RegisterFourAgainstOne("MultiPortWrite", Measure);

} // namespace

// The link's own time against the line's: a full read (information, profile
// text, settings) and a settings write (two windows) through the real serial
// port transport against `r52sim --paced`, beside the time the same request
// and reply bytes need on the wire at 9600 baud 8N1 ("/baseline").
#include "counting_transport.h"
#include "link/data_communication.h"
#include "paced_sim.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <string>

namespace {

using r52::TDataCommunicationT;
using r52::bench::LineBytesPerSecond;
using r52::bench::TCountingTransport;
using r52::bench::TPacedSim;

const QByteArray AdminCode = "1234";

struct TRun {
    double seconds = 0;
    qint64 bytes = 0;
    int exchanges = 0;
    bool ok = false;
    [[nodiscard]] double WireSeconds() const {
        return static_cast<double>(bytes) / LineBytesPerSecond;
    }
};

using TWorkload = std::function<bool(TDataCommunicationT&)>;

// One measured run is a few workloads in a row: the line time of each exchange
// is fixed, so the run-to-run noise is the scheduler's, and it averages out.
constexpr int WorkloadsPerRun = 3;

TRun RunOnce(const QString& path, const TWorkload& work, int times = WorkloadsPerRun) {
    TCountingTransport port(path);
    TDataCommunicationT link(&port, [](const r52::TDeviceFrame&) {});
    link.SetTransportKind(r52::TransportSerial);
    QElapsedTimer timer;
    timer.start();
    TRun run;
    run.ok = true;
    for (int i = 0; i < times && run.ok; ++i)
        run.ok = work(link);
    run.seconds = static_cast<double>(timer.nsecsElapsed()) * 1e-9;
    run.bytes = port.bytes;
    run.exchanges = port.exchanges;
    return run;
}

bool FullRead(TDataCommunicationT& link) {
    return link.ReadDeviceStatus() && link.ReadDeviceProfileText() &&
           link.ReadSettings(AdminCode, /*keepOnly=*/true) && link.ErrorKey().isEmpty();
}

// Writes back what the device holds, in its two windows; each is acknowledged.
bool SettingsWrite(TDataCommunicationT& link) {
    static QByteArray data;
    if (data.isEmpty()) {
        if (!link.ReadSettings(AdminCode, /*keepOnly=*/true))
            return false;
        data = link.SettingsBuffer().mid(static_cast<qsizetype>(r52::FrameHeaderSize));
    }
    for (const int offset : {0, 256}) {
        const QByteArray window = data.mid(offset, offset == 0 ? 256 : 254);
        (void)link.SendPacket(
            r52::BuildRequest(5, static_cast<uint16_t>(offset), AdminCode, r52::AsBytes(window)));
        if (link.ErrorKey() != QLatin1String("ResponseOK"))
            return false;
    }
    return true;
}

// The wire time of the last measured run of each workload, for its baseline.
std::map<std::string, TRun>& LastRuns() {
    static std::map<std::string, TRun> runs;
    return runs;
}

void Measure(benchmark::State& state, const std::string& name, const TWorkload& work) {
    TPacedSim sim(AdminCode);
    if (sim.Path().isEmpty()) {
        state.SkipWithError("r52sim did not start");
        return;
    }
    if (name == "LinkWrite") // the data to write comes from an unmeasured read
        (void)RunOnce(sim.Path(), SettingsWrite, 1);
    TRun last;
    for (auto _ : state) {
        last = RunOnce(sim.Path(), work);
        if (!last.ok) {
            state.SkipWithError("the exchange failed");
            return;
        }
        state.SetIterationTime(last.seconds);
    }
    LastRuns()[name] = last;
    state.counters["wire_ms"] = last.WireSeconds() * 1e3;
    state.counters["exchanges"] = last.exchanges;
    state.counters["overhead_ms_per_exchange"] =
        (last.seconds - last.WireSeconds()) * 1e3 / last.exchanges;
}

// The baseline is computed, not measured: the bytes of the measured run at
// the line's rate.
void Baseline(benchmark::State& state, const std::string& name, const TWorkload& work) {
    if (!LastRuns().contains(name)) {
        TPacedSim sim(AdminCode);
        LastRuns()[name] = RunOnce(sim.Path(), work);
    }
    const TRun& run = LastRuns()[name];
    for (auto _ : state)
        state.SetIterationTime(run.WireSeconds());
    state.counters["bytes"] = static_cast<double>(run.bytes);
}

void LinkRead(benchmark::State& state) {
    Measure(state, "LinkRead", FullRead);
}
void LinkReadBaseline(benchmark::State& state) {
    Baseline(state, "LinkRead", FullRead);
}
void LinkWrite(benchmark::State& state) {
    Measure(state, "LinkWrite", SettingsWrite);
}
void LinkWriteBaseline(benchmark::State& state) {
    Baseline(state, "LinkWrite", SettingsWrite);
}

} // namespace

// A run takes seconds of line time, so one iteration each is enough.
BENCHMARK(LinkRead)
    ->Name("LinkRead/paced_sim")
    ->UseManualTime()

    ->Unit(benchmark::kMillisecond);
BENCHMARK(LinkReadBaseline)
    ->Name("LinkRead/baseline")
    ->UseManualTime()

    ->Unit(benchmark::kMillisecond);
BENCHMARK(LinkWrite)
    ->Name("LinkWrite/paced_sim")
    ->UseManualTime()

    ->Unit(benchmark::kMillisecond);
BENCHMARK(LinkWriteBaseline)
    ->Name("LinkWrite/baseline")
    ->UseManualTime()

    ->Unit(benchmark::kMillisecond);

// Provisioning several devices at once: the time of `r52cli provision` over
// four paced simulators side by side (read, backup, write, read back each)
// over the time of one ("/baseline"). The line sets the pace, so the ratio
// should stay near 1; the target is at most 1.3.
#include "paced_sim.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

using r52::bench::TPacedSim;

constexpr int RunBoundMs = 600000; // only a hang reaches it
const QByteArray AdminCode = "1234";

// r52cli with the code in its environment and backups in `dataHome`; true
// when it exits with 0.
bool RunCli(const QStringList& args, const QString& dataHome) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("R52_ACCESS_CODE"), QString::fromLatin1(AdminCode));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral(R52_CLI_PATH), args);
    return p.waitForFinished(RunBoundMs) && p.exitStatus() == QProcess::NormalExit &&
           p.exitCode() == 0;
}

void Measure(benchmark::State& state, int devices) {
    QTemporaryDir dir;
    std::vector<std::unique_ptr<TPacedSim>> sims;
    QStringList ports;
    QByteArray sheet = "device.serial,network1.accountId\n";
    for (int i = 0; i < devices; ++i) {
        sims.push_back(std::make_unique<TPacedSim>(
            AdminCode, QStringList{"--serial", QString::number(2000 + i)}));
        if (sims.back()->Path().isEmpty()) {
            state.SkipWithError("r52sim did not start");
            return;
        }
        ports << QStringLiteral("--port") << sims.back()->Path();
        sheet += QByteArray::number(2000 + i) + ',' + QByteArray::number(100 + i) + '\n';
    }
    const QString templ = dir.filePath(QStringLiteral("base.cfg"));
    const QString sheetPath = dir.filePath(QStringLiteral("sites.csv"));
    QFile sheetFile(sheetPath);
    if (!RunCli({"read", "--out", templ, ports[0], ports[1]}, dir.path()) ||
        !sheetFile.open(QIODevice::WriteOnly) || sheetFile.write(sheet) != sheet.size()) {
        state.SkipWithError("no template or sheet");
        return;
    }
    sheetFile.close();
    const QStringList args =
        QStringList{"provision", "--template", templ, "--sheet", sheetPath} + ports;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const bool ok = RunCli(args, dir.path());
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) * 1e-9);
        if (!ok) {
            state.SkipWithError("provisioning failed");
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
    ->Name("Provision/4_devices")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(OneDevice)
    ->Name("Provision/baseline")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

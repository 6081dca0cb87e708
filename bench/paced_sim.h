#pragma once

// The simulator on a paced line for one benchmark; it ends with the benchmark
// (stdin closing ends it, and what is left is killed). Several side by side,
// measured against one, for the benchmarks of many devices at once.
#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace r52::bench {

inline constexpr int SimStartBoundMs = 30000; // only a hang reaches it

class TPacedSim {
public:
    explicit TPacedSim(const QByteArray& adminCode, const QStringList& extraArgs = {}) {
        process_.setProgram(QStringLiteral(R52_SIM_PATH));
        process_.setArguments(QStringList{"--paced", "--exit-on-stdin-eof", "--admin-code",
                                          QString::fromLatin1(adminCode)} +
                              extraArgs);
        process_.start();
        if (!process_.waitForStarted(SimStartBoundMs))
            return;
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(SimStartBoundMs))
                return;
        path_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
    }
    TPacedSim(const TPacedSim&) = delete;
    TPacedSim& operator=(const TPacedSim&) = delete;
    ~TPacedSim() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(SimStartBoundMs);
    }
    // The simulator's terminal; empty when it did not start.
    [[nodiscard]] const QString& Path() const { return path_; }

private:
    QProcess process_;
    QString path_;
};

// `count` simulators side by side, with the serial numbers `firstSerial`,
// `firstSerial` + 1, ...
class TPacedSims {
public:
    TPacedSims(const QByteArray& adminCode, int count, int firstSerial) {
        for (int i = 0; i < count; ++i) {
            sims_.push_back(std::make_unique<TPacedSim>(
                adminCode, QStringList{"--serial", QString::number(firstSerial + i)}));
            if (sims_.back()->Path().isEmpty()) {
                paths_.clear();
                return;
            }
            paths_ << sims_.back()->Path();
        }
    }
    // Their terminals in serial-number order; empty when one did not start.
    [[nodiscard]] const QStringList& Paths() const { return paths_; }

private:
    std::vector<std::unique_ptr<TPacedSim>> sims_;
    QStringList paths_;
};

// Each iteration's time is the wall time of `once` (the line sets the pace,
// not the processor); the benchmark stops with `failure` when `once` fails.
inline void TimeEach(benchmark::State& state, const std::function<bool()>& once,
                     const char* failure) {
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const bool ok = once();
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) * 1e-9);
        if (!ok) {
            state.SkipWithError(failure);
            return;
        }
    }
}

// Registers "<stem>/4_devices" and "<stem>/baseline": `measure` over four
// simulators and over one, whose ratio the benchmark's output prints. A run
// takes seconds of line time; a few iterations average the scheduler out.
inline bool RegisterFourAgainstOne(const char* stem, void (*measure)(benchmark::State&, int)) {
    for (const int devices : {4, 1})
        benchmark::RegisterBenchmark(
            (std::string(stem) + (devices == 4 ? "/4_devices" : "/baseline")).c_str(),
            [measure, devices](benchmark::State& state) { measure(state, devices); })
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    return true;
}

} // namespace r52::bench

// Runs the benchmarks, then prints each "<name>" against its "<name>/baseline"
// as a ratio of real time, so figures stay comparable on a noisy machine.
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Plain text: the figures usually end up in a log or a note.
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (!run.error_occurred)
                times_[WithoutTimeKind(run.benchmark_name())] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        const std::string suffix = "/baseline";
        for (const auto& [name, time] : times_) {
            if (name.size() <= suffix.size() || name.ends_with(suffix))
                continue;
            const auto base = times_.find(Stem(name) + suffix);
            if (base != times_.end() && base->second > 0)
                std::printf("ratio %-40s %8.2f x its baseline\n", name.c_str(),
                            time / base->second);
        }
    }

private:
    static std::string Stem(const std::string& name) { return name.substr(0, name.find('/')); }
    // Runs carry "/iterations:N" and "/manual_time" in their names when they
    // fix those; pairs match without them.
    static std::string WithoutTimeKind(std::string name) {
        const std::string kind = "/manual_time";
        if (name.ends_with(kind))
            name.resize(name.size() - kind.size());
        const auto fixed = name.find("/iterations:");
        if (fixed != std::string::npos && name.find('/', fixed + 1) == std::string::npos)
            name.resize(fixed);
        return name;
    }
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}

// One way for every benchmark to report speed: each case runs beside a reference
// in the same process, and the closing table gives the ratio ours / reference on
// CPU time (steadier than real time on the machine's shared cores; real time is
// shown in brackets). Below 1 means faster than the reference.
//
//   int main(int argc, char** argv) {
//       benchmark::RegisterBenchmark("ours/blur", ...);
//       benchmark::RegisterBenchmark("plain/blur", ...);
//       return runWithRatios(argc, argv, "blur, per call", {{"blur", "ours/blur", "plain/blur"}});
//   }
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

struct RatioRow {
    std::string label;
    std::string ours;       // benchmark names, without options such as /min_time
    std::string reference;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Times {
        double cpu = 0.0;   // microseconds per iteration
        double real = 0.0;
    };

    RatioReporter() : ConsoleReporter(OO_None) {}  // plain text: it ends up in ctest logs

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const double toMicroseconds = 1e6 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            times_[plainName(run.benchmark_name())] = {run.GetAdjustedCPUTime() * toMicroseconds,
                                                       run.GetAdjustedRealTime() * toMicroseconds};
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios(const char* title, const std::vector<RatioRow>& rows) const {
        std::printf("\n%s: CPU time in microseconds (real time in brackets)\n", title);
        std::printf("%-22s %24s %24s %7s\n", "", "ours", "reference", "ratio");
        for (const RatioRow& row : rows) {
            const auto ours = times_.find(row.ours);
            const auto reference = times_.find(row.reference);
            if (ours == times_.end() || reference == times_.end() || reference->second.cpu <= 0.0) continue;
            std::printf("%-22s %12.1f (%9.1f) %12.1f (%9.1f) %7.2f\n", row.label.c_str(), ours->second.cpu,
                        ours->second.real, reference->second.cpu, reference->second.real,
                        ours->second.cpu / reference->second.cpu);
        }
    }

private:
    // "name/min_time:2.000" and the like report under "name".
    static std::string plainName(const std::string& name) {
        for (const char* option : {"/min_time:", "/iterations:", "/repeats:", "/real_time"}) {
            const std::size_t at = name.find(option);
            if (at != std::string::npos) return name.substr(0, at);
        }
        return name;
    }

    std::map<std::string, Times> times_;
};

// Runs the registered benchmarks (and those of BENCHMARK macros) and prints the table.
inline int runWithRatios(int argc, char** argv, const char* title, const std::vector<RatioRow>& rows) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios(title, rows);
    benchmark::Shutdown();
    return 0;
}

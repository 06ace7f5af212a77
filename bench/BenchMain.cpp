// Runs the I/O-path benchmarks and checks each engine against its bare baseline: the
// ratio of their median times (measured in the same run, repetitions interleaved at
// random so that machine load falls on both) must stay within the bar. The pairs a user
// reaches are timed in rotated rounds within one benchmark (bench/PairedRounds.h); their
// two sides are named "<benchmark>#engine" and "<benchmark>#baseline".
#include <benchmark/benchmark.h>

#include "bench/PairedRounds.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Bar {
    const char* name;
    const char* engine;   // benchmark of the driver's code
    const char* baseline; // the bare standard-library or socket equivalent
    double limit;         // engine median / baseline median at most; 0: shown, no bar
    // A scaling bar: the engine's scaling (engineAlone / engine, e.g. one reader's time for its readings against
    // eight readers' time for eight times as many) must reach `limit` times the baseline's in the same run.
    const char* engineAlone = nullptr;
    const char* baselineAlone = nullptr;
};

// What a user calls first, then the engine under it (the session's typed reads and the format engine).
constexpr Bar kBars[] = {
    {"10000 readings, IIviDmmMeasurement::Read / plain client", "DriverRead/IIviDmmMeasurement#engine",
     "DriverRead/IIviDmmMeasurement#baseline", 1.15},
    {"10000 readings, dorvex_Read / plain client", "DriverRead/dorvex_Read#engine", "DriverRead/dorvex_Read#baseline",
     1.15},
    {"10000 commands + \"*ESR?\" (ReadingRate, QueryInstrStatus on) / plain client", "StatusCommand/ReadingRate#engine",
     "StatusCommand/ReadingRate#baseline", 1.3},
    {"8 MB block, IDorvexSystem WriteString + ReadBytes + swap / plain client", "DirectBlock/IDorvexSystem#engine",
     "DirectBlock/IDorvexSystem#baseline", 1.3},
    {"100000-value list, IDorvexSystem ReadString + from_chars / plain client", "DirectList/IDorvexSystem#engine",
     "DirectList/IDorvexSystem#baseline", 1.3},
    {"8 MB block, dorvex_viRead into the caller's buffer / plain client", "DirectRead/dorvex_viRead#engine",
     "DirectRead/dorvex_viRead#baseline", 1.15},
    {"8 readers on 8 simulators: driver's scaling / plain client's (at least)", "ParallelRead/EightObjects",
     "ParallelRead/EightPlain", 0.8, "ParallelRead/OneObject", "ParallelRead/OnePlain"},
    {"cached property get, dorvex_GetAttributeViReal64 / the COM wrapper", "CachedGet/CAccessor", "CachedGet/Wrapper",
     4.0},
    {"engine: 10000 READ? queries, VISA-COM session / plain client", "ReadQuery/VisaComSession",
     "ReadQuery/PlainSocket", 1.3},
    {"engine: 8 MB block over loopback, session ReadBinaryBlock / plain client", "LoopbackBlock/VisaComSession",
     "LoopbackBlock/PlainSocket", 1.3},
    {"engine: 100000-value list over loopback, session ReadList / plain client", "LoopbackList/VisaComSession",
     "LoopbackList/PlainSocket", 1.3},
    {"engine: list of 100000 doubles in memory, session ReadList / from_chars", "ListRead/SessionReadList",
     "ListRead/FromChars", 2.0},
    {"engine: 8 MB block in memory, session ReadBinaryBlock / copy+swap", "BlockRead/SessionReadBlock",
     "BlockRead/CopySwap", 2.0},
    {"engine: list of 100000 doubles, printf \"%,*lf\" / to_chars", "ListWrite/PrintfEngine", "ListWrite/ToChars", 2.5},
    {"engine: the same list through scanf \"%,$Slf\" / from_chars", "ListRead/ScanfEngine", "ListRead/FromChars", 2.0},
    {"engine: the same block through scanf \"%$SZb\" / copy+swap", "BlockRead/ScanfEngine", "BlockRead/CopySwap", 2.0},
};

// A median in milliseconds, or in nanoseconds when it is below a microsecond.
std::string Time(double seconds)
{
    char text[24];
    if (seconds < 1e-6)
        std::snprintf(text, sizeof text, "%10.1fns", seconds * 1e9);
    else
        std::snprintf(text, sizeof text, "%10.3fms", seconds * 1e3);
    return text;
}

// How many times one reader's rate n readers reach: n x one reader's time / the n readers' time.
std::string Scaling(double aloneOverMany)
{
    char text[24];
    std::snprintf(text, sizeof text, "%9.2fx", aloneOverMany * 8);
    return text;
}

std::string Limit(const Bar& bar)
{
    char text[16] = "-";
    if (bar.limit > 0)
        std::snprintf(text, sizeof text, "%g", bar.limit);
    return text;
}

double Seconds(const benchmark::BenchmarkReporter::Run& run)
{
    double scale = 1e-9;
    switch (run.time_unit) {
    case benchmark::kSecond:
        scale = 1.0;
        break;
    case benchmark::kMillisecond:
        scale = 1e-3;
        break;
    case benchmark::kMicrosecond:
        scale = 1e-6;
        break;
    default:
        break;
    }
    return run.GetAdjustedRealTime() * scale;
}

// Shows the usual table and keeps, per benchmark, its median time and any error.
class CBarReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal.
    CBarReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            const auto engine = run.counters.find(kEngineCounter);
            const auto baseline = run.counters.find(kBaselineCounter);
            if (run.error_occurred) {
                // Either side of a pair in rounds fails with its benchmark.
                for (const char* side : {"", "#engine", "#baseline"})
                    m_results[name + side].error = run.error_message;
            } else if (engine != run.counters.end() && baseline != run.counters.end()) {
                if (run.run_type == Run::RT_Iteration) {
                    m_results[name + "#engine"].samples.push_back(engine->second.value);
                    m_results[name + "#baseline"].samples.push_back(baseline->second.value);
                }
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_results[name].median = Seconds(run);
            } else if (run.run_type == Run::RT_Iteration) {
                m_results[name].samples.push_back(Seconds(run));
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints every bar, then the names of those missed or not measured; false when there are any.
    bool CheckBars()
    {
        std::vector<std::string> failed;
        std::printf("\n%-78s %12s %12s %7s %5s  %s\n", "bar", "engine", "baseline", "ratio", "limit", "verdict range");
        for (const Bar& bar : kBars) {
            std::vector<const Result*> sides{Find(bar.engine), Find(bar.baseline)};
            if (bar.engineAlone)
                sides.insert(sides.end(), {Find(bar.engineAlone), Find(bar.baselineAlone)});
            const auto ran = std::count_if(sides.begin(), sides.end(), [](const Result* r) { return r != nullptr; });
            if (ran == 0) {
                std::printf("%-78s %12s %12s %7s %5s  skipped (not selected)\n", bar.name, "-", "-", "-",
                            Limit(bar).c_str());
                continue;
            }
            std::string error;
            if (ran != static_cast<long>(sides.size()))
                error = "only part of the bar's benchmarks ran";
            for (const Result* side : sides)
                if (error.empty() && !side->error.empty())
                    error = side->error;
            for (const Result* side : sides)
                if (error.empty() && side->Median() <= 0)
                    error = "no time measured";
            if (!error.empty()) {
                if (bar.limit > 0)
                    failed.push_back(std::string("not measured: ") + bar.name);
                std::printf("%-78s %12s %12s %7s %5s  NOT MEASURED: %s\n", bar.name, "-", "-", "-", Limit(bar).c_str(),
                            error.c_str());
                continue;
            }
            std::string engine;
            std::string baseline;
            double ratio = 0;
            if (bar.engineAlone) {
                // Scaling: the readers' times against one reader's, driver and plain client alike.
                const double driver = sides[2]->Median() / sides[0]->Median();
                const double plain = sides[3]->Median() / sides[1]->Median();
                engine = Scaling(driver);
                baseline = Scaling(plain);
                ratio = driver / plain;
            } else {
                engine = Time(sides[0]->Median());
                baseline = Time(sides[1]->Median());
                ratio = sides[0]->Median() / sides[1]->Median();
            }
            const std::string range = Range(sides, bar.engineAlone != nullptr);
            if (bar.limit == 0) {
                std::printf("%-78s %12s %12s %7.2f %5s  %-6s %s\n", bar.name, engine.c_str(), baseline.c_str(), ratio,
                            "-", "-", range.c_str());
                continue;
            }
            const bool met = bar.engineAlone ? ratio >= bar.limit : ratio <= bar.limit;
            if (!met)
                failed.push_back(std::string("missed: ") + bar.name);
            std::printf("%-78s %12s %12s %7.2f %5s  %-6s %s\n", bar.name, engine.c_str(), baseline.c_str(), ratio,
                        Limit(bar).c_str(), met ? "met" : "MISSED", range.c_str());
        }
        std::printf("\n");
        for (const std::string& line : failed)
            std::printf("bar %s\n", line.c_str());
        return failed.empty();
    }

private:
    struct Result {
        double median = -1;
        std::vector<double> samples;
        std::string error;

        double Median() const
        {
            if (median > 0 || samples.empty())
                return median;
            std::vector<double> sorted = samples;
            std::sort(sorted.begin(), sorted.end());
            const std::size_t n = sorted.size();
            return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
        }
    };

    // The range of the ratio over the repetitions, the n-th of the engine against the n-th of the baseline
    // (interleaved, they ran close together); for a scaling bar, of the n-th repetitions of all four.
    static std::string Range(const std::vector<const Result*>& sides, bool scaling)
    {
        std::size_t n = sides[0]->samples.size();
        for (const Result* side : sides)
            n = std::min(n, side->samples.size());
        if (n == 0)
            return "-";
        double low = 0;
        double high = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double ratio =
                scaling ? (sides[2]->samples[i] / sides[0]->samples[i]) / (sides[3]->samples[i] / sides[1]->samples[i])
                        : sides[0]->samples[i] / sides[1]->samples[i];
            low = i == 0 ? ratio : std::min(low, ratio);
            high = i == 0 ? ratio : std::max(high, ratio);
        }
        char text[48];
        std::snprintf(text, sizeof text, "%.2f-%.2f (%zu)", low, high, n);
        return text;
    }

    const Result* Find(const char* name) const
    {
        auto it = m_results.find(name);
        return it == m_results.end() ? nullptr : &it->second;
    }

    std::map<std::string, Result> m_results;
};

} // namespace

int main(int argc, char** argv)
{
    // Defaults first, so that the caller's own flags override them.
    std::vector<char*> args{argv[0]};
    std::string defaults[] = {"--benchmark_repetitions=15", "--benchmark_enable_random_interleaving=true",
                              "--benchmark_min_time=0.2"};
    for (std::string& flag : defaults)
        args.push_back(flag.data());
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;

    CBarReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const bool met = reporter.CheckBars();
    if (met)
        std::printf("all bars met\n");
    return met ? 0 : 1;
}

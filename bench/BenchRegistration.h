#pragma once
// The timings of wall-clock time in milliseconds that the loopback and driver benchmarks register from a table.

#include <benchmark/benchmark.h>

#include <span>

struct BenchRegistration {
    const char* name;
    void (*run)(benchmark::State&);
    int readers = 0; // the benchmark's argument, when it takes one
};

// Registers each entry; with `once` an entry is one iteration (a loop of its own inside), otherwise as many as the
// minimum time asks for.
inline bool RegisterTimed(std::span<const BenchRegistration> entries, bool once)
{
    for (const BenchRegistration& entry : entries) {
        benchmark::internal::Benchmark* timed =
            benchmark::RegisterBenchmark(entry.name, entry.run)->UseRealTime()->Unit(benchmark::kMillisecond);
        if (once)
            timed->Iterations(1);
        if (entry.readers > 0)
            timed->Arg(entry.readers);
    }
    return true;
}

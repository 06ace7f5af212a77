#pragma once
// The simulated meters of the reading benchmarks, started once for the whole run. Every reading pair talks to
// simulator 0, so that engine and baseline meet the same peer; the parallel pair gives each object its own.

#include "sim/Simulator.h"

inline constexpr int kBenchSimulators = 8;

// Simulator n, 0 <= n < kBenchSimulators.
dorvex::sim::Simulator& BenchSimulator(int n = 0);

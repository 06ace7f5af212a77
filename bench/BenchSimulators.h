#pragma once
// The peers of the loopback benchmarks, started once for the whole run. Every reading pair talks to simulator 0,
// so that engine and baseline meet the same peer; the parallel pairs give each reader its own. The block and list
// pairs talk to one loopback peer that answers at once.

#include "bench/LoopbackPeer.h"
#include "sim/Simulator.h"

#include <cstddef>
#include <string>
#include <vector>

inline constexpr int kBenchSimulators = 8;

// Simulator n, 0 <= n < kBenchSimulators.
dorvex::sim::Simulator& BenchSimulator(int n = 0);

// What the loopback peer sends: "BLOCK?" an 8 MB definite block of 1 000 000 big-endian doubles (no byte of
// them a line feed), "LIST?" 100 000 readings as text; "*IDN?" the meter's identity.
struct CBenchReplies {
    static constexpr std::size_t kBlockDoubles = 1000000;
    static constexpr std::size_t kListLength = 100000;

    std::vector<double> blockReadings;
    std::string block;
    std::size_t blockOffset = 0; // where the block's data start
    std::vector<double> listReadings;
    std::string list;
};
const CBenchReplies& BenchReplies();
CLoopbackPeer& BenchPeer();

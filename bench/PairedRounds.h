#pragma once
// An engine and its baseline timed together in rotated rounds: each repetition runs `rounds` rounds, each round one
// batch of either side, the engine first in even rounds and the baseline first in odd ones. A shift of the machine's
// load then falls on both sides within the same few milliseconds, where separate benchmarks would meet it in
// different repetitions. Each repetition reports each side's time as the counters "engine_s" and "baseline_s"; the
// bars compare their medians, and the n-th repetitions of the two sides pair exactly.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

inline constexpr const char* kEngineCounter = "engine_s";
inline constexpr const char* kBaselineCounter = "baseline_s";

// One batch of a side; false at the first failure.
using RoundBatch = std::function<bool()>;

// Runs the rounds once per iteration; each side's figure is its time over all rounds divided by `figureOfRounds`
// (1: the whole; `rounds`: per batch). A failing batch ends the benchmark with an error naming its side.
inline void TimeInRounds(benchmark::State& state, int rounds, double figureOfRounds, const RoundBatch& engine,
                         const RoundBatch& baseline)
{
    using Clock = std::chrono::steady_clock;
    double engineSeconds = 0;
    double baselineSeconds = 0;
    for (auto _ : state) {
        engineSeconds = 0;
        baselineSeconds = 0;
        for (int round = 0; round < rounds; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                const bool engineTurn = (round + turn) % 2 == 0;
                const Clock::time_point start = Clock::now();
                const bool ok = engineTurn ? engine() : baseline();
                const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
                if (!ok) {
                    state.SkipWithError(engineTurn ? "a call of the driver failed" : "a call of the baseline failed");
                    return;
                }
                (engineTurn ? engineSeconds : baselineSeconds) += seconds;
            }
        }
    }
    state.counters[kEngineCounter] = engineSeconds / figureOfRounds;
    state.counters[kBaselineCounter] = baselineSeconds / figureOfRounds;
}

#include "bench/BenchSimulators.h"

#include <array>
#include <cstddef>
#include <memory>

dorvex::sim::Simulator& BenchSimulator(int n)
{
    static const auto simulators = [] {
        std::array<std::unique_ptr<dorvex::sim::Simulator>, kBenchSimulators> all;
        for (auto& s : all) {
            s = std::make_unique<dorvex::sim::Simulator>();
            s->Start();
        }
        return all;
    }();
    return *simulators[static_cast<std::size_t>(n)];
}

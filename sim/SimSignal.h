// What the simulated terminals see: one input value per quantity, sampled with a little deterministic noise.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/SimTypes.h"

namespace dorvex::sim {

class SignalModel {
public:
    // The seed chooses the default inputs (within +-20 % of typical bench values) and the noise sequence.
    explicit SignalModel(std::uint64_t seed);

    void SetInput(Quantity quantity, double value);
    double Input(Quantity quantity) const;

    // The input with relative noise of at most 1e-4 (temperature: 0.01 degree); zero stays zero.
    double Sample(Quantity quantity);

private:
    double NextSigned(); // uniform in [-1, 1)

    std::uint64_t state_;
    std::array<double, kQuantityCount> inputs_{};
};

// A reading as the meter prints it: sign, one digit, point, 5 decimals (4 at FAST rate), "E", signed exponent.
// Example: "+1.23456E+00". Independent of the locale.
std::string FormatReading(double value, ReadingRate rate);

// A comma-separated list of readings exactly `bytes` long, for replies that span many reads.
std::string ReadingList(std::size_t bytes);

} // namespace dorvex::sim

/*
 * Keeps one input value per quantity and turns it into noisy samples, and formats numbers as meter
 * text. Defaults and noise come from one generator state, so the same seed and the same order of
 * calls repeat the same samples. FormatReading also builds the items of ReadingList.
 */
#include "sim/SimSignal.h"

#include <charconv>
#include <cmath>

namespace dorvex::sim {
namespace {

// Read by quantity index, so the order has to follow the Quantity enumeration.
constexpr std::array<double, kQuantityCount> kTypicalInputs{
    1.5,    // DcVolts
    0.23,   // AcVolts
    0.0123, // DcCurrent
    0.0456, // AcCurrent
    4700.0, // Resistance
    440.0,  // Frequency
    4.7e-7, // Capacitance
    0.8,    // ContinuityResistance
    0.62,   // DiodeVolts
    23.5,   // TemperatureCelsius
};

std::uint64_t SplitMix64(std::uint64_t& state)
{
    // The state moves on by a fixed odd step, and the lines below only mix a copy of it.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::size_t Index(Quantity quantity)
{
    return static_cast<std::size_t>(quantity);
}

} // namespace

SignalModel::SignalModel(std::uint64_t seed) : state_(seed)
{
    // Uses one draw per quantity before the first sample. The DC volts default lands between 1.2
    // and 1.8.
    for (std::size_t i = 0; i < kQuantityCount; ++i)
        inputs_[i] = kTypicalInputs[i] * (1.0 + 0.2 * NextSigned());
}

void SignalModel::SetInput(Quantity quantity, double value)
{
    inputs_[Index(quantity)] = value;
}

double SignalModel::Input(Quantity quantity) const
{
    return inputs_[Index(quantity)];
}

double SignalModel::Sample(Quantity quantity)
{
    const double input = inputs_[Index(quantity)];
    const double noise = NextSigned();
    // Temperature gets an absolute offset, since relative noise would vanish near 0 degrees.
    if (quantity == Quantity::TemperatureCelsius)
        return input + 0.01 * noise;
    return input * (1.0 + 1e-4 * noise);
}

double SignalModel::NextSigned()
{
    // 53 random bits give a uniform double in [0, 1).
    const double unit = static_cast<double>(SplitMix64(state_) >> 11) * 0x1.0p-53;
    return 2.0 * unit - 1.0;
}

std::string FormatReading(double value, ReadingRate rate)
{
    char buffer[64];
    const int decimals = rate == ReadingRate::Slow ? 5 : 4;
    // Fixed decimals keep the text far below 64 characters: 1.5 at the slow rate gives
    // "1.50000e+00", and the sign is added below.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, decimals);
    std::string text(buffer, result.ptr);
    for (char& c : text) {
        if (c == 'e')
            c = 'E';
    }
    if (text.front() != '-')
        text.insert(text.begin(), '+');
    return text;
}

std::string ReadingList(std::size_t bytes)
{
    constexpr std::size_t kItem = 12; // "+1.23456E+00"
    if (bytes < kItem)
        return std::string(bytes, '0');
    // One is added because the last item has no comma: 30 bytes give 31 / 13 = 2 items, 25
    // characters, and 5 padding zeros.
    const std::size_t count = (bytes + 1) / (kItem + 1);
    const std::size_t padding = bytes - (count * (kItem + 1) - 1); // extra mantissa digits in the first item
    std::string list;
    list.reserve(bytes);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            list += ',';
        // The modulo keeps values below 2, so every item is exactly 12 characters wide.
        std::string item = FormatReading(1.0 + static_cast<double>(i % 100000) * 1e-5, ReadingRate::Slow);
        if (i == 0)
            item.insert(8, padding, '0'); // after "+1.23456"
        list += item;
    }
    return list;
}

} // namespace dorvex::sim

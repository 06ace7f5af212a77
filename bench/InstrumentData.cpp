/*
 * Builds the benchmarks' test data and parses it back. MakeReadings is the source of the numbers;
 * MakeReadingList and MakeDoubleBlock encode such a vector as text or as a binary block, and
 * ParseWithFromChars turns the text into doubles again. The text keeps 13 significant digits, so a
 * parsed list can differ slightly from the readings it came from, whereas the block carries them
 * bit for bit.
 */
#include "bench/InstrumentData.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

std::vector<double> MakeReadings(std::size_t count)
{
    // A new generator with a fixed seed on each call makes equal counts give equal values, and a
    // shorter result is the start of a longer one.
    std::mt19937_64 random(7452);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-6, 5);
    std::vector<double> readings(count);
    for (double& value : readings) {
        value = mantissa(random) * std::pow(10.0, exponent(random));
        if (random() & 1)
            value = -value;
    }
    return readings;
}

std::vector<double> MakeBlockReadings(std::size_t count)
{
    std::vector<double> readings = MakeReadings(count);
    for (double& value : readings) {
        // The sign and exponent byte of a reading in this range is never a line feed; a mantissa byte becomes 0x0B.
        std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
        // The seven lower bytes are tested. Setting the lowest bit of a 0x0A byte changes the
        // mantissa only: 3.25 (0x400A000000000000) becomes 3.375 (0x400B000000000000), the largest
        // kind of step, in the top mantissa bits.
        for (int shift = 0; shift < 56; shift += 8)
            if (((bits >> shift) & 0xFF) == '\n')
                bits ^= std::uint64_t{0x01} << shift;
        value = std::bit_cast<double>(bits);
    }
    return readings;
}

std::string MakeReadingList(const std::vector<double>& readings)
{
    std::string text;
    // Each field has 19 characters, such as "+1.234567890123E-03", and a comma makes 20; the 2 is
    // for the line end, so the text never reallocates.
    text.reserve(readings.size() * 20 + 2);
    char field[32];
    for (std::size_t i = 0; i < readings.size(); ++i) {
        if (i > 0)
            text.push_back(',');
        const int n = std::snprintf(field, sizeof field, "%+.12E", readings[i]);
        text.append(field, static_cast<std::size_t>(n));
    }
    text += "\r\n";
    return text;
}

std::string MakeDoubleBlock(const std::vector<double>& readings, std::size_t& payloadOffset)
{
    const std::string length = std::to_string(readings.size() * sizeof(double));
    std::string block(1, '#');
    // The digit count must itself be one digit. One million doubles give "#78000000" and offset 9;
    // no readings give "#10" and offset 3.
    block += std::to_string(length.size());
    block += length;
    payloadOffset = block.size();
    block.resize(payloadOffset + readings.size() * sizeof(double));
    char* out = block.data() + payloadOffset;
    for (double value : readings) {
        std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
        if constexpr (std::endian::native == std::endian::little)
            bits = __builtin_bswap64(bits);
        std::memcpy(out, &bits, sizeof bits);
        out += sizeof bits;
    }
    block.push_back('\n');
    return block;
}

// "+1.5,-2\r\n" gives 1.5 and -2: the carriage return is no comma, so parsing ends there. Empty
// input gives an empty vector.
std::vector<double> ParseWithFromChars(const char* p, const char* end)
{
    std::vector<double> values;
    while (p < end) {
        if (*p == '+')
            ++p; // from_chars takes no plus sign
        double value = 0;
        const auto result = std::from_chars(p, end, value);
        if (result.ec != std::errc{})
            break;
        values.push_back(value);
        p = result.ptr;
        // The end test comes first because result.ptr may equal end, where nothing may be read.
        if (p == end || *p != ',')
            break;
        ++p;
    }
    return values;
}

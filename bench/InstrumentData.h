#pragma once
// What an instrument sends in the benchmarks: a list of readings as text and a definite
// block of big-endian doubles, made once and deterministic.

#include <cstddef>
#include <string>
#include <vector>

// count readings between 1e-6 and 1e+6 with both signs, in a fixed pseudo-random order.
std::vector<double> MakeReadings(std::size_t count);

// MakeReadings, each value nudged so that no byte of its big-endian form is a line feed: a block of them ends at
// its final line feed for a reader that stops at the termination character, as a direct read does.
std::vector<double> MakeBlockReadings(std::size_t count);

// "+1.234567890123E-03,-4.567890123456E+02,...\r\n": the readings as a meter sends them.
std::string MakeReadingList(const std::vector<double>& readings);

// "#<n><length>" + the readings as big-endian IEEE doubles + "\n". payloadOffset receives
// where the data start.
std::string MakeDoubleBlock(const std::vector<double>& readings, std::size_t& payloadOffset);

// The baselines' parse: std::from_chars over [text, end), numbers between commas, up to the first that is not one.
std::vector<double> ParseWithFromChars(const char* text, const char* end);
inline std::vector<double> ParseWithFromChars(const std::string& text)
{
    return ParseWithFromChars(text.data(), text.data() + text.size());
}

/*
 * Feeds chunks of bytes to a LineAssembler and compares the events it reports with an expected
 * list. Both callbacks append to one vector, complete lines as their text and dropped ones as a
 * marker, so the order between the two kinds is checked along with the content. Each case starts
 * with a new assembler.
 */
#include "sim/LineAssembler.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace dorvex::sim {
namespace {

struct FramingCase {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> events; // lines, or "<oversized>"
};

void PrintTo(const FramingCase& c, std::ostream* os)
{
    *os << c.name;
}

class SimLineAssembler : public ::testing::TestWithParam<FramingCase> {};

TEST_P(SimLineAssembler, DeliversLinesAndDropsOversizedOnes)
{
    // The case texts are sized for this cap of 8: "12345678\r\n" passes because the CR of the line
    // ending is not counted, while "1234567\r8\n" has nine characters before its LF and is
    // dropped.
    LineAssembler assembler(8);
    std::vector<std::string> events;
    for (const std::string& chunk : GetParam().chunks) {
        assembler.Feed(
            chunk, [&](std::string_view line) { events.emplace_back(line); },
            [&] { events.emplace_back("<oversized>"); });
    }
    EXPECT_EQ(events, GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(Sim, SimLineAssembler,
                         ::testing::Values(FramingCase{"LfAndCrLf", {"*IDN?\nREAD?\r\n"}, {"*IDN?", "READ?"}},
                                           FramingCase{"SplitAcrossChunks", {"VD", "C 10V\r", "\n"}, {"VDC 10V"}},
                                           FramingCase{"EmptyLineKept", {"\n\r\n"}, {"", ""}},
                                           FramingCase{"IncompleteLineWaits", {"READ?"}, {}},
                                           FramingCase{"ExactlyAtCapWithCrLf", {"12345678\r\n"}, {"12345678"}},
                                           FramingCase{"CapCountsCrInsideLine", {"1234567\r8\n"}, {"<oversized>"}},
                                           FramingCase{
                                               "OversizedThenNextLineFine", {"123456789\nOK\n"}, {"<oversized>", "OK"}},
                                           FramingCase{"OversizedAcrossManyChunksReportedOnce",
                                                       {"12345", "67890", "abcdefgh", "ijk\nOK\n"},
                                                       {"<oversized>", "OK"}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace dorvex::sim

// How a failure text quotes a reply: what a meter sends can be long or hold control bytes, and the text must still be
// short and safe to print.

#include "contracts/ReplyQuote.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ReplyQuote, ShowsTheReplyWithoutLineEndsSafelyAndCutToWhatAReaderNeeds)
{
    const std::string refusal = "refused: it serves at most 16 clients at once " + std::string(100, 'x');
    const struct {
        std::string reply;
        std::string expected;
    } cases[] = {
        {"1;1;1\r\n", "Reply to 'EER?': '1;1;1'"},
        {"\r\n\r\n", "Reply to 'EER?': ''"},
        {"\n+5.0E+00\n", "Reply to 'EER?': '+5.0E+00'"},
        {std::string("\x1b[2J\0\x7f\xff 1", 9), "Reply to 'EER?': '?[2J??? 1'"},
        {std::string(120, 'a') + "\r\n", "Reply to 'EER?': '" + std::string(120, 'a') + "'"},
        {refusal, "Reply to 'EER?': '" + refusal.substr(0, 120) + "'..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplyQuote("EER?", c.reply), c.expected) << c.reply;
    EXPECT_EQ(ShownReply(refusal + "\r\n"), refusal.substr(0, 120) + "...");
    EXPECT_EQ(ShownReply("1;\x07\r\n"), "1;?");
}

} // namespace

#include "contracts/ReplyQuote.h"

#include <cstddef>

namespace {

// Appends the reply without its line ends, cut at 120 characters, control bytes shown as '?'; true when it was cut.
bool AppendShown(std::string& text, std::string_view reply)
{
    constexpr std::size_t kShown = 120;
    constexpr std::string_view kLineEnds = "\r\n";
    const std::size_t first = reply.find_first_not_of(kLineEnds);
    reply = first == std::string_view::npos ? std::string_view() : reply.substr(first);
    reply = reply.substr(0, reply.find_last_not_of(kLineEnds) + 1);
    for (const char c : reply.substr(0, kShown))
        text += c >= 0x20 && c < 0x7F ? c : '?'; // no control byte from the meter reaches a terminal or a log
    return reply.size() > kShown;
}

} // namespace

std::string ShownReply(std::string_view reply)
{
    std::string shown;
    return AppendShown(shown, reply) ? shown + "..." : shown;
}

std::string ReplyQuote(std::string_view query, std::string_view reply)
{
    std::string text = "Reply to '" + std::string(query) + "': '";
    return AppendShown(text, reply) ? text + "'..." : text + "'";
}

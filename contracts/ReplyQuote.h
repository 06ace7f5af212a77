#pragma once
// A reply as a failure text quotes it: enough of it to recognise it (or to read the line a peer sent to say why it
// refuses), without its line ends, shown safely.

#include <string>
#include <string_view>

// The reply cut at 120 characters ("..." behind a cut one), control bytes shown as '?'.
std::string ShownReply(std::string_view reply);
// "Reply to '<query>': '<shown reply>'".
std::string ReplyQuote(std::string_view query, std::string_view reply);

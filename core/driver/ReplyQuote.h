#pragma once
// A reply as a failure text quotes it: the query it answered, and enough of the reply to recognise it (or to read the
// line a peer sent to say why it refuses), shown safely.

#include <string>
#include <string_view>

std::string ReplyQuote(std::string_view query, std::string_view reply);

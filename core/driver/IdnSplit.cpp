/*
 * Turns an identity reply into four named strings by walking a view along the text, cutting off
 * one piece per target and copying it out trimmed.
 */
#include "core/driver/IdnSplit.h"

namespace {

constexpr std::string_view kBlanks = " \t\r\n\v\f";

std::string Trimmed(std::string_view field)
{
    const std::size_t first = field.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return std::string();
    const std::size_t last = field.find_last_not_of(kBlanks);
    return std::string(field.substr(first, last - first + 1));
}

} // namespace

CIdentityFields SplitIdentityReply(std::string_view reply)
{
    CIdentityFields fields;
    std::string* const targets[] = {&fields.manufacturer, &fields.model, &fields.serialNumber,
                                    &fields.firmwareRevision};
    std::string_view rest = reply;
    for (std::string* target : targets) {
        // With no comma left this is npos, and substr takes the whole rest: "A, B" fills two
        // fields and leaves two empty.
        const std::size_t comma = rest.find(',');
        *target = Trimmed(rest.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return fields;
}

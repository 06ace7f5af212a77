// Fuzz target: the instrument's "*IDN?" reply split into its four fields, against a plain
// reference split: fields keep their positions, hold no comma and no surrounding white space.
#include "FuzzInput.h"

#include "core/driver/IdnSplit.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

bool IsFieldSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string Trimmed(std::string_view text)
{
    while (!text.empty() && IsFieldSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsFieldSpace(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    const CIdentityFields fields = SplitIdentityReply(reply);

    std::string expected[4];
    std::string_view rest = reply;
    for (std::string& field : expected) {
        const std::size_t comma = rest.find(',');
        field = Trimmed(rest.substr(0, comma));
        if (comma == std::string_view::npos) {
            rest = {};
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    FUZZ_CHECK(fields.manufacturer == expected[0]);
    FUZZ_CHECK(fields.model == expected[1]);
    FUZZ_CHECK(fields.serialNumber == expected[2]);
    FUZZ_CHECK(fields.firmwareRevision == expected[3]);
    return 0;
}

#include "core/trace/XmlEscape.h"

namespace {

bool NeedsEscape(unsigned char c)
{
    return c < 0x20 || c >= 0x7F || c == '&' || c == '<' || c == '>' || c == '"';
}

void AppendHexReference(std::string& out, unsigned code)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    char digits[8];
    int n = 0;
    do {
        digits[n++] = kHex[code & 0xFu];
        code >>= 4;
    } while (code != 0);
    out += "&#x";
    while (n > 0)
        out += digits[--n];
    out += ';';
}

} // namespace

void AppendXmlAttributeValue(std::string& out, std::string_view value)
{
    size_t plain = 0; // start of the run not yet copied
    for (size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (!NeedsEscape(c))
            continue;
        out.append(value.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\t':
        case '\n':
        case '\r':
            AppendHexReference(out, c);
            break;
        default:
            AppendHexReference(out, c < 0x20 ? 0x2400u + c : c);
            break;
        }
    }
    out.append(value.data() + plain, value.size() - plain);
}

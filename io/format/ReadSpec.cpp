/*
 * Fills a ReadSpec from one scanf token in a single left-to-right pass. Markers set their fields
 * directly, while written numbers and '#' values go through the store lambda, which decides
 * between width and count. The walk ends at a scanset or at the last character, the conversion
 * letter. On failure the spec keeps the fields set so far, so the HRESULT has to be checked before
 * the spec is used.
 */
#include "io/format/ReadSpec.h"

#include "io/format/WriteSpec.h"

#include <climits>
#include <cstring>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A letter missing from a type's set makes the parser return E_UNEXPECTED: 'z' is a size for
// blocks but not for raw binary.
std::string_view SizeLetters(ReadTokenType t)
{
    switch (t) {
    case ReadTokenType::Integer:
    case ReadTokenType::IntegerArray:
        return "lhbI";
    case ReadTokenType::Real:
    case ReadTokenType::RealArray:
        return "lL";
    case ReadTokenType::Block:
        return "hlzZI";
    case ReadTokenType::RawBinary:
        return "hlI";
    default:
        return "";
    }
}

// A text of blanks only shrinks to an empty view; no characters are copied.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

bool IsSeparator(const ReadSpec& spec, char c) { return c != '\0' && std::strchr(spec.separators, c) != nullptr; }

HRESULT ExpandReadSpec(const ReadToken& token, CFormatArgs& args, ReadSpec& spec)
{
    spec = ReadSpec{};
    const std::string_view text = token.text;
    // Needs a non-empty token: size() - 1 would wrap around for an empty one.
    std::size_t last = text.size() - 1;
    spec.conversion = text[last];
    const std::string_view sizes = SizeLetters(token.type);
    bool inCount = false;

    auto store = [&](int value, bool fromHash) {
        if (inCount) {
            spec.count = value;
        } else {
            if (spec.digits < 0)
                spec.digits = value;
            // Zero means no width but still counts as a number: "%0d" leaves width at -1 and
            // digits at 0.
            spec.width = value > 0 ? value : -1;
            spec.widthFromHash = fromHash;
        }
    };

    std::size_t i = 1;
    while (i <= last) {
        const char c = text[i];
        if (c == '[') { // the scanset ends the specification; '#' inside it is a member
            spec.scanset = text.substr(i);
            // The last character of such a token is the closing bracket, so the conversion stored
            // above is replaced.
            spec.conversion = '[';
            break;
        }
        if (i == last)
            break;
        if (IsBlank(c)) {
            ++i;
        } else if (c == '*') {
            spec.suppress = true;
            ++i;
        } else if (c == '@') {
            spec.ieee = text[i + 1];
            i += 2;
        } else if (IsDigit(c)) {
            long long value = 0;
            while (i < last && IsDigit(text[i])) {
                value = value * 10 + (text[i] - '0');
                // Checked after every digit, so value stays small enough for the next
                // multiplication and for the cast to int: 2147483647 passes, 2147483648 fails.
                if (value > INT_MAX)
                    return E_UNEXPECTED;
                ++i;
            }
            store(static_cast<int>(value), false);
        } else if (c == '#') {
            int* pointer = args.Pointer<int>();
            if (!pointer || *pointer < 0)
                return E_INVALIDARG;
            // A later '#' replaces an earlier pointer; with "%#,#d" the second int is the one
            // kept.
            spec.countPointer = pointer;
            store(*pointer, true);
            ++i;
        } else if (c == ',' || c == '(') {
            spec.array = true;
            if (c == '(') {
                std::size_t close = text.find(')', i);
                std::size_t n = 0;
                for (std::size_t k = i + 1; k < close && n + 1 < sizeof spec.separators; ++k)
                    spec.separators[n++] = SeparatorOf(text[k]);
                // The loop leaves one slot free for this terminator, which IsSeparator needs for
                // strchr.
                spec.separators[n] = '\0';
                i = close + 1;
            } else {
                ++i;
            }
            inCount = true;
        } else if (c == '$') {
            if (text[i + 1] == 'S')
                spec.safeArray = true;
            else
                spec.stringKind = text[i + 1];
            i += 2;
        } else if (c == '!') {
            spec.byteOrder = text[i + 2];
            i += 3;
        } else if (c == '{') {
            std::size_t close = text.find('}', i);
            spec.enumName = Trim(text.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (c == 'q' || c == 'Q') {
            spec.quote = c;
            ++i;
        } else if (i + 1 == last && sizes.find(c) != std::string_view::npos) {
            spec.size = c;
            ++i;
        } else {
            return E_UNEXPECTED; // the tokenizer admits nothing else
        }
    }
    return S_OK;
}

/*
 * Turns the text of one scanf token into a ReadConversion. ExpandReadSpec walks from the second
 * character to the conversion letter, with one branch per kind of marker, and a separator marker
 * switches later numbers from width to element count. A '#' takes its int pointer from args during
 * this walk, so a caller that fetches its destination afterwards finds it behind those pointers in
 * the argument list.
 */
#include "io/format/ReadConversion.h"

#include "io/format/ConversionText.h"
#include "io/format/WriteConversion.h"

#include <cstring>

namespace {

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

} // namespace

// strchr also matches the terminating NUL, so without the first test '\0' would count as a
// separator.
bool IsSeparator(const ReadConversion& conv, char c)
{
    return c != '\0' && std::strchr(conv.separators, c) != nullptr;
}

// The lookaheads and the searches for a closing ')' or '}' have no bounds checks of their own;
// they rely on text the tokenizer has already matched.
HRESULT ExpandReadSpec(const ReadToken& token, CFormatArgs& args, ReadConversion& conv)
{
    conv = ReadConversion{};
    const std::string_view text = token.text;
    std::size_t last = text.size() - 1;
    conv.conversion = text[last];
    const std::string_view sizes = SizeLetters(token.type);
    bool inCount = false;

    // With "%8,4d" the 8 arrives before the comma and becomes digits and width; the comma sets
    // inCount, and the 4 becomes count.
    auto store = [&](int value, bool fromHash) {
        if (inCount) {
            conv.count = value;
        } else {
            if (conv.digits < 0)
                conv.digits = value;
            conv.width = value > 0 ? value : -1;
            conv.widthFromHash = fromHash;
        }
    };

    std::size_t i = 1;
    while (i <= last) {
        const char c = text[i];
        if (c == '[') { // the scanset ends the conversion; '#' inside it is a member
            conv.scanset = text.substr(i);
            conv.conversion = '[';
            break;
        }
        if (i == last)
            break;
        if (IsFormatBlank(c)) {
            ++i;
        } else if (c == '*') {
            conv.suppress = true;
            ++i;
        } else if (c == '@') {
            conv.ieee = text[i + 1];
            i += 2;
        } else if (IsFormatDigit(c)) {
            long long value = 0;
            if (HRESULT hr = ReadDecimalRun(text, i, last, value); FAILED(hr))
                return hr;
            store(static_cast<int>(value), false);
        } else if (c == '#') {
            int* pointer = args.Pointer<int>();
            if (!pointer || *pointer < 0)
                return E_INVALIDARG;
            conv.countPointer = pointer;
            store(*pointer, true);
            ++i;
        } else if (c == ',' || c == '(') {
            conv.array = true;
            if (c == '(') {
                std::size_t close = text.find(')', i);
                // Each character once: there are only seven, so a repeated marker never pushes a later one out.
                std::size_t n = 0;
                // Only the first n entries are searched, so the default ',' still in slot 0 does
                // not hide a written comma. The bound on n keeps the last slot for the NUL.
                for (std::size_t k = i + 1; k < close; ++k) {
                    const char separator = SeparatorOf(text[k]);
                    if (separator != '\0' && std::memchr(conv.separators, separator, n) == nullptr &&
                        n + 1 < sizeof conv.separators)
                        conv.separators[n++] = separator;
                }
                conv.separators[n] = '\0';
                i = close + 1;
            } else {
                ++i;
            }
            inCount = true;
        } else if (c == '$') {
            if (text[i + 1] == 'S')
                conv.safeArray = true;
            else
                conv.stringKind = text[i + 1];
            i += 2;
        } else if (c == '!') {
            conv.byteOrder = text[i + 2];
            i += 3;
        } else if (c == '{') {
            std::size_t close = text.find('}', i);
            conv.enumName = TrimBlanks(text.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (c == 'q' || c == 'Q') {
            conv.quote = c;
            ++i;
        } else if (i + 1 == last && sizes.find(c) != std::string_view::npos) {
            // A size letter counts only directly before the conversion letter: in "%ld" last is 2,
            // and the 'l' at 1 qualifies.
            conv.size = c;
            ++i;
        } else {
            return E_UNEXPECTED; // the tokenizer admits nothing else
        }
    }
    return S_OK;
}

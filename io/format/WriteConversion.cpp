/*
 * Turns the text of one write token into a WriteConversion by walking it from left to right,
 * between the '%' and the conversion letter. A current field decides whether the next number is a
 * width, a precision or an element count, and '.' and the array marker switch it. Each '*' takes
 * an int from the arguments as it is met, so the order of the walk is also the order of the
 * arguments.
 */
#include "io/format/WriteConversion.h"

#include "io/format/ConversionText.h"

#include <climits>

namespace {

// For these tokens a blank, '+' or leading zero can act as a flag; elsewhere blanks and leading
// zeros are skipped without effect.
bool IsNumberToken(WriteTokenType t)
{
    return t == WriteTokenType::Integer || t == WriteTokenType::IntegerArray || t == WriteTokenType::Real ||
           t == WriteTokenType::RealArray;
}

bool IsBinaryToken(WriteTokenType t)
{
    return t == WriteTokenType::DefiniteBlock || t == WriteTokenType::IndefiniteBlock || t == WriteTokenType::RawBinary;
}

// Size modifiers each token type admits right before its conversion letter.
std::string_view SizeLetters(WriteTokenType t)
{
    switch (t) {
    case WriteTokenType::Integer:
    case WriteTokenType::IntegerArray:
        return "lhbI";
    case WriteTokenType::Real:
    case WriteTokenType::RealArray:
        return "lL";
    case WriteTokenType::DefiniteBlock:
    case WriteTokenType::IndefiniteBlock:
        return "hlzZI";
    case WriteTokenType::RawBinary:
        return "hlI";
    default:
        return "";
    }
}

// Which number a run of digits or a '*' stands for at the current place.
enum class Field {
    Width,
    Precision,
    Count
};

} // namespace

char SeparatorOf(char marker)
{
    switch (marker) {
    case ',':
    case ';':
    case ':':
        return marker;
    case 's':
        return ' ';
    case 't':
        return '\t';
    case 'r':
        return '\r';
    case 'n':
        return '\n';
    default:
        return 0;
    }
}

HRESULT ExpandWriteSpec(const WriteToken& token, CFormatArgs& args, WriteConversion& conv)
{
    conv = WriteConversion{};
    const std::string_view text = token.text;
    // Relies on a token that is not empty; with empty text the subtraction would wrap around.
    const std::size_t last = text.size() - 1; // the conversion letter
    conv.style.conversion = text[last];
    const bool number = IsNumberToken(token.type);
    const std::string_view sizes = SizeLetters(token.type);

    // Binary tokens have no width, so their first number is already the count.
    Field field = IsBinaryToken(token.type) ? Field::Count : Field::Width;
    bool inFlags = true; // before anything but flags and blanks

    auto store = [&](Field f, long long value) -> HRESULT {
        switch (f) {
        case Field::Width:
            if (value < 0) { // a negative '*' width left-justifies, as in C
                // -8 becomes left-justified with width 8. INT_MIN is refused because its positive
                // value does not fit in an int.
                if (value == INT_MIN)
                    return E_INVALIDARG;
                conv.style.left = true;
                value = -value;
            }
            conv.style.width = static_cast<int>(value);
            break;
        case Field::Precision:
            // Any negative precision becomes -1, so a '*' argument can leave the precision
            // unspecified, as in C.
            conv.style.precision = value < 0 ? -1 : static_cast<int>(value);
            break;
        case Field::Count:
            if (value < 0)
                return E_INVALIDARG;
            conv.count = static_cast<int>(value);
            break;
        }
        return S_OK;
    };

    std::size_t i = 1;
    while (i < last) {
        const char c = text[i];
        if (IsFormatBlank(c)) {
            // Only a space ahead of the width or other parts is the flag; later ones, and tabs,
            // merely separate.
            if (c == ' ' && inFlags && number)
                conv.style.space = true;
            ++i;
        } else if (inFlags && c == '-') {
            conv.style.left = true;
            ++i;
        } else if (inFlags && number && c == '+') {
            conv.style.plus = true;
            ++i;
        } else if (field == Field::Width && c == '0' && (number || inFlags)) {
            // Leading zeros of a number's width are the zero flag, as C reads them.
            if (number)
                conv.style.zero = true;
            // %08d sets the zero flag here and then reads 8 as the width. inFlags stays true, so a
            // '-' may still follow the zero. Zeros inside a number such as 10 never get here,
            // since the digit branch takes the whole run.
            ++i;
        } else if (IsFormatDigit(c)) {
            // ReadDecimalRun moves i past the digits, so this branch does not advance it.
            long long value = 0;
            if (HRESULT hr = ReadDecimalRun(text, i, last, value); FAILED(hr))
                return hr;
            if (HRESULT hr = store(field, value); FAILED(hr))
                return hr;
            inFlags = false;
        } else if (c == '*') {
            if (HRESULT hr = store(field, args.Int()); FAILED(hr))
                return hr;
            inFlags = false;
            ++i;
        } else if (c == '.') {
            field = Field::Precision;
            inFlags = false;
            ++i;
        } else if (c == '@') {
            conv.ieee = text[i + 1];
            inFlags = false;
            i += 2;
        } else if (c == ',' || c == '(') {
            conv.array = true;
            if (c == '(') {
                conv.separator = SeparatorOf(text[i + 1]);
                i += 3;
            } else {
                ++i;
            }
            // Numbers after the marker count elements: %5.2,4f has width 5, precision 2 and count
            // 4.
            field = Field::Count;
            inFlags = false;
        } else if (c == '$') {
            const char kind = text[i + 1];
            if (kind == 'S')
                conv.safeArray = true;
            else
                conv.stringKind = kind;
            inFlags = false;
            i += 2;
        } else if (c == '!') {
            conv.byteOrder = text[i + 2];
            inFlags = false;
            i += 3;
        } else if (c == '{') {
            // Depends on the tokenizer having matched the closing brace, since the result of find
            // is not checked.
            std::size_t close = text.find('}', i);
            conv.enumName = TrimBlanks(text.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (c == 'q' || c == 'Q') {
            conv.quote = c;
            ++i;
        } else if (i + 1 == last && sizes.find(c) != std::string_view::npos) {
            conv.size = c;
            ++i;
        } else {
            // The tokenizer admits nothing else; refuse rather than guess.
            return E_UNEXPECTED;
        }
    }
    return S_OK;
}

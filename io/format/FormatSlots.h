#pragma once
// What a format takes from its argument list, conversion by conversion, worked out by the engines' own tokenizer and at
// compile time: the member rows hold their command and reply templates against their parameters' types with it, as
// a compile-time printf check does.

#include "io/format/ConversionText.h"
#include "io/format/ReadTokens.h"
#include "io/format/WriteTokens.h"

#include <comrt/types.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

enum class FormatArg : uint8_t {
    Int,       // an int, or what promotes to one through "..." (a 16- or 32-bit integer, an enumeration)
    Int64,     // 'I'
    Double,    // every real
    Text,      // const char*
    Bstr,      // $B
    StdString, // $C: const std::string*
    Pointer,   // an array, block or text destination: checked only as a pointer
    // scanf: where a number goes
    BytePtr,
    ShortPtr,
    LongPtr,
    Int64Ptr,
    FloatPtr,
    DoublePtr,
    Unknown, // what no conversion takes
};

struct FormatSlot {
    FormatArg arg = FormatArg::Unknown;
    std::string_view enumName; // %{Name}: the enumeration, whose type name the argument's type must be
};

// What a format takes, in order; `valid` is false for a format that does not cut into tokens or takes more than
// kFormatSlots.
inline constexpr std::size_t kFormatSlots = 16;
struct FormatSlots {
    std::array<FormatSlot, kFormatSlots> slots{};
    std::size_t count = 0;
    bool valid = true;

    constexpr void Add(FormatArg arg, std::string_view enumName = {})
    {
        if (count == kFormatSlots)
            valid = false;
        else
            slots[count++] = {arg, enumName};
    }
};

// What a value of type T passes through "...", or where a pointer of type T lets a reply be stored.
template <class T>
consteval FormatArg FormatArgOf()
{
    using U = std::remove_cv_t<std::remove_pointer_t<T>>;
    if constexpr (std::is_same_v<T, BSTR>)
        return FormatArg::Bstr;
    else if constexpr (!std::is_pointer_v<T>) {
        if constexpr (std::is_floating_point_v<T>)
            return FormatArg::Double;
        else if constexpr ((std::is_integral_v<T> || std::is_enum_v<T>) && sizeof(T) <= sizeof(int))
            return FormatArg::Int;
        else if constexpr (std::is_integral_v<T> && sizeof(T) == sizeof(int64_t))
            return FormatArg::Int64;
        else
            return FormatArg::Unknown;
    } else if constexpr (std::is_same_v<U, char>)
        return FormatArg::Text;
    else if constexpr (std::is_same_v<U, std::string>)
        return FormatArg::StdString;
    else if constexpr (std::is_same_v<U, double>)
        return FormatArg::DoublePtr;
    else if constexpr (std::is_same_v<U, float>)
        return FormatArg::FloatPtr;
    else if constexpr (std::is_integral_v<U> && sizeof(U) == 1)
        return FormatArg::BytePtr;
    else if constexpr (std::is_integral_v<U> && sizeof(U) == 2)
        return FormatArg::ShortPtr;
    else if constexpr ((std::is_integral_v<U> || std::is_enum_v<U>) && sizeof(U) == 4)
        return FormatArg::LongPtr;
    else if constexpr (std::is_integral_v<U> && sizeof(U) == 8)
        return FormatArg::Int64Ptr;
    else
        return FormatArg::Pointer;
}

// Whether an argument of kind `given` serves a conversion that takes `taken`.
constexpr bool FormatArgFits(FormatArg taken, FormatArg given)
{
    if (taken == FormatArg::Pointer)
        return given != FormatArg::Int && given != FormatArg::Int64 && given != FormatArg::Double &&
               given != FormatArg::Unknown;
    return taken == given && given != FormatArg::Unknown;
}

namespace format_slots_detail {

// The size modifier, the character before the conversion letter.
constexpr char SizeOf(std::string_view token, std::string_view sizes)
{
    const char c = token.size() >= 2 ? token[token.size() - 2] : '\0';
    return sizes.find(c) != std::string_view::npos ? c : '\0';
}
constexpr std::string_view EnumNameOf(std::string_view token)
{
    const std::size_t open = token.find('{');
    return TrimBlanks(token.substr(open + 1, token.find('}') - open - 1));
}
constexpr bool Has(std::string_view token, char c)
{
    return token.find(c) != std::string_view::npos;
}

template <class Token, class Match, class AddToken>
constexpr FormatSlots Slots(std::string_view format, Match match, AddToken add)
{
    FormatSlots result;
    while (!format.empty() && result.valid) {
        Token token;
        const std::size_t length = match(format, token);
        if (length == 0)
            result.valid = false;
        else
            add(token, result);
        format.remove_prefix(length);
    }
    return result;
}

} // namespace format_slots_detail

// printf: one int for each '*', then the value.
constexpr FormatSlots WriteFormatSlots(std::string_view format)
{
    using namespace format_slots_detail;
    return Slots<WriteToken>(format, MatchWriteToken, [](const WriteToken& token, FormatSlots& slots) {
        if (token.type == WriteTokenType::Literal)
            return;
        for (char c : token.text)
            if (c == '*')
                slots.Add(FormatArg::Int);
        switch (token.type) {
        case WriteTokenType::Integer:
            slots.Add(SizeOf(token.text, "lhbI") == 'I' ? FormatArg::Int64 : FormatArg::Int);
            break;
        case WriteTokenType::Real:
            slots.Add(FormatArg::Double);
            break;
        case WriteTokenType::Character:
            slots.Add(FormatArg::Int);
            break;
        case WriteTokenType::String:
            slots.Add(Has(token.text, '$') ? (Has(token.text, 'B') ? FormatArg::Bstr : FormatArg::StdString)
                                           : FormatArg::Text);
            break;
        case WriteTokenType::Enum:
            slots.Add(FormatArg::Int, EnumNameOf(token.text));
            break;
        default:
            slots.Add(FormatArg::Pointer);
            break;
        }
    });
}

// scanf: a count's int for each '#', then where the value goes, unless '*' suppresses it.
constexpr FormatSlots ReadFormatSlots(std::string_view format)
{
    using namespace format_slots_detail;
    return Slots<ReadToken>(format, MatchReadToken, [](const ReadToken& token, FormatSlots& slots) {
        if (token.type == ReadTokenType::Literal)
            return;
        for (char c : token.text)
            if (c == '#')
                slots.Add(FormatArg::LongPtr);
        if (Has(token.text, '*'))
            return;
        switch (token.type) {
        case ReadTokenType::Integer:
            switch (SizeOf(token.text, "lhbI")) {
            case 'b':
                slots.Add(FormatArg::BytePtr);
                break;
            case 'h':
                slots.Add(FormatArg::ShortPtr);
                break;
            case 'I':
                slots.Add(FormatArg::Int64Ptr);
                break;
            default:
                slots.Add(FormatArg::LongPtr);
                break;
            }
            break;
        case ReadTokenType::Real:
            slots.Add(SizeOf(token.text, "lL") != '\0' ? FormatArg::DoublePtr : FormatArg::FloatPtr);
            break;
        case ReadTokenType::Enum: {
            const std::string_view name = EnumNameOf(token.text);
            slots.Add(IsVariantBoolName(name) ? FormatArg::ShortPtr : FormatArg::LongPtr, name);
            break;
        }
        default:
            slots.Add(FormatArg::Pointer);
            break;
        }
    });
}

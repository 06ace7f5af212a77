#pragma once
// The one place where the format engine turns values into text. The result is the text
// of C's printf in the "C" locale for the same flags, width, precision and conversion,
// except that exponents always have at least three digits ('1.500000e+003').

#include <cstdint>
#include <string>
#include <string_view>

struct NumberStyle {
    bool left = false;  // '-'
    bool plus = false;  // '+'
    bool space = false; // ' '
    bool zero = false;  // '0'
    int width = -1;     // -1: none
    int precision = -1; // -1: none
    char conversion = 'd';
};

// Integer conversions d i o u x X. Signed conversions show value with its sign; the
// unsigned ones show value reduced to its low `bits` bits (8, 16, 32 or 64).
void AppendInteger(std::string& out, const NumberStyle& style, int64_t value, int bits);

// Floating conversions f e E g G; precision 6 when none is given.
void AppendReal(std::string& out, const NumberStyle& style, double value);

// Text fields (c, s): the precision cuts the text, the width pads it with blanks.
void AppendText(std::string& out, const NumberStyle& style, std::string_view text);

// Pads `body` (already in out from bodyStart on) to the style's width. zeroAfter is the
// number of leading characters (sign) that zero padding goes after; zeros is whether
// zero padding applies at all.
void PadField(std::string& out, std::size_t bodyStart, const NumberStyle& style, bool zeros, std::size_t zeroAfter);

#pragma once
// IEEE 488.2 number representations on output: NR1 (@1), NR2 (@2), NR3 (@3),
// hexadecimal #H (@H), octal #Q (@Q) and binary #B (@B).

#include "io/format/WriteConversion.h"

#include <comrt/com.h>

#include <cstdint>
#include <string>

// Appends the text of value in the representation conv.ieee names, with the conv's
// flags, width and precision. E_UNEXPECTED for an unknown representation letter.
// Integral types show their value; floating types show it rounded half up and
// saturated to the 32-bit range. Negative values of @H, @Q and @B are shown in two's
// complement of 32 bits (64 for the 64-bit integer).
template <typename T>
HRESULT FormatIeee(const WriteConversion& conv, T value, std::string& out);

// The "#B" text of an integer of the given width in bits (32 or 64).
void FormatBinary(const NumberStyle& style, int64_t value, int bits, std::string& out);

// Nearest 32-bit integer of a floating value, halves upwards, saturating; NaN gives 0.
int32_t SaturatingRound(double value);

#pragma once
// Which range property serves a primary function, and which range setting a value of that property selects.

#include "com/interfaces/DorvexInterfaces.h"
#include "com/interfaces/DorvexRanges.h"

#include <span>

namespace dorvex_measure {

using dorvex_ranges::RangeStep;

struct PrimaryRangeRule {
    HRESULT (IDorvex::*put)(DOUBLE);
    HRESULT (IDorvex::*get)(DOUBLE*);
    std::span<const RangeStep> steps;

    // The first step the value passes. A value that passes none (0, the lowest list value, or NaN while range
    // checking is off) selects the lowest range: the thresholds leave it open, and every value needs a range the
    // meter takes.
    DorvexRangeEnum RangeFor(double value) const;
};

// The rule of a function with a range property; null for Continuity, Diode, Temperature and unknown values.
const PrimaryRangeRule* FindPrimaryRangeRule(DorvexIviDmmFunctionEnum function);

} // namespace dorvex_measure

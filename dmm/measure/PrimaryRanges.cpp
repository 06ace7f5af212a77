// The range properties of the primary functions and the steps that map their values to range settings, both from the
// range table.

#include "dmm/measure/PrimaryRanges.h"

#include <algorithm>

namespace dorvex_measure {

namespace {

using dorvex_ranges::kRangeSteps;
using dorvex_ranges::RangeFamily;

struct PropertyRule {
    std::span<const DorvexIviDmmFunctionEnum> functions;
    PrimaryRangeRule rule;
};

// One rule per range property, for the functions that go through it.
#define DORVEX_RULE_FUNCTIONS(A, B, Name, family, helpContext, ...) \
    constexpr DorvexIviDmmFunctionEnum k##Name##Functions[] = {__VA_ARGS__};
DORVEX_RANGE_PROPERTIES(DORVEX_RULE_FUNCTIONS, ~, ~)
#undef DORVEX_RULE_FUNCTIONS

#define DORVEX_RULE(A, B, Name, family, ...) \
    {k##Name##Functions, {&IDorvex::put_##Name, &IDorvex::get_##Name, kRangeSteps<RangeFamily::family>}},
const PropertyRule kRules[] = {DORVEX_RANGE_PROPERTIES(DORVEX_RULE, ~, ~)};
#undef DORVEX_RULE

} // namespace

DorvexRangeEnum PrimaryRangeRule::RangeFor(double value) const
{
    for (const RangeStep& step : steps)
        if (value > step.above)
            return step.range;
    return steps.back().range;
}

const PrimaryRangeRule* FindPrimaryRangeRule(DorvexIviDmmFunctionEnum function)
{
    for (const PropertyRule& entry : kRules)
        if (std::ranges::find(entry.functions, function) != entry.functions.end())
            return &entry.rule;
    return nullptr;
}

} // namespace dorvex_measure

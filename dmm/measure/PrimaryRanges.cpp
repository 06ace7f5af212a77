// The range properties of the primary functions and the thresholds that map their values to range settings. The AC+DC
// functions take the AC properties and the AC range settings.

#include "dmm/measure/PrimaryRanges.h"

#include <iterator>

namespace dorvex_measure {

namespace {

constexpr RangeStep kDcVolts[] = {{100, DorvexRange1000VDC},
                                  {10, DorvexRange100VDC},
                                  {1, DorvexRange10VDC},
                                  {0.1, DorvexRange1000mVDC},
                                  {0, DorvexRange100mVDC}};
constexpr RangeStep kAcVolts[] = {{100, DorvexRange750VAC},
                                  {10, DorvexRange100VAC},
                                  {1, DorvexRange10VAC},
                                  {0.1, DorvexRange1000mVAC},
                                  {0, DorvexRange100mVAC}};
constexpr RangeStep kDcCurrent[] = {
    {1, DorvexRange10ADC}, {0.1, DorvexRange1000mADC}, {0.01, DorvexRange100mADC}, {0, DorvexRange10mADC}};
constexpr RangeStep kAcCurrent[] = {
    {1, DorvexRange10AAC}, {0.1, DorvexRange1000mAAC}, {0.01, DorvexRange100mAAC}, {0, DorvexRange10mAAC}};
constexpr RangeStep kResistance[] = {{1e6, DorvexRange10MOHMS}, {1e5, DorvexRange1000KOHMS}, {1e4, DorvexRange100KOHMS},
                                     {1e3, DorvexRange10KOHMS}, {100, DorvexRange1000OHMS},  {0, DorvexRange100OHMS}};
constexpr RangeStep kFrequency[] = {
    {1e4, DorvexRange100KHz}, {1e3, DorvexRange10KHz}, {100, DorvexRange1000Hz}, {0, DorvexRange100Hz}};
constexpr RangeStep kCapacitance[] = {{1e-5, DorvexRange100uF},
                                      {1e-6, DorvexRange10uF},
                                      {1e-7, DorvexRange1uF},
                                      {1e-8, DorvexRange100nF},
                                      {0, DorvexRange10nF}};

#define DORVEX_RULE(Property, steps)                              \
    PrimaryRangeRule                                              \
    {                                                             \
        &IDorvex::put_##Property, &IDorvex::get_##Property, steps \
    }

const struct {
    DorvexIviDmmFunctionEnum function;
    PrimaryRangeRule rule;
} kRules[] = {
    {DorvexIviDmmFunctionDCVolts, DORVEX_RULE(RangeDCVolts, kDcVolts)},
    {DorvexIviDmmFunctionACVolts, DORVEX_RULE(RangeACVolts, kAcVolts)},
    {DorvexIviDmmFunctionACPlusDCVolts, DORVEX_RULE(RangeACVolts, kAcVolts)},
    {DorvexIviDmmFunctionDCCurrent, DORVEX_RULE(RangeDCCurrent, kDcCurrent)},
    {DorvexIviDmmFunctionACCurrent, DORVEX_RULE(RangeACCurrent, kAcCurrent)},
    {DorvexIviDmmFunctionACPlusDCCurrent, DORVEX_RULE(RangeACCurrent, kAcCurrent)},
    {DorvexIviDmmFunction2WireRes, DORVEX_RULE(Range2WResistance, kResistance)},
    {DorvexIviDmmFunction4WireRes, DORVEX_RULE(Range4WResistance, kResistance)},
    {DorvexIviDmmFunctionFreq, DORVEX_RULE(RangeFrequency, kFrequency)},
    {DorvexIviDmmFunctionCapacitance, DORVEX_RULE(RangeCapacitance, kCapacitance)},
};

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
    for (const auto& entry : kRules)
        if (entry.function == function)
            return &entry.rule;
    return nullptr;
}

} // namespace dorvex_measure

#include "dmm/ividmm/RangeValues.h"

#include "com/interfaces/DorvexEnums.h"

#include <utility>

namespace {

// clang-format off
constexpr std::pair<DorvexRangeEnum, double> kRangeValues[] = {
    {DorvexRangeAutoRange, -1.0},
    {DorvexRange10mADC, 0.01}, {DorvexRange10mAAC, 0.01}, {DorvexRange10mAACDC, 0.01},
    {DorvexRange100mVDC, 0.1}, {DorvexRange100mVAC, 0.1}, {DorvexRange100mVACDC, 0.1},
    {DorvexRange100mADC, 0.1}, {DorvexRange100mAAC, 0.1}, {DorvexRange100mAACDC, 0.1},
    {DorvexRange1000mVDC, 1.0}, {DorvexRange1000mVAC, 1.0}, {DorvexRange1000mVACDC, 1.0},
    {DorvexRange1000mADC, 1.0}, {DorvexRange1000mAAC, 1.0},
    {DorvexRange10VDC, 10.0}, {DorvexRange10VAC, 10.0}, {DorvexRange10VACDC, 10.0},
    {DorvexRange10ADC, 10.0}, {DorvexRange10AAC, 10.0}, {DorvexRange10AACDC, 10.0},
    {DorvexRange100VDC, 100.0}, {DorvexRange100VAC, 100.0}, {DorvexRange100VACDC, 100.0},
    {DorvexRange100OHMS, 100.0}, {DorvexRange100Hz, 100.0},
    {DorvexRange750VAC, 750.0}, {DorvexRange750VACDC, 750.0},
    {DorvexRange1000VDC, 1000.0}, {DorvexRange1000OHMS, 1000.0}, {DorvexRange1000Hz, 1000.0},
    {DorvexRange10KOHMS, 1.0e4}, {DorvexRange10KHz, 1.0e4},
    {DorvexRange100KOHMS, 1.0e5}, {DorvexRange100KHz, 1.0e5},
    {DorvexRange1000KOHMS, 1.0e6},
    {DorvexRange10MOHMS, 1.0e7},
    {DorvexRange10nF, 1.0e-8},
    {DorvexRange100nF, 1.0e-7},
    {DorvexRange1uF, 1.0e-6},
    {DorvexRange10uF, 1.0e-5},
    {DorvexRange100uF, 1.0e-4},
};
// clang-format on

} // namespace

std::optional<double> RangeUpperEnd(LONG setting)
{
    for (const auto& [range, value] : kRangeValues)
        if (range == setting)
            return value;
    return std::nullopt;
}

#include "dmm/tables/CommandConverters.h"
#include "dmm/tables/MemberName.h"

#include "com/interfaces/DorvexEnums.h"
#include "core/cache/EnumCommandConverter.h"

namespace {

// Entered in ascending value order: a text shared by several ranges reads back as the last of them
// ("10V" as 10 V AC+DC).
IEnumCommandConverter* ConfigurePrimaryVariant()
{
    static CEnumCommandConverter<DorvexRangeEnum> converter{new CEnumCommand<DorvexRangeEnum>(
        "", {
                {DorvexRange100mVDC, {"100MV"}},
                {DorvexRange1000mVDC, {"1000MV"}},
                {DorvexRange10VDC, {"10V"}},
                {DorvexRange100VDC, {"100V"}},
                {DorvexRange1000VDC, {"1000V"}},
                {DorvexRangeAutoRange, {";"}}, // nothing after the function: the meter picks the range
                {DorvexRange100mVAC, {"100MV"}},
                {DorvexRange1000mVAC, {"1000MV"}},
                {DorvexRange10VAC, {"10V"}},
                {DorvexRange100VAC, {"100V"}},
                {DorvexRange750VAC, {"750V"}},
                {DorvexRange100mVACDC, {"100MV"}},
                {DorvexRange1000mVACDC, {"1000MV"}},
                {DorvexRange10VACDC, {"10V"}},
                {DorvexRange100VACDC, {"100V"}},
                {DorvexRange750VACDC, {"750V"}},
                {DorvexRange10mADC, {"10MA"}},
                {DorvexRange100mADC, {"100MA"}},
                {DorvexRange10ADC, {"10A"}},
                {DorvexRange10mAAC, {"10MA"}},
                {DorvexRange100mAAC, {"100MA"}},
                {DorvexRange10AAC, {"10A"}},
                {DorvexRange10mAACDC, {"10MA"}},
                {DorvexRange100mAACDC, {"100MA"}},
                {DorvexRange10AACDC, {"10A"}},
                {DorvexRange100OHMS, {"100"}},
                {DorvexRange1000OHMS, {"1000"}},
                {DorvexRange10KOHMS, {"10K"}},
                {DorvexRange100KOHMS, {"100K"}},
                {DorvexRange1000KOHMS, {"1000K"}},
                {DorvexRange10MOHMS, {"10M"}},
                {DorvexRange10nF, {"10NF"}},
                {DorvexRange100nF, {"100NF"}},
                {DorvexRange1uF, {"1UF"}},
                {DorvexRange10uF, {"10UF"}},
                {DorvexRange100uF, {"100UF"}},
                {DorvexRange100Hz, {"100HZ"}},
                {DorvexRange1000Hz, {"1000HZ"}},
                {DorvexRange10KHz, {"10KHZ"}},
                {DorvexRange100KHz, {"100KHZ"}},
                {DorvexRange1000mADC, {"1000MA"}},
                {DorvexRange1000mAAC, {"1000MA"}},
            })};
    return &converter;
}

} // namespace

IEnumCommandConverter* GetRangeCommandConverter(const std::string& member)
{
    if (member.empty() || EqualsIgnoringCase(member, "IDorvex.ConfigurePrimary"))
        return ConfigurePrimaryVariant();
    return nullptr;
}

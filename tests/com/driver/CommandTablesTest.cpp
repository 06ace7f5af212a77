// The command tables as the coclass uses them: each "%{Name}s" field of a member's command template resolves
// through the object's converter hook for that member and the session's model, and replies read back the same
// way. The implementations are replaced by probes that record the command the wrapper formatted (a checked member's
// template only refuses a value), or run a conversion of their own in the member's call context.

#include "fakes/driver/ErrorInfoProbe.h"
#include "fakes/meter/MeterOnSimulator.h"

#include <cstdint>
#include <functional>

namespace {

class CCommandProbe : public Dorvex {
public:
    // The command the implementation found, or what `inside` made of its conversion.
    std::string seen;
    std::function<HRESULT(CCommandProbe&)> inside;

    HRESULT IDorvex_Configure(DorvexIviDmmFunctionEnum, DOUBLE) override { return Seen(); }
    HRESULT IDorvex_Null(VARIANT_BOOL) override { return Seen(); }
    HRESULT IDorvex_ReadingRate(DorvexReadingRateEnum) override { return Seen(); }
    HRESULT IDorvex_ConfigureSecondary(DorvexSecondaryFunctionEnum, DorvexSecondaryRangeEnum) override
    {
        return Seen();
    }
    HRESULT IDorvex_ConfigurePrimary(DorvexIviDmmFunctionEnum, DorvexRangeEnum) override { return Seen(); }
    HRESULT IDorvex_Configure2(DorvexSecondaryFunctionEnum, DOUBLE) override { return Seen(); }
    HRESULT IDorvexTemperatureRTD_ConfigureRTD_2W(DorvexRTDSensorTypeEnum, DorvexTemperatureUnitsEnum) override
    {
        return Seen();
    }
    HRESULT IDorvexTemperatureRTD_ConfigureRTD_4W(DorvexRTDSensorTypeEnum, DorvexTemperatureUnitsEnum) override
    {
        return Seen();
    }

private:
    HRESULT Seen()
    {
        // A checked member (Configure, Configure2) is reached with no command of its wrapper's.
        seen = GetCommandHead().empty() ? "(no command)" : GetCommandHead();
        return inside ? inside(*this) : S_OK;
    }
};

// Conversions run inside a member, as its implementation would.
std::function<HRESULT(CCommandProbe&)> Parse(const char* enumName, const char* text)
{
    return [=](CCommandProbe& probe) {
        LONG value = 1234;
        const HRESULT hr = probe.ParseEnum(enumName, text, value);
        probe.seen = std::to_string(value);
        return hr;
    };
}

std::function<HRESULT(CCommandProbe&)> Format(const char* enumName, LONG value)
{
    return [=](CCommandProbe& probe) {
        std::string text = "untouched";
        const HRESULT hr = probe.FormatEnum(enumName, value, text);
        probe.seen = text;
        return hr;
    };
}

class CommandTables : public MeterOnSimulator {
protected:
    void SetUp() override
    {
        MeterOnSimulator::SetUp();
        probe = UseObjectOf<CCommandProbe>();
        ASSERT_NE(probe, nullptr);
    }

    CCommandProbe* probe = nullptr; // owned by object
};

TEST_F(CommandTables, FieldsAndRepliesConvertPerMemberForEitherModel)
{
    constexpr uint32_t kInvalidValue = 0x80047010;
    constexpr uint32_t kUnrecoverable = 0x80047000;
    constexpr uint32_t kUnexpected = 0x80047059;
    const auto dorvex = [this] { return As<IDorvex>(); };
    const auto rtd = [this] { return As<IDorvexTemperatureRTD>(); };
    const struct {
        std::function<HRESULT()> call;
        std::function<HRESULT(CCommandProbe&)> inside; // empty: the probe records the formatted command
        uint32_t hr;
        const char* seen; // "" when the implementation was never reached
        const char* error;
    } cases[] = {
        // Value to text in the members' own templates.
        {[&] { return dorvex()->ConfigurePrimary(DorvexIviDmmFunctionDCVolts, DorvexRangeAutoRange); },
         {},
         S_OK,
         "VDC ;",
         ""},
        {[&] { return dorvex()->ConfigurePrimary(DorvexIviDmmFunction4WireRes, DorvexRange10KOHMS); },
         {},
         S_OK,
         "4WOHMS 10K",
         ""},
        {[&] { return dorvex()->ConfigurePrimary(DorvexIviDmmFunctionDCCurrent, DorvexRange1000mADC); },
         {},
         S_OK,
         "IDC 1000MA",
         ""},
        {[&] { return dorvex()->Configure(DorvexIviDmmFunctionTemperature, 0); }, {}, S_OK, "(no command)", ""},
        {[&] { return dorvex()->Null(VARIANT_TRUE); }, {}, S_OK, "NULL", ""},
        {[&] { return dorvex()->Null(1); }, {}, S_OK, "NULL", ""},
        {[&] { return dorvex()->Null(VARIANT_FALSE); }, {}, S_OK, "NULLOFF", ""},
        {[&] { return dorvex()->ReadingRate(DorvexReadingRateFast); }, {}, S_OK, "SPEED FAST", ""},
        {[&] { return dorvex()->ConfigureSecondary(DorvexSecondaryFunctionNone, DorvexSecondaryRangeAutoRange); },
         {},
         S_OK,
         "; ;",
         ""},
        {[&] { return dorvex()->ConfigureSecondary(DorvexSecondaryFunctionDCCurrent, DorvexSecondaryRange10mA); },
         {},
         S_OK,
         "IDC2 10MA",
         ""},
        {[&] { return dorvex()->Configure2(DorvexSecondaryFunctionFreq, 10); }, {}, S_OK, "(no command)", ""},
        {[&] { return rtd()->ConfigureRTD_2W(DorvexRTDSensorTypePT385, DorvexTemperatureUnitsFahrenheit); },
         {},
         S_OK,
         "2WTEMP PT385 F",
         ""},
        {[&] { return rtd()->ConfigureRTD_4W(DorvexRTDSensorTypeD100, DorvexTemperatureUnitsCelcius); },
         {},
         S_OK,
         "4WTEMP D100 C",
         ""},
        // A value without a row stops the member before its implementation.
        {[&] { return dorvex()->Null(2); },
         {},
         kInvalidValue,
         "",
         "Dorvex: Invalid value '2' for method 'Null', parameter 'nVal'."},
        {[&] { return dorvex()->Configure2(DorvexSecondaryFunctionNone, 10); },
         {},
         kInvalidValue,
         "",
         "Dorvex: Invalid value '0' for method 'Configure2', parameter 'nVal'."},
        {[&] { return dorvex()->ConfigurePrimary(static_cast<DorvexIviDmmFunctionEnum>(105), DorvexRange10VDC); },
         {},
         kInvalidValue,
         "",
         "Dorvex: Invalid value '105' for method 'ConfigurePrimary', parameter 'nVal'."},
        // Text to value: trimmed, exact, the later of two rows with one text.
        {[&] { return dorvex()->Null(VARIANT_TRUE); }, Parse("VARIANT_BOOL", "NULL"), S_OK, "-1", ""},
        {[&] { return dorvex()->Null(VARIANT_TRUE); }, Parse("VARIANT_BOOL", " NULLOFF "), S_OK, "0", ""},
        {[&] { return dorvex()->Null(VARIANT_TRUE); }, Parse("VARIANT_BOOL", "null"), kUnexpected, "1234",
         "Dorvex: Unexpected response from the instrument.\r\nUnexpected value 'null' for enum 'VARIANT_BOOL'."},
        {[&] { return dorvex()->ReadingRate(DorvexReadingRateSlow); }, Parse("variant_bool", "1"), S_OK, "-1", ""},
        {[&] { return dorvex()->ReadingRate(DorvexReadingRateSlow); }, Format("VARIANT_BOOL", VARIANT_FALSE), S_OK, "0",
         ""},
        {[&] { return dorvex()->ConfigurePrimary(DorvexIviDmmFunctionDCVolts, DorvexRange10VDC); },
         Parse("DorvexRangeEnum", "1000MA"), S_OK, "41", ""},
        {[&] { return dorvex()->ConfigurePrimary(DorvexIviDmmFunctionDCVolts, DorvexRange10VDC); },
         Parse("dorvexrangeenum", "10V"), S_OK, "13", ""},
        {[&] { return dorvex()->ConfigurePrimary(DorvexIviDmmFunctionDCVolts, DorvexRange10VDC); },
         Parse("RANGE", "750V"), S_OK, "15", ""},
        // Type names and members without a table.
        {[&] { return dorvex()->ConfigurePrimary(DorvexIviDmmFunctionDCVolts, DorvexRange10VDC); },
         Format("FunctionEnum", 1), kUnrecoverable, "untouched",
         "Dorvex: Unrecoverable failure.\r\nUnrecognized enum name 'FunctionEnum'."},
        {[&] { return dorvex()->ConfigurePrimary(DorvexIviDmmFunctionDCVolts, DorvexRange10VDC); },
         Format("IviDmmTriggerSlopeEnum", 1), kUnrecoverable, "untouched",
         "Dorvex: Unrecoverable failure.\r\nUnrecognized enum name 'IviDmmTriggerSlopeEnum'."},
        {[&] { return dorvex()->Configure(DorvexIviDmmFunctionDCVolts, 10); }, Format("DorvexRangeEnum", 5),
         kUnrecoverable, "untouched", "Dorvex: Unrecoverable failure.\r\nUnrecognized enum name 'DorvexRangeEnum'."},
    };
    for (const char* model : {"7452P", "7452"}) {
        SCOPED_TRACE(model);
        ASSERT_EQ(InitializeSimulated(std::string("DriverSetup=Model=") + model), S_OK) << LastError();
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE("case " + std::to_string(i));
            probe->seen.clear();
            probe->inside = cases[i].inside;
            EXPECT_EQ(static_cast<uint32_t>(cases[i].call()), cases[i].hr);
            EXPECT_EQ(probe->seen, cases[i].seen);
            EXPECT_EQ(LastError(), cases[i].error);
        }
        probe->inside = nullptr;
        ASSERT_EQ(As<IIviDriver>()->Close(), S_OK);
    }
}

} // namespace

// The recorded measurement state: the initial state after Initialize and after a reset, the three enumerated
// properties, the eight range properties with their coercion and check lists, and the sub-interface getters.

#include "dmm/measure/MeasureFixture.h"

#include <cstdio>
#include <limits>

namespace {

// As the coercion records and the value-check messages write a number.
std::string ValueText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

using State = MeasureFixture;

TEST_F(State, InitializeRecordsDcVoltsOnAutomaticRangeWithoutSecondary)
{
    for (const bool simulated : {false, true}) {
        SCOPED_TRACE(simulated ? "simulated" : "on the simulator");
        if (simulated)
            OpenSimulated();
        else
            Open();
        EXPECT_EQ(Recorded(), kInitialState);
        double range = -1;
        EXPECT_EQ(dmm->get_RangeFrequency(&range), S_OK);
        EXPECT_EQ(range, 0.0);
        EXPECT_EQ(Wire(), Lines{}); // recorded, never asked
        ASSERT_EQ(dmm->Close(), S_OK);
    }
}

// A reset leaves every entry invalid. The first reads still give what ResetState recorded, and with the cache on
// that value, not a stray 0, is what the cache then keeps.
TEST_F(State, AfterAResetTheFirstReadsGiveTheRecordedInitialState)
{
    for (const bool cache : {true, false}) {
        SCOPED_TRACE(cache ? "cache on" : "cache off");
        Open("Cache=" + std::string(cache ? "true" : "false"), true);
        EXPECT_EQ(Recorded(), kInitialState);
        EXPECT_EQ(Recorded(), kInitialState);

        ASSERT_EQ(dmm->put_PrimaryFunction(DorvexIviDmmFunctionFreq), S_OK);
        ASSERT_EQ(dmm->put_PrimaryRange(DorvexRange10KHz), S_OK);
        ASSERT_EQ(dmm->put_SecondaryFunction(DorvexSecondaryFunctionDCVolts), S_OK);
        ASSERT_EQ(As<IIviDriverUtility>()->Reset(), S_OK) << LastError();
        EXPECT_EQ(Wire(), (Lines{"*RST;*OPC?"}));
        EXPECT_EQ(Recorded(), kInitialState);
        EXPECT_EQ(Recorded(), kInitialState);
        ASSERT_EQ(dmm->Close(), S_OK);
    }
}

// Invalidating the cache does not forget what was recorded: the meter still measures it.
TEST_F(State, InvalidatedEntriesStillGiveTheirRecordedValues)
{
    Open();
    ASSERT_EQ(dmm->put_PrimaryFunction(DorvexIviDmmFunctionCapacitance), S_OK);
    ASSERT_EQ(dmm->put_PrimaryRange(DorvexRange1uF), S_OK);
    ASSERT_EQ(dmm->put_SecondaryFunction(DorvexSecondaryFunctionACVolts), S_OK);
    const RecordedState expected{DorvexIviDmmFunctionCapacitance, DorvexRange1uF, DorvexSecondaryFunctionACVolts};
    for (const bool cache : {true, false}) {
        SetFlag(&IIviDriverOperation::put_Cache, cache);
        ASSERT_EQ(As<IIviDriverOperation>()->InvalidateAllAttributes(), S_OK);
        EXPECT_EQ(Recorded(), expected);
        EXPECT_EQ(Recorded(), expected);
    }
}

// The puts record any number, with or without the cache, and send nothing.
TEST_F(State, PutsRecordAnyValueWithoutIo)
{
    Open("Cache=false");
    const RecordedState odd{static_cast<DorvexIviDmmFunctionEnum>(-7), static_cast<DorvexRangeEnum>(999),
                            static_cast<DorvexSecondaryFunctionEnum>(42)};
    ASSERT_EQ(dmm->put_PrimaryFunction(odd.primary), S_OK);
    ASSERT_EQ(dmm->put_PrimaryRange(odd.range), S_OK);
    ASSERT_EQ(dmm->put_SecondaryFunction(odd.secondary), S_OK);
    EXPECT_EQ(Recorded(), odd);
    EXPECT_EQ(Wire(), Lines{});
}

// A failed reset keeps its own error information, although the initial state is recorded after it.
TEST_F(State, AFailedResetReportsItsOwnError)
{
    Open();
    sim.SetSilent(true);
    const HRESULT hr = As<IIviDriverUtility>()->Reset();
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    EXPECT_NE(LastError(), "");
    EXPECT_EQ(Recorded(), kInitialState);
}

TEST_F(State, EveryMemberButTheSubInterfaceGettersNeedsInitialize)
{
    DorvexIviDmmFunctionEnum function{};
    double range = 0;
    const CComPtr<IDorvex> dorvex = As<IDorvex>();
    EXPECT_EQ(Code(dorvex->get_PrimaryFunction(&function)), kNotInitialized);
    EXPECT_EQ(Code(dorvex->put_RangeDCVolts(10)), kNotInitialized);
    EXPECT_EQ(Code(dorvex->get_RangeDCVolts(&range)), kNotInitialized);

    const auto same = [&](IUnknown* other) {
        CComPtr<IUnknown> identity;
        EXPECT_EQ(other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
        return identity == object;
    };
    CComPtr<IDorvexSystem> system;
    CComPtr<IDorvexMeasurement> measurement;
    CComPtr<IDorvexProcessedMeasurement> processed;
    CComPtr<IDorvexTemperature> temperature;
    ASSERT_EQ(dorvex->get_System(&system), S_OK);
    ASSERT_EQ(dorvex->get_Measurement(&measurement), S_OK);
    ASSERT_EQ(dorvex->get_ProcessedMeasurement(&processed), S_OK);
    ASSERT_EQ(dorvex->get_Temperature(&temperature), S_OK);
    EXPECT_TRUE(same(system) && same(measurement) && same(processed) && same(temperature));
}

// --- the eight range properties ---

using RangeGet = HRESULT (IDorvex::*)(DOUBLE*);
using RangePut = HRESULT (IDorvex::*)(DOUBLE);

struct RangeProperty {
    const char* name;
    RangeGet get;
    RangePut put;
    double between; // between two list values
    double coerced; // the next list value up
    double above;   // beyond the list
};

#define RANGE(Name, between, coerced, above)                                       \
    {                                                                              \
#Name, &IDorvex::get_##Name, &IDorvex::put_##Name, between, coerced, above \
    }
const RangeProperty kRangeProperties[] = {
    RANGE(RangeDCVolts, 5, 10, 1001),        RANGE(RangeACVolts, 700, 750, 800),
    RANGE(RangeDCCurrent, 0.05, 0.1, 11),    RANGE(RangeACCurrent, 0.005, 0.01, 10.5),
    RANGE(Range2WResistance, 500, 1e3, 2e7), RANGE(Range4WResistance, 2e6, 1e7, 1e8),
    RANGE(RangeFrequency, 5e4, 1e5, 1e6),    RANGE(RangeCapacitance, 2e-8, 1e-7, 1e-3),
};
#undef RANGE

class Ranges : public MeasureFixture, public ::testing::WithParamInterface<bool> {
protected:
    double Get(const RangeProperty& p)
    {
        double value = -1;
        EXPECT_EQ((dmm->*p.get)(&value), S_OK);
        return value;
    }
};

TEST_P(Ranges, PutsAreCoercedUpRecordedAndChecked)
{
    const bool simulated = GetParam();
    if (simulated)
        OpenSimulated("RecordCoercions=true");
    else
        Open("RecordCoercions=true");
    for (const RangeProperty& p : kRangeProperties) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(Get(p), 0.0);
        ASSERT_EQ((dmm->*p.put)(p.between), S_OK) << LastError();
        EXPECT_EQ(Get(p), p.coerced);
        EXPECT_EQ(NextCoercionRecord(), "Attribute IDorvex." + std::string(p.name) + " coerced from " +
                                            ValueText(p.between) + " to " + ValueText(p.coerced) + ".");
        ASSERT_EQ((dmm->*p.put)(p.coerced), S_OK); // a list value as it stands: no record
        EXPECT_EQ(NextCoercionRecord(), "");

        EXPECT_EQ(Code((dmm->*p.put)(p.above)), kInvalidValue);
        EXPECT_EQ(LastError(), "Dorvex: Invalid value '" + ValueText(p.above) + "' for method 'put_" +
                                   std::string(p.name) + "', parameter 'val'.");
        EXPECT_EQ(Code((dmm->*p.put)(std::numeric_limits<double>::quiet_NaN())), kInvalidValue);
        EXPECT_EQ(Get(p), p.coerced);

        ASSERT_EQ((dmm->*p.put)(-1), S_OK); // below the list: up to 0
        EXPECT_EQ(Get(p), 0.0);
        EXPECT_EQ(NextCoercionRecord(), "Attribute IDorvex." + std::string(p.name) + " coerced from -1 to 0.");
    }
    SetFlag(&IIviDriverOperation::put_RangeCheck, false);
    for (const RangeProperty& p : kRangeProperties) {
        SCOPED_TRACE(p.name);
        ASSERT_EQ((dmm->*p.put)(p.above), S_OK);
        EXPECT_EQ(Get(p), p.above);
        EXPECT_EQ(NextCoercionRecord(), "");
    }
    EXPECT_EQ(Wire(), Lines{});
}

INSTANTIATE_TEST_SUITE_P(OnTheSimulatorAndSimulated, Ranges, ::testing::Bool());

} // namespace

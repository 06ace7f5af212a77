// While simulating, every IviDmm class property lives in its own attribute-cache entry: its unset value, a round
// trip of values no check would let through, and its default again after each way of invalidating the cache.

#include "dmm/ividmm/ClassMemberCalls.h"
#include "fakes/meter/MeterOnSimulator.h"

#include <functional>
#include <ivi/dmm.h>

namespace {

using namespace class_calls;

// One row of the table. Enum, integer and floating-point properties share it by passing through
// double, which holds the small whole numbers used here exactly, so they can be compared with ==.
struct SimulatedProperty {
    ClassMemberCall get;
    ClassMemberCall put; // puts `stored`
    double unset;
    double stored;
};

template <class I, class V>
SimulatedProperty Property(const std::string& name, HRESULT (I::*get)(V*), HRESULT (I::*put)(V), double unset,
                           double stored)
{
    // The stored value is converted to the property's own type once, when the row is built. For
    // Function, 105 becomes an IviDmmFunctionEnum with that number.
    return {Get(name + ".get", get), Put(name + ".put", put, static_cast<V>(stored)), unset, stored};
}

// Stored values are out of range, out of list or contradictory, and no two equal: a shared entry would show.
const std::vector<SimulatedProperty>& Properties()
{
    // Built on first use and shared by later calls. In every row the stored value differs from the
    // unset one; a new row must keep this, or a put that did nothing and an invalidation that did
    // nothing would both pass.
    static const std::vector<SimulatedProperty> rows = {
        Property("IIviDmm.Function", &IIviDmm::get_Function, &IIviDmm::put_Function, 1, 105),
        Property("IIviDmm.Range", &IIviDmm::get_Range, &IIviDmm::put_Range, 0.0, -5.0),
        Property("IIviDmm.Resolution", &IIviDmm::get_Resolution, &IIviDmm::put_Resolution, 0.0, 0.001),
        Property("IIviDmmAC.FrequencyMax", &IIviDmmAC::get_FrequencyMax, &IIviDmmAC::put_FrequencyMax, 0.0, -3.0),
        Property("IIviDmmAC.FrequencyMin", &IIviDmmAC::get_FrequencyMin, &IIviDmmAC::put_FrequencyMin, 0.0, 2.0e6),
        Property("IIviDmmAdvanced.AutoZero", &IIviDmmAdvanced::get_AutoZero, &IIviDmmAdvanced::put_AutoZero, 0, 99),
        Property("IIviDmmAdvanced.PowerlineFrequency", &IIviDmmAdvanced::get_PowerlineFrequency,
                 &IIviDmmAdvanced::put_PowerlineFrequency, 0.0, 50.0),
        Property("IIviDmmFrequency.VoltageRange", &IIviDmmFrequency::get_VoltageRange,
                 &IIviDmmFrequency::put_VoltageRange, 0.0, 10.0),
        Property("IIviDmmTemperature.TransducerType", &IIviDmmTemperature::get_TransducerType,
                 &IIviDmmTemperature::put_TransducerType, 1, 42),
        Property("IIviDmmRTD.Alpha", &IIviDmmRTD::get_Alpha, &IIviDmmRTD::put_Alpha, 0.0, 0.00385),
        Property("IIviDmmRTD.Resistance", &IIviDmmRTD::get_Resistance, &IIviDmmRTD::put_Resistance, 0.0, -100.0),
        Property("IIviDmmThermocouple.FixedRefJunction", &IIviDmmThermocouple::get_FixedRefJunction,
                 &IIviDmmThermocouple::put_FixedRefJunction, 0.0, 25.0),
        Property("IIviDmmThermocouple.RefJunctionType", &IIviDmmThermocouple::get_RefJunctionType,
                 &IIviDmmThermocouple::put_RefJunctionType, 1, 2),
        Property("IIviDmmThermocouple.Type", &IIviDmmThermocouple::get_Type, &IIviDmmThermocouple::put_Type, 1, 7),
        Property("IIviDmmThermistor.Resistance", &IIviDmmThermistor::get_Resistance, &IIviDmmThermistor::put_Resistance,
                 0.0, 100.0),
        Property("IIviDmmTrigger.Slope", &IIviDmmTrigger::get_Slope, &IIviDmmTrigger::put_Slope, 0, 3),
        Property("IIviDmmTrigger.Delay", &IIviDmmTrigger::get_Delay, &IIviDmmTrigger::put_Delay, 0.0, -1.0),
        Property("IIviDmmTrigger.Source", &IIviDmmTrigger::get_Source, &IIviDmmTrigger::put_Source, 1, 1003),
        Property("IIviDmmMultiPoint.MeasurementComplete", &IIviDmmMultiPoint::get_MeasurementComplete,
                 &IIviDmmMultiPoint::put_MeasurementComplete, -1, 4),
        Property("IIviDmmMultiPoint.Count", &IIviDmmMultiPoint::get_Count, &IIviDmmMultiPoint::put_Count, 0, -5),
        Property("IIviDmmMultiPoint.SampleCount", &IIviDmmMultiPoint::get_SampleCount,
                 &IIviDmmMultiPoint::put_SampleCount, 0, 1000),
        Property("IIviDmmMultiPoint.SampleInterval", &IIviDmmMultiPoint::get_SampleInterval,
                 &IIviDmmMultiPoint::put_SampleInterval, 0.0, -0.5),
        Property("IIviDmmMultiPoint.SampleTrigger", &IIviDmmMultiPoint::get_SampleTrigger,
                 &IIviDmmMultiPoint::put_SampleTrigger, 1, 6),
    };
    return rows;
}

class SimulatedProperties : public MeterOnSimulator {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the simulated session is opened on the object it
        // provides. If the assertion below fails, the test framework skips the test body.
        MeterOnSimulator::SetUp();
        ASSERT_EQ(InitializeSimulated(), S_OK) << LastError();
    }

    // The pointer to member chooses which column to compare with, unset or stored, so one loop
    // serves both states. A mismatch is reported under the property's name and the remaining rows
    // are still checked.
    void ExpectAllRead(double SimulatedProperty::*expected)
    {
        for (const SimulatedProperty& property : Properties()) {
            // Starts from a marker value, so a getter that returns S_OK without writing its output
            // does not pass by chance.
            double out = kUntouched;
            EXPECT_EQ(property.get.run(object, out), S_OK) << property.get.name << ": " << LastError();
            EXPECT_EQ(out, property.*expected) << property.get.name;
        }
    }

    // Puts every row before anything is read. Values that contradict each other or lie out of
    // range must still return S_OK, since no check applies while simulating.
    void PutAll()
    {
        for (const SimulatedProperty& property : Properties()) {
            // A put has no output, but both kinds of call share one signature that asks for a
            // reference.
            double ignored = 0;
            EXPECT_EQ(property.put.run(object, ignored), S_OK) << property.put.name << ": " << LastError();
        }
    }
};

TEST_F(SimulatedProperties, ReadTheirDefaultsUntilPutThenExactlyWhatWasPut)
{
    ExpectAllRead(&SimulatedProperty::unset);
    PutAll();
    // Reading starts only after the last put. Reading each property straight after its own put
    // would miss a later put that overwrites an earlier entry.
    ExpectAllRead(&SimulatedProperty::stored);
    EXPECT_TRUE(Wire().empty());
}

TEST_F(SimulatedProperties, ReadTheirDefaultsAgainAfterEachInvalidation)
{
    // The lambdas have different types, so std::function gives them one. They run inside the loop
    // below, after the properties have been put, not when the table is built.
    const std::pair<const char*, std::function<HRESULT()>> invalidations[] = {
        {"Reset", [&] { return As<IIviDriverUtility>()->Reset(); }},
        {"ResetWithDefaults", [&] { return As<IIviDriverUtility>()->ResetWithDefaults(); }},
        {"InvalidateAllAttributes", [&] { return As<IIviDriverOperation>()->InvalidateAllAttributes(); }},
        {"put_Cache(false)", [&] { return As<IIviDriverOperation>()->put_Cache(VARIANT_FALSE); }},
    };
    for (const auto& [name, invalidate] : invalidations) {
        SCOPED_TRACE(name);
        // Each round needs fresh values because the round before left every property at its
        // default. put_Cache(false) stands last: the loop does not turn the cache on again, so a
        // round added after it would start with it off.
        PutAll();
        // If the invalidation itself fails, the stored values would still be there and every
        // property would report a mismatch, so the test stops here.
        ASSERT_EQ(invalidate(), S_OK) << LastError();
        ExpectAllRead(&SimulatedProperty::unset);
    }
}

TEST_F(SimulatedProperties, ReadOnlyAdvancedValuesReadZero)
{
    // These three have getters only, so there is no stored value to try and they stay out of the
    // table. Get wraps their different output types into one call type, which lets one loop run
    // them.
    for (const ClassMemberCall& get : {Get("ActualRange", &IIviDmmAdvanced::get_ActualRange),
                                       Get("ApertureTime", &IIviDmmAdvanced::get_ApertureTime),
                                       Get("ApertureTimeUnits", &IIviDmmAdvanced::get_ApertureTimeUnits)}) {
        double out = kUntouched;
        EXPECT_EQ(get.run(object, out), S_OK) << get.name;
        EXPECT_EQ(out, 0.0) << get.name;
    }
}

} // namespace

// IIviDmm and IIviDmmMeasurement handed on to the driver's own members, on a probe that stands in for those members:
// which members are reached, through which call contexts, with what values, and whose result comes back.

#include "fakes/dorvex/ProbeDorvex.h"
#include "fakes/driver/DorvexRegistration.h"
#include "fakes/driver/ErrorInfoProbe.h"

#include <ivi/dmm.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Kept unsigned like the result of Code, so that the two compare without a sign mismatch.
constexpr uint32_t kInvalidValue = 0x80047010;

// A failure HRESULT is negative as a signed number: 0x80047010 would print as -2147192816. The
// cast keeps the hexadecimal form comparable with the literals in these tests.
uint32_t Code(HRESULT hr)
{
    return static_cast<uint32_t>(hr);
}

// The driver's own members that the class members reach, replaced by recorders.
class CDriverMembersProbe : public CProbeDorvex {
public:
    // One recorded call. Members without a function argument leave function at 0, and the function
    // put leaves value at 0.
    struct Call {
        std::string member; // qualified name of the innermost call
        LONG function = 0;
        double value = 0;
    };
    // Only puts, Configure and the two measurement members are recorded. The getters are not, so
    // reads that a class member makes on its way do not show here.
    std::vector<Call> functionPuts, configures, reads, overRangeTests;

    // Held as plain LONG so that a test can set numbers outside the enumeration, such as 105 for
    // the function or 42 for the range.
    LONG primaryFunction = DorvexIviDmmFunctionDCVolts;
    LONG primaryRange = DorvexRangeAutoRange;
    HRESULT functionGetResult = S_OK;
    // Separate from answer, so that a test can fail the function put while Configure succeeds and
    // see whose result the class member returns.
    HRESULT functionPutResult = S_OK;
    // Configure, Read and IsOverRange answer with this; a failure is reported first, so it carries error information.
    HRESULT answer = S_OK;
    double reading = 1.25;
    VARIANT_BOOL overRange = VARIANT_TRUE;

    // The value is stored even when functionGetResult is a failure. A caller that reads 0 after
    // such a failure therefore got it from the class member, not from here.
    HRESULT IDorvex_get_PrimaryFunction(DorvexIviDmmFunctionEnum* val) override
    {
        *val = static_cast<DorvexIviDmmFunctionEnum>(primaryFunction);
        return functionGetResult;
    }
    HRESULT IDorvex_put_PrimaryFunction(DorvexIviDmmFunctionEnum val) override
    {
        functionPuts.push_back(Seen(val, 0));
        return functionPutResult;
    }
    HRESULT IDorvex_get_PrimaryRange(DorvexRangeEnum* val) override
    {
        *val = static_cast<DorvexRangeEnum>(primaryRange);
        return S_OK;
    }
    HRESULT IDorvex_Configure(DorvexIviDmmFunctionEnum Function, DOUBLE Range) override
    {
        configures.push_back(Seen(Function, Range));
        return Answer();
    }
    HRESULT IDorvexMeasurement_Read(DOUBLE MaxTimeMilliseconds, DOUBLE* val) override
    {
        reads.push_back(Seen(0, MaxTimeMilliseconds));
        *val = reading;
        return Answer();
    }
    HRESULT IDorvexMeasurement_IsOverRange(DOUBLE MeasurementValue, VARIANT_BOOL* val) override
    {
        overRangeTests.push_back(Seen(0, MeasurementValue));
        *val = overRange;
        return Answer();
    }

    // Clears the recordings only. The prepared values and results, such as answer and
    // primaryFunction, stay as the test set them.
    void Forget() { functionPuts.clear(), configures.clear(), reads.clear(), overRangeTests.clear(); }

private:
    // Must run inside the driver member, while its call context is still the innermost one. The
    // name is copied into a string, so the record stays valid after the call has ended.
    Call Seen(LONG function, double value)
    {
        return {std::string(GetCallContext()->qualifiedName), function, value};
    }
    // A success code goes back as it is, even one other than S_OK. For a failure, answer only
    // selects the path: E_FAIL turns into the code that ReportErrorWithText returns, which the
    // tests see as 0x80047059.
    HRESULT Answer()
    {
        return SUCCEEDED(answer) ? answer : ReportErrorWithText(MSG_UNEXPECTED_RESPONSE, "from the probe");
    }
};

class ClassMapping : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseTemporaryRegistryWithDorvexProgId(); }

    // Each test gets a probe of its own, so recordings and prepared results never carry over. The
    // probe is not initialized yet; a test calls Initialize first, which also fills dmm.
    void SetUp() override
    {
        CComObject<CDriverMembersProbe>* created = nullptr;
        ASSERT_EQ(CComObject<CDriverMembersProbe>::CreateInstance(&created), S_OK);
        probe = created;
    }

    // The cache off, so that every read of the driver's function reaches the probe.
    void Initialize(bool simulate = false)
    {
        ASSERT_EQ(probe->MarkInitialized({.cache = false, .simulate = simulate}), S_OK);
        // Drops whatever the initialization itself may have recorded, so that the counts in a test
        // start from zero.
        probe->Forget();
        dmm = As<IIviDmm>();
    }

    // The interface is queried from the probe itself, so calls through it end in the recorders
    // above. A failed query is reported as a test failure and the pointer is handed back all the
    // same.
    template <class I>
    CComPtr<I> As()
    {
        CComPtr<I> p;
        EXPECT_EQ(probe->QueryInterface(uuidof<I>(), reinterpret_cast<void**>(&p)), S_OK);
        return p;
    }

    // The whole description, with no second line. Where the driver adds a reason, it stands inside
    // the quoted value, as in 'DorvexIviDmmFunctionDiode not supported by IVI class.'.
    static std::string InvalidValue(const std::string& value, const std::string& method)
    {
        return "Dorvex: Invalid value '" + value + "' for method '" + method + "', parameter 'val'.";
    }

    CComPtr<CComObject<CDriverMembersProbe>> probe;
    CComPtr<IIviDmm> dmm;
};

// The functions that both enumerations hold under the same number, so a put and a get hand the
// number through unchanged in either direction.
const LONG kSharedFunctions[] = {1, 2, 3, 4, 5, 101, 104, 106, 107};

TEST_F(ClassMapping, FunctionPutSetsTheSameDriverFunctionOrRefusesAClassOnlyOne)
{
    Initialize();
    for (const LONG function : kSharedFunctions) {
        probe->Forget();
        EXPECT_EQ(dmm->put_Function(static_cast<IviDmmFunctionEnum>(function)), S_OK);
        ASSERT_EQ(probe->functionPuts.size(), 1u);
        EXPECT_EQ(probe->functionPuts[0].function, function);
        EXPECT_EQ(probe->functionPuts[0].member, "IDorvex.PrimaryFunction");
    }
    // The loop above leaves its last put recorded. Clearing it here lets the final check prove
    // that no refused function reached the driver.
    probe->Forget();
    // 105 and 108 have names in the class enumeration but no driver counterpart under the same
    // number; the other values have no class name.
    const std::pair<LONG, std::string> refused[] = {
        {105, "IviDmmFunctionPeriod"}, {108, "IviDmmFunctionTemperature"}, {999, "999"}, {0, "0"}, {500, "500"},
        {INT32_MAX, "2147483647"}}; // a number without a name is named by itself
    for (const auto& [function, name] : refused) {
        EXPECT_EQ(Code(dmm->put_Function(static_cast<IviDmmFunctionEnum>(function))), kInvalidValue);
        EXPECT_EQ(ErrorInfoProbe::Take().description, InvalidValue(name, "put_Function"));
    }
    EXPECT_TRUE(probe->functionPuts.empty());
}

TEST_F(ClassMapping, FunctionGetGivesTheSameNumberOrRefusesADriverOnlyFunction)
{
    Initialize();
    for (const LONG function : kSharedFunctions) {
        probe->primaryFunction = function;
        IviDmmFunctionEnum value{};
        EXPECT_EQ(dmm->get_Function(&value), S_OK);
        EXPECT_EQ(value, function);
    }
    // Temperature exists on both sides but under different numbers, 0 in the driver and 108 in the
    // class, and is refused in both directions rather than translated. 105 is named only by the
    // class, so the driver's side prints it as a number.
    const std::pair<LONG, std::string> refused[] = {{0, "DorvexIviDmmFunctionTemperature"},
                                                    {500, "DorvexIviDmmFunctionCapacitance"},
                                                    {501, "DorvexIviDmmFunctionContinuity"},
                                                    {502, "DorvexIviDmmFunctionDiode"},
                                                    {105, "105"},
                                                    {INT32_MAX, "2147483647"}};
    for (const auto& [function, name] : refused) {
        probe->primaryFunction = function;
        // Starts at 7, neither 0 nor a function used here, so that reading 0 afterwards proves the
        // refused get cleared its output.
        IviDmmFunctionEnum value = static_cast<IviDmmFunctionEnum>(7);
        EXPECT_EQ(Code(dmm->get_Function(&value)), kInvalidValue);
        EXPECT_EQ(value, 0);
        EXPECT_EQ(ErrorInfoProbe::Take().description,
                  InvalidValue(name + " not supported by IVI class.", "get_Function"));
    }
    // A failed read of the driver's function is handed back as it is.
    probe->primaryFunction = 2;
    // The probe still stores 2 in its output along with this failure, so the 0 expected below
    // shows that the class member does not pass on the value of a failed read.
    probe->functionGetResult = E_ACCESSDENIED;
    IviDmmFunctionEnum value{};
    EXPECT_EQ(dmm->get_Function(&value), E_ACCESSDENIED);
    EXPECT_EQ(value, 0);
}

TEST_F(ClassMapping, RangeGetGivesTheUpperEndOfTheRangeSetting)
{
    Initialize();
    // The values are in base units, whatever unit the setting's name carries: 10 nF reads 1.0e-8
    // and 10 MOhm reads 1.0e7. Auto range reads -1. A number outside the enumeration, such as 42,
    // reads 0 and still succeeds.
    const std::pair<LONG, double> cases[] = {
        {DorvexRangeAutoRange, -1.0},
        {DorvexRange1000mADC, 1.0},
        {DorvexRange1000mAAC, 1.0},
        {DorvexRange10mAACDC, 0.01},
        {DorvexRange100mVDC, 0.1},
        {DorvexRange750VACDC, 750.0},
        {DorvexRange1000VDC, 1000.0},
        {DorvexRange10MOHMS, 1.0e7},
        {DorvexRange100KHz, 1.0e5},
        {DorvexRange10nF, 1.0e-8},
        {DorvexRange100uF, 1.0e-4},
        {42, 0.0},
        {-1, 0.0},
    };
    for (const auto& [setting, expected] : cases) {
        probe->primaryRange = setting;
        double value = 77;
        EXPECT_EQ(dmm->get_Range(&value), S_OK) << setting;
        EXPECT_EQ(value, expected) << setting;
    }
    // Every setting of the enumeration has its value: none reads as 0.
#define DORVEX_EXPECT_RANGE_VALUE(member, number) \
    probe->primaryRange = member;                 \
    EXPECT_EQ(dmm->get_Range(&value), S_OK);      \
    EXPECT_NE(value, 0.0) << #member;
    // Declared ahead of the list because each expansion of the macro writes to this one variable.
    double value = 0;
    // Expands the check once for each member of the enumeration. A setting added there without a
    // value of its own would read 0, just as 42 does above, and fail here under its name.
    DORVEX_ENUM_DorvexRangeEnum(DORVEX_EXPECT_RANGE_VALUE)
#undef DORVEX_EXPECT_RANGE_VALUE
}

TEST_F(ClassMapping, ConfigureSetsTheFunctionThenConfiguresTheDriverWithTheSameFunctionAndRange)
{
    Initialize();
    // Resolution plays no part; the result is the driver Configure's, not that of the function put.
    probe->functionPutResult = E_ACCESSDENIED;
    // NaN as the resolution would show up in any value computed from it. The range arrives as
    // exactly 0.5, and S_OK comes back although the function put answers E_ACCESSDENIED.
    EXPECT_EQ(dmm->Configure(IviDmmFunctionACPlusDCCurrent, 0.5, std::numeric_limits<double>::quiet_NaN()), S_OK);
    ASSERT_EQ(probe->functionPuts.size(), 1u);
    EXPECT_EQ(probe->functionPuts[0].function, 107);
    ASSERT_EQ(probe->configures.size(), 1u);
    EXPECT_EQ(probe->configures[0].member, "IDorvex.Configure");
    EXPECT_EQ(probe->configures[0].function, 107);
    EXPECT_EQ(probe->configures[0].value, 0.5);

    // A class-only function stops at the function put, whose call context names it.
    probe->Forget();
    // The result of the put is not ignored altogether: a refusal by the class member put_Function
    // ends Configure, while a failure of the driver's own put, as above, does not.
    EXPECT_EQ(Code(dmm->Configure(IviDmmFunctionPeriod, 1.0, 0.0)), kInvalidValue);
    EXPECT_EQ(ErrorInfoProbe::Take().description, InvalidValue("IviDmmFunctionPeriod", "put_Function"));
    EXPECT_TRUE(probe->configures.empty());
}

TEST_F(ClassMapping, RangePutConfiguresTheCurrentFunctionWithTheNewRange)
{
    Initialize();
    // put_Range has no function argument, so it reads the current one from the driver and passes
    // it on. Configure then puts that same function again, which is why one function put is
    // recorded as well.
    probe->primaryFunction = DorvexIviDmmFunctionACCurrent;
    EXPECT_EQ(dmm->put_Range(1.0), S_OK);
    ASSERT_EQ(probe->configures.size(), 1u);
    EXPECT_EQ(probe->configures[0].function, DorvexIviDmmFunctionACCurrent);
    EXPECT_EQ(probe->configures[0].value, 1.0);
    ASSERT_EQ(probe->functionPuts.size(), 1u);
    EXPECT_EQ(probe->functionPuts[0].function, DorvexIviDmmFunctionACCurrent);

    // The nested Configure's failure and its error information come back unchanged.
    probe->Forget();
    probe->answer = E_FAIL;
    EXPECT_EQ(Code(dmm->put_Range(10.0)), 0x80047059u);
    const ErrorInfoProbe info = ErrorInfoProbe::Take();
    EXPECT_EQ(info.description, "Dorvex: Unexpected response from the instrument.\r\nfrom the probe");
    // The interface is the driver's, not IIviDmm, because the error was raised inside the nested
    // driver call and put_Range leaves it untouched.
    EXPECT_EQ(info.iid, IID_IDorvex);
}

TEST_F(ClassMapping, RangePutWithADriverOnlyFunctionNamesItselfAndConfiguresNothing)
{
    Initialize();
    probe->primaryFunction = DorvexIviDmmFunctionCapacitance;
    probe->primaryRange = DorvexRange10nF;
    // Capacitance has no class number, so the function cannot be handed to the class Configure.
    // The text has the wording of get_Function, but the method it names is put_Range.
    EXPECT_EQ(Code(dmm->put_Range(1.0e-6)), kInvalidValue);
    EXPECT_EQ(ErrorInfoProbe::Take().description,
              InvalidValue("DorvexIviDmmFunctionCapacitance not supported by IVI class.", "put_Range"));
    EXPECT_TRUE(probe->configures.empty());
    EXPECT_TRUE(probe->functionPuts.empty());
    // Reading the range does not depend on the function, so it still works with capacitance
    // selected: the 10 nF setting gives 1.0e-8.
    double range = 0;
    EXPECT_EQ(dmm->get_Range(&range), S_OK);
    EXPECT_EQ(range, 1.0e-8);
}

TEST_F(ClassMapping, WhileSimulatingConfigureRecordsTheClassFunctionAndStillConfiguresTheDriver)
{
    Initialize(true);
    EXPECT_EQ(dmm->Configure(IviDmmFunctionACVolts, 10.0, 0.001), S_OK);
    // While simulating, the function put stays with the class layer. Only the nested Configure
    // reaches the probe, and it carries the function number 2.
    EXPECT_TRUE(probe->functionPuts.empty());
    ASSERT_EQ(probe->configures.size(), 1u);
    EXPECT_EQ(probe->configures[0].function, 2);
    // The probe's primaryFunction is still DC volts, so the 2 read here comes from what Configure
    // recorded.
    IviDmmFunctionEnum function{};
    EXPECT_EQ(dmm->get_Function(&function), S_OK);
    EXPECT_EQ(function, 2);
    double range = 77;
    EXPECT_EQ(dmm->get_Range(&range), S_OK);
    // Not taken from the driver either: the probe's setting is auto range, which would read -1.
    EXPECT_EQ(range, 0.0);

    // A class-only function is recorded as it is, and the driver is not configured.
    probe->Forget();
    EXPECT_EQ(dmm->Configure(IviDmmFunctionPeriod, 1.0, 0.0), S_OK);
    EXPECT_TRUE(probe->configures.empty());
    EXPECT_EQ(dmm->get_Function(&function), S_OK);
    EXPECT_EQ(function, IviDmmFunctionPeriod);
}

TEST_F(ClassMapping, ReadAndIsOverRangeAreTheDriverMeasurementMembersNested)
{
    Initialize();
    const CComPtr<IIviDmmMeasurement> measurement = As<IIviDmmMeasurement>();
    // The time is only converted from LONG to double. Negative and zero values get no special
    // treatment on the way: -1 arrives as -1.0.
    for (const LONG maxTime : {-1, 0, 5000}) {
        probe->Forget();
        double reading = 0;
        EXPECT_EQ(measurement->Read(maxTime, &reading), S_OK);
        EXPECT_EQ(reading, 1.25);
        ASSERT_EQ(probe->reads.size(), 1u);
        EXPECT_EQ(probe->reads[0].value, static_cast<double>(maxTime));
        EXPECT_EQ(probe->reads[0].member, "IDorvexMeasurement.Read");
    }
    // Starts at the opposite of the probe's answer, so that VARIANT_TRUE can only come from the
    // call.
    VARIANT_BOOL over = VARIANT_FALSE;
    EXPECT_EQ(measurement->IsOverRange(9.9e37, &over), S_OK);
    EXPECT_EQ(over, VARIANT_TRUE);
    ASSERT_EQ(probe->overRangeTests.size(), 1u);
    EXPECT_EQ(probe->overRangeTests[0].value, 9.9e37);
    EXPECT_EQ(probe->overRangeTests[0].member, "IDorvexMeasurement.IsOverRange");

    // Results other than S_OK pass through too, with what the driver member left in the output.
    probe->answer = static_cast<HRESULT>(0x00047067);
    double reading = 0;
    EXPECT_EQ(measurement->Read(100, &reading), static_cast<HRESULT>(0x00047067));
    EXPECT_EQ(reading, 1.25);
    probe->answer = E_FAIL;
    EXPECT_EQ(Code(measurement->IsOverRange(1.0, &over)), 0x80047059u);
    // As with put_Range, the error information names the driver's interface, here that of the
    // measurement members.
    EXPECT_EQ(ErrorInfoProbe::Take().iid, IID_IDorvexMeasurement);
}

} // namespace

// The IviDmm class features the meter lacks, on a driver with a session on the simulator: every refusal outside
// simulation with its code, description, interface and output; the method refusals that hold while simulating
// too; and message 12 for every member before Initialize.

#include "dmm/ividmm/ClassMembers.h"
#include "fakes/driver/ErrorInfoProbe.h"
#include "fakes/meter/MeterOnSimulator.h"

#include <cmath>

namespace {

constexpr uint32_t kMethodNotSupported = 0x80047011;
constexpr uint32_t kPropertyNotSupported = 0x80047012;
constexpr uint32_t kNotInitialized = 0x8004701D;
constexpr uint32_t kNotImplemented = 0x80004001;

uint32_t Code(HRESULT hr)
{
    return static_cast<uint32_t>(hr);
}

bool IsMethod(const ClassMember& member)
{
    return member.call.name.find(".get_") == std::string::npos && member.call.name.find(".put_") == std::string::npos;
}

class ClassRefusals : public MeterOnSimulator {
protected:
    // Runs the member with a stale error on the thread, which the member's frame must clear.
    static std::pair<HRESULT, ErrorInfoProbe> Run(const ClassMember& member, IUnknown* object, double& out)
    {
        SetThreadError("stale");
        const HRESULT hr = member.call.run(object, out);
        return {hr, ErrorInfoProbe::Take()};
    }

    // What the member must give back outside simulation (or, for the methods, also while simulating).
    static void ExpectOutcome(const ClassMember& member, HRESULT hr, const ErrorInfoProbe& info, double out)
    {
        SCOPED_TRACE(member.call.name);
        switch (member.outside) {
        case Outside::NotImplemented:
            EXPECT_EQ(Code(hr), kNotImplemented);
            EXPECT_FALSE(info.present) << info.description;
            break;
        case Outside::MethodRefused:
            EXPECT_EQ(Code(hr), kMethodNotSupported);
            EXPECT_EQ(info.description,
                      "Dorvex: Does not support this class-compliant feature: method '" + member.insert + "'.");
            break;
        case Outside::PropertyRefused:
            EXPECT_EQ(Code(hr), kPropertyNotSupported);
            EXPECT_EQ(info.description, "Dorvex: Does not support this class-compliant feature: property '" +
                                            member.insert + "'.\r\n" + member.explanation);
            break;
        case Outside::Answers:
            EXPECT_EQ(hr, S_OK);
            EXPECT_FALSE(info.present) << info.description;
            break;
        default:
            FAIL() << "not a refusal";
        }
        if (info.present) {
            EXPECT_EQ(info.iid, member.call.iid);
            EXPECT_EQ(info.helpContext, 0u);
            EXPECT_EQ(info.source, "Dorvex.Dorvex.1");
        }
        EXPECT_EQ(out, member.out);
    }
};

TEST_F(ClassRefusals, OutsideSimulationEachMissingFeatureIsRefusedAndNothingIsSent)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    for (const ClassMember& member : AllClassMembers()) {
        if (member.outside == Outside::Getter || member.outside == Outside::Mapped)
            continue;
        double out = class_calls::kUntouched;
        const auto [hr, info] = Run(member, object, out);
        ExpectOutcome(member, hr, info, out);
    }
    EXPECT_TRUE(Wire().empty());
}

TEST_F(ClassRefusals, RefusedMethodsStayRefusedWhileSimulatingAndStoreNothing)
{
    ASSERT_EQ(InitializeSimulated(), S_OK) << LastError();
    for (const ClassMember& member : AllClassMembers()) {
        if (!IsMethod(member) || member.outside == Outside::Mapped)
            continue;
        double out = class_calls::kUntouched;
        const auto [hr, info] = Run(member, object, out);
        ExpectOutcome(member, hr, info, out);
    }
    // The Configure methods above carried values for these properties; all still read their defaults.
    double value = -9;
    EXPECT_EQ(class_calls::Query<IIviDmmMultiPoint>(object)->get_SampleInterval(&value), S_OK);
    EXPECT_EQ(value, 0.0);
    LONG count = -9;
    EXPECT_EQ(class_calls::Query<IIviDmmMultiPoint>(object)->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(class_calls::Query<IIviDmmAC>(object)->get_FrequencyMax(&value), S_OK);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(class_calls::Query<IIviDmmTrigger>(object)->get_Delay(&value), S_OK);
    EXPECT_EQ(value, 0.0);
    IviDmmTriggerSourceEnum source{};
    EXPECT_EQ(class_calls::Query<IIviDmmTrigger>(object)->get_Source(&source), S_OK);
    EXPECT_EQ(source, 1);
    EXPECT_EQ(class_calls::Query<IIviDmmRTD>(object)->get_Alpha(&value), S_OK);
    EXPECT_EQ(value, 0.0);
}

// Every member but the sub-interface getters needs an initialised driver, whatever Simulate says; the getters
// answer with this same object.
void ExpectOnlyGettersAnswer(IUnknown* object)
{
    for (const ClassMember& member : AllClassMembers()) {
        SCOPED_TRACE(member.call.name);
        double out = class_calls::kUntouched;
        const HRESULT hr = member.call.run(object, out);
        const ErrorInfoProbe info = ErrorInfoProbe::Take();
        if (member.outside == Outside::Getter) {
            EXPECT_EQ(hr, S_OK);
            EXPECT_EQ(out, 1.0) << "an interface of this object";
            continue;
        }
        EXPECT_EQ(Code(hr), kNotInitialized);
        EXPECT_EQ(info.description, "Dorvex: A connection to the instrument has not been established.");
        EXPECT_EQ(info.iid, member.call.iid);
    }
}

TEST_F(ClassRefusals, BeforeInitializeOnlyTheSubInterfaceGettersAnswer)
{
    ExpectOnlyGettersAnswer(object);
}

TEST_F(ClassRefusals, AfterASimulatedSessionClosesSimulateStillSetDoesNotServeAnything)
{
    ASSERT_EQ(InitializeSimulated(), S_OK) << LastError();
    ASSERT_EQ(As<IIviDriver>()->Close(), S_OK);
    ExpectOnlyGettersAnswer(object);
}

} // namespace

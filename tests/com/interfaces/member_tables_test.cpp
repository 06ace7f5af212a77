// The member tables against the interfaces they describe: every row at its table slot, the descriptors' names and
// identities, and the data the wrappers read.
#include "com/interfaces/CallDescriptor.h"
#include "com/interfaces/MemberTables.h"
#include "com/interfaces/TraceRecord.h"

#include <gtest/gtest.h>

#include "fakes/vtable/MemberSlot.h"

#include <string_view>
#include <vector>

namespace {

using namespace dorvex_members;

static_assert(kCallDescriptor<IDorvex_put_RangeDCVolts>.qualifiedName == "IDorvex.RangeDCVolts");
static_assert(kCallDescriptor<IDorvex_Configure>.qualifiedName == "IDorvex.Configure");
static_assert(kCallDescriptor<IIviDriverOperation_get_Simulate>.memberName == "get_Simulate");
// Only an exact prefix at the very start is dropped.
static_assert(CQualifiedName<QualifiedNameSize("IIviDmm", "Reset_put_")>("IIviDmm", "Reset_put_").View() ==
              "IIviDmm.Reset_put_");
static_assert(CQualifiedName<QualifiedNameSize("IIviDmm", "Get_Range")>("IIviDmm", "Get_Range").View() ==
              "IIviDmm.Get_Range");
static_assert(CQualifiedName<QualifiedNameSize("IIviDmm", "get_")>("IIviDmm", "get_").View() == "IIviDmm.");
static_assert(EntryCount(kIDorvexTable) == 40 && EntryCount(kIIviDmmTable) == 19 &&
              EntryCount(kIIviDriverIdentityTable) == 11);

// Row i of an interface's own members sits right after its base's entries, for the platform's IVI declarations as
// for the declarations the tables produce.
TEST(MemberTables, EveryRowSitsAtItsTableSlot)
{
    struct Case {
        const InterfaceTable& table;
        std::vector<std::ptrdiff_t> slots;
    };
    // clang-format off
#define ROW_SLOT(I, member, ...) VtableSlot(&I::member),
#define TABLE_CASE(I, ...) Case{k##I##Table, {DORVEX_MEMBERS_##I(ROW_SLOT, I)}},
    const Case cases[] = {DORVEX_IVI_INTERFACES(TABLE_CASE) DORVEX_OWN_INTERFACES(TABLE_CASE)};
#undef TABLE_CASE
#undef ROW_SLOT
    // clang-format on
    const std::ptrdiff_t afterUnknown = VtableSlot(&IProbe::First);
    ASSERT_EQ(std::size(cases), std::size(kCoclassTables));
    for (const Case& c : cases) {
        ASSERT_EQ(c.slots.size(), c.table.rows.size()) << c.table.id->name;
        for (std::size_t i = 0; i < c.slots.size(); ++i)
            EXPECT_EQ(c.slots[i], afterUnknown + static_cast<std::ptrdiff_t>(c.table.baseEntries + i))
                << c.table.id->name << "::" << c.table.rows[i]->name;
    }
}

// The inherited members have one row, in the base: their descriptors name the base whichever table was called.
TEST(MemberTables, InheritedMembersNameTheirBase)
{
    EXPECT_EQ(kIDorvexTable.base, &kIIviDriverTable);
    EXPECT_EQ(kIIviDmmTable.base, &kIIviDriverTable);
    EXPECT_EQ(kIIviDriverIdentityTable.base, &kIIviComponentIdentityTable);
    const CCallContext& close = kCallDescriptor<*kIIviDriverTable.rows[5]>;
    EXPECT_EQ(close.memberName, "Close");
    EXPECT_EQ(close.qualifiedName, "IIviDriver.Close");
    EXPECT_EQ(close.iid, IID_IIviDriver);
    const CCallContext& vendor = kCallDescriptor<IIviComponentIdentity_get_Vendor>;
    EXPECT_EQ(vendor.interfaceName, "IIviComponentIdentity");
    EXPECT_EQ(vendor.iid, IID_IIviComponentIdentity);
    EXPECT_EQ(kCallDescriptor<IDorvexMeasurement_Read>.iid, IID_IDorvexMeasurement);
    // One descriptor per row, shared by every use.
    EXPECT_EQ(&kCallDescriptor<IIviDriver_Initialize>, &kCallDescriptor<*kIIviDriverTable.rows[3]>);
}

// A frame instantiated per row sees the rows in table order, each with its own descriptor.
TEST(MemberTables, ForEachRowVisitsTheOwnRowsInOrder)
{
    std::vector<std::string_view> names;
    ForEachRow<kIDorvexSystemTable>(
        [&]<const MemberRow & Row>() { names.push_back(kCallDescriptor<Row>.qualifiedName); });
    EXPECT_EQ(names, (std::vector<std::string_view>{"IDorvexSystem.ReadBytes", "IDorvexSystem.ReadString",
                                                    "IDorvexSystem.WriteBytes", "IDorvexSystem.WriteString",
                                                    "IDorvexSystem.IOTimeout", "IDorvexSystem.DirectIO",
                                                    "IDorvexSystem.SerialNumber"}));
}

// A 16-bit parameter is traced as its row says: an integer impedance, a Boolean flag.
TEST(MemberTables, RowsChooseTheTraceTypeOfSixteenBitValues)
{
    EXPECT_EQ(IDorvexProcessedMeasurementDB_ConfigureDB.params[0].trace, TraceType::Int16);
    EXPECT_EQ(IDorvexProcessedMeasurementDB_ConfigureDB.params[0].vt, VT_I2);
    EXPECT_EQ(IDorvex_Null.params[0].trace, TraceType::Boolean);
    EXPECT_EQ(IDorvex_Null.params[0].vt, VT_BOOL);
    EXPECT_EQ(IIviDriver_Initialize.params[1].trace, TraceType::Boolean);
    EXPECT_EQ(IIviDriverOperation_put_Simulate.params[0].trace, TraceType::Boolean);
}

TEST(MemberTables, RowsCarryWhatTheWrappersRead)
{
    EXPECT_EQ(IDorvex_Configure.kind, MemberKind::ArgumentsChecked);
    EXPECT_EQ(std::string_view(IDorvex_Configure.argumentCheck), "%{DorvexIviDmmFunctionEnum}s %0.15lg");
    EXPECT_EQ(IDorvex_Configure.command, nullptr);
    EXPECT_EQ(std::string_view(IDorvex_Configure2.argumentCheck), "%{DorvexSecondaryFunctionEnum}s%0.15lg");
    // A reading query is sent by its implementation and read by the reading rule, not by a format.
    EXPECT_EQ(IDorvexMeasurement_ReadSecondary.kind, MemberKind::Plain);
    EXPECT_EQ(std::string_view(IDorvexMeasurement_ReadSecondary.command), "READ2?");
    EXPECT_EQ(IDorvexMeasurement_ReadSecondary.reply, nullptr);
    EXPECT_EQ(IIviDriverUtility_ErrorQuery.reply, nullptr) << "a whole number, checked by its implementation";

    EXPECT_EQ(IDorvex_put_RangeACVolts.kind, MemberKind::RangeCoerced);
    EXPECT_EQ(std::vector<double>(IDorvex_put_RangeACVolts.coercion.begin(), IDorvex_put_RangeACVolts.coercion.end()),
              (std::vector<double>{0, 0.1, 1, 10, 100, 750}));
    EXPECT_EQ(IDorvex_put_RangeACVolts.check.size(), IDorvex_put_RangeACVolts.coercion.size());
    EXPECT_EQ(IDorvex_get_RangeACVolts.kind, MemberKind::SimulationCached);

    // Unset values other than 0.
    EXPECT_EQ(IIviDmm_get_Function.unset, 1);
    EXPECT_EQ(IIviDmmTrigger_get_Source.unset, 1);
    EXPECT_EQ(IIviDmmMultiPoint_get_MeasurementComplete.unset, -1);
    EXPECT_EQ(IIviDmmTrigger_get_Slope.unset, 0);
    EXPECT_EQ(IIviDmmAdvanced_get_ApertureTimeUnits.kind, MemberKind::SimulatedZero);

    // The wrapper tests Buffer after val and traces what it points to.
    EXPECT_EQ(IDorvexSystem_WriteBytes.params[0].direction, ParamDirection::InRef);
    EXPECT_EQ(std::string_view(IDorvexSystem_WriteBytes.params[0].traceName), "*Buffer");
    EXPECT_EQ(IIviDriverUtility_ErrorQuery.params[0].direction, ParamDirection::InOut);
}

// The record of a 16-bit argument takes its type from the row, not from the C++ type it shares with VARIANT_BOOL.
TEST(MemberTables, TraceRecordsTakeTheirTypeFromTheRow)
{
    const SHORT impedance = 600;
    const CTraceParameter asInteger = TraceRecordOf(IDorvexProcessedMeasurementDB_ConfigureDB.params[0], impedance);
    const CTraceParameter asFlag = TraceRecordOf(IDorvex_Null.params[0], VARIANT_TRUE);
    VARIANT_BOOL initialized = VARIANT_FALSE;
    const CTraceParameter asOutput = TraceRecordOf(IIviDriver_get_Initialized.params[0], &initialized);
    EXPECT_EQ(asInteger.GetName(), "ReferenceImpedance");
    EXPECT_EQ(asInteger.GetDirection(), TraceDirectionIn);
    EXPECT_EQ(asInteger.GetType(), VT_I2);
    EXPECT_EQ(asFlag.GetName(), "Enable");
    EXPECT_EQ(asFlag.GetType(), VT_BOOL);
    EXPECT_EQ(asOutput.GetDirection(), TraceDirectionOut);
    EXPECT_EQ(asOutput.GetType(), VT_BOOL);

    SAFEARRAY* buffer = SafeArrayCreateVector(VT_UI1, 0, 2);
    ASSERT_NE(buffer, nullptr);
    const CTraceParameter written = TraceRecordOf(IDorvexSystem_WriteBytes.params[0], &buffer);
    EXPECT_EQ(written.GetName(), "*Buffer");
    EXPECT_EQ(written.GetDirection(), TraceDirectionIn);
    SafeArrayDestroy(buffer);
}

} // namespace

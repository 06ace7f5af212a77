// The process-wide tables built on first use, first used by many threads at once. ctest runs every case in a process
// of its own, so each case really is the first use of its table; ThreadSanitizer judges the rest.

#include "c_api/include/dorvex.h"
#include "c_api/status/StatusMaps.h"
#include "com/driver/Dorvex.h"
#include "com/driver/DorvexClassInfo.h"
#include "com/errors/MessageTable.h"
#include "core/cache/ModelFamilyRegistry.h"
#include "dmm/tables/CommandConverters.h"
#include "dmm/tables/NameConverters.h"
#include "fakes/driver/DorvexRegistration.h"

#include <comlib/comlib.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs one lookup on eight threads at the same moment and checks that they all get the same
// answer. Each kTables entry pairs a case name with a callable that flattens its result to a
// string, so a single parameterised test can drive very different lookups. The threads meet at a
// latch, call the entry's callable and leave their strings in separate slots, which are compared
// after the joins.
struct TableUse {
    const char* name;
    // What one thread reads from the table; every thread must read the same.
    std::function<std::string()> use;
};

std::string CommandOf(const char* enumName, const char* member, std::int32_t value)
{
    IEnumCommandConverter* converter = DorvexGetEnumCommandConverter(enumName, member);
    std::string command;
    if (converter == nullptr || !converter->ValueToCommand("7452P", value, command))
        return "<none>";
    return command;
}

std::string NameOf(const IEnumNameConverter* converter, std::int32_t value)
{
    std::string name;
    return converter != nullptr && converter->ValueToName(value, name) ? name : "<none>";
}

// Building this array only stores the callables. A lookup made here would fill its table before
// the threads start, and the case would no longer exercise first use.
const TableUse kTables[] = {
    {"FunctionCommands", [] { return CommandOf("DorvexIviDmmFunctionEnum", "IDorvex.ConfigurePrimary", 1); }},
    {"RangeCommands", [] { return CommandOf("DorvexRangeEnum", "IDorvex.ConfigurePrimary", 5); }},
    {"RtdCommands", [] { return CommandOf("DorvexRTDSensorTypeEnum", "IDorvexTemperatureRTD.ConfigureRTD_2W", 0); }},
    {"FunctionNames", [] { return NameOf(GetFunctionNameConverter(), 1); }},
    {"IviDmmFunctionNames", [] { return NameOf(GetIviDmmFunctionNameConverter(), 1); }},
    {"Messages", [] { return std::string(FindMessage(MSG_NOT_INITIALIZED)->text); }},
    {"StatusMaps",
     [] { return std::to_string(MapHResult(E_NOTIMPL)) + std::string(GetStatusMessage(MapHResult(E_NOTIMPL))); }},
    {"AttributeTable",
     [] {
         // Zeroed so that the string is terminated even if the call writes nothing. The status
         // goes in front of the text, so threads that differ only in status also compare unequal.
         ViChar prefix[16] = "";
         const ViStatus status =
             dorvex_GetAttributeViString(VI_NULL, "", IVI_ATTR_SPECIFIC_DRIVER_PREFIX, sizeof prefix, prefix);
         return std::to_string(status) + prefix;
     }},
    {"ModelFamilies", [] { return std::to_string(GetModelFamilyTable().ModelsOf("DefaultFamily")->size()); }},
    {"ClassInfo",
     [] {
         CComPtr<ITypeInfo> info;
         return std::to_string(LoadDorvexClassInfo(&info));
     }},
    {"NewDriverObjects",
     [] {
         CComPtr<IDorvex> driver;
         HRESULT hr = Dorvex::CreateInstance(&driver);
         CComBSTR vendor;
         CComQIPtr<IIviComponentIdentity> identity(driver);
         if (SUCCEEDED(hr))
             hr = identity->get_Vendor(&vendor);
         return std::to_string(hr) + NarrowFromBstr(vendor);
     }},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TableUse; without it, parameters are printed as raw bytes.
void PrintTo(const TableUse& table, std::ostream* out)
{
    *out << table.name;
}

class FirstUse : public ::testing::TestWithParam<TableUse> {
protected:
    static void SetUpTestSuite() { UseTemporaryRegistryWithDorvexProgId(); }
};

TEST_P(FirstUse, ManyThreadsAtOnceReadTheSame)
{
    constexpr int kThreads = 8;
    // The count must equal the number of threads that arrive, or they all wait forever.
    std::latch start(kThreads);
    std::vector<std::string> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            start.arrive_and_wait();
            // Each thread writes only its own element of a vector that is never resized, so no
            // lock is needed. COM pointers held inside the callable are released on its return,
            // before CoUninitialize.
            seen[static_cast<std::size_t>(i)] = GetParam().use();
            CoUninitialize();
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (const std::string& s : seen)
        EXPECT_EQ(s, seen[0]);
    EXPECT_NE(seen[0], "<none>");
}

INSTANTIATE_TEST_SUITE_P(Tables, FirstUse, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

#include "dmm/tables/CommandConverters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Every table serves every model alike.
const char* const kModels[] = {"", "7452", "7452P"};

IEnumCommandConverter* Lookup(const std::string& enumName, const std::string& member)
{
    return DorvexGetEnumCommandConverter(enumName, member);
}

TEST(DmmCommandTables, ValuesFormatTheInstrumentsTexts)
{
    const struct {
        const char* enumName;
        const char* member;
        std::int32_t value;
        const char* text; // null: the value has no text in this member
    } cases[] = {
        {"VARIANT_BOOL", "IDorvex.Null", -1, "NULL"},
        {"VARIANT_BOOL", "IDorvex.Null", 1, "NULL"},
        {"VARIANT_BOOL", "IDorvex.Null", 0, "NULLOFF"},
        {"VARIANT_BOOL", "IDorvex.Null", 2, nullptr},
        {"VARIANT_BOOL", "", -1, "NULL"},
        {"VARIANT_BOOL", "IDorvex.ConfigurePrimary", -1, "1"},
        {"VARIANT_BOOL", "IDorvex.ConfigurePrimary", 1, "1"},
        {"VARIANT_BOOL", "IDorvex.ConfigurePrimary", 0, "0"},
        {"VARIANT_BOOL", "IDorvex.ConfigurePrimary", 2, nullptr},
        {"DorvexIviDmmFunctionEnum", "IDorvex.ConfigurePrimary", 1, "VDC"},
        {"DorvexIviDmmFunctionEnum", "IDorvex.ConfigurePrimary", 101, "4WOHMS"},
        {"DorvexIviDmmFunctionEnum", "idorvex.configureprimary", 106, "VACDC"},
        {"DorvexIviDmmFunctionEnum", "IDorvex.Configure", 5, "2WOHMS"},
        {"DorvexIviDmmFunctionEnum", "IDorvex.Configure", 107, "IACDC"},
        {"DorvexIviDmmFunctionEnum", "IDorvex.Configure", 500, "CAP"},
        {"DorvexIviDmmFunctionEnum", "IDorvex.Configure", 0, "TEMP"},
        {"DorvexIviDmmFunctionEnum", "IDorvex.Configure", 105, nullptr}, // the class's period
        {"DorvexRangeEnum", "IDorvex.ConfigurePrimary", 5, ";"},
        {"DorvexRangeEnum", "IDorvex.ConfigurePrimary", 27, "10K"},
        {"DorvexRangeEnum", "IDorvex.ConfigurePrimary", 10, "750V"},
        {"DorvexRangeEnum", "IDorvex.ConfigurePrimary", 30, "10M"},
        {"DorvexRangeEnum", "IDorvex.ConfigurePrimary", 39, "100KHZ"},
        {"DorvexRangeEnum", "IDorvex.ConfigurePrimary", 40, "1000MA"},
        {"DorvexRangeEnum", "IDorvex.ConfigurePrimary", 42, nullptr},
        {"DorvexRangeEnum", "IDorvex.ConfigurePrimary", -1, nullptr},
        {"DorvexReadingRateEnum", "IDorvex.ReadingRate", 0, "FAST"},
        {"DorvexReadingRateEnum", "IDorvex.ReadingRate", 1, "SLOW"},
        {"DorvexSecondaryFunctionEnum", "IDorvex.ConfigureSecondary", 0, ";"},
        {"DorvexSecondaryFunctionEnum", "IDorvex.ConfigureSecondary", 5, "FREQ2"},
        {"DorvexSecondaryFunctionEnum", "IDorvex.Configure2", 0, nullptr},
        {"DorvexSecondaryFunctionEnum", "IDorvex.Configure2", 3, "IDC2"},
        {"DorvexSecondaryRangeEnum", "IDorvex.ConfigureSecondary", 0, ";"},
        {"DorvexSecondaryRangeEnum", "IDorvex.ConfigureSecondary", 3, "1000MA"},
        {"DorvexSecondaryRangeEnum", "IDorvex.ConfigureSecondary", 5, nullptr},
        {"DorvexRTDSensorTypeEnum", "IDorvexTemperatureRTD.ConfigureRTD_2W", 0, "D100"},
        {"DorvexRTDSensorTypeEnum", "IDorvexTemperatureRTD.ConfigureRTD_2W", 4, "PT3196"},
        {"DorvexRTDSensorTypeEnum", "IDorvexTemperatureRTD.ConfigureRTD_4W", 3, "PT385"},
        {"DorvexRTDSensorTypeEnum", "IDorvexTemperatureRTD.ConfigureRTD_4W", 5, nullptr},
        {"DorvexTemperatureUnitsEnum", "IDorvexTemperatureRTD.ConfigureRTD_2W", 0, "C"},
        {"DorvexTemperatureUnitsEnum", "IDorvexTemperatureRTD.ConfigureRTD_4W", 1, "F"},
        {"DorvexTemperatureUnitsEnum", "IDorvexTemperatureRTD.ConfigureRTD_4W", 2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.enumName) + " " + c.member + " " + std::to_string(c.value));
        const IEnumCommandConverter* converter = Lookup(c.enumName, c.member);
        ASSERT_NE(converter, nullptr);
        for (const char* model : kModels) {
            std::string text = "untouched";
            EXPECT_EQ(converter->ValueToCommand(model, c.value, text), c.text != nullptr) << model;
            EXPECT_EQ(text, c.text ? c.text : "untouched") << model;
        }
    }
}

TEST(DmmCommandTables, RepliesReadBackAsTheLastValueOfTheirText)
{
    const struct {
        const char* enumName;
        const char* member;
        const char* reply;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"VARIANT_BOOL", "IDorvex.Null", "NULL", -1},
        {"VARIANT_BOOL", "IDorvex.Null", " NULLOFF ", 0},
        {"VARIANT_BOOL", "IDorvex.Null", "null", std::nullopt},
        {"VARIANT_BOOL", "IDorvex.Null", "1", std::nullopt},
        {"VARIANT_BOOL", "IDorvexMeasurement.IsOverRange", "1\r\n", -1},
        {"VARIANT_BOOL", "IDorvexMeasurement.IsOverRange", "0", 0},
        {"VARIANT_BOOL", "IDorvexMeasurement.IsOverRange", "NULL", std::nullopt},
        {"DorvexIviDmmFunctionEnum", "IDorvex.Configure", "4WOHMS", 101},
        {"DorvexIviDmmFunctionEnum", "IDorvex.Configure", "TEMP", 0},
        {"DorvexRangeEnum", "IDorvex.ConfigurePrimary", "1000MA", 41},
        {"DorvexRangeEnum", "IDorvex.ConfigurePrimary", "10V", 13},
        {"DorvexRangeEnum", "IDorvex.ConfigurePrimary", "100MV", 11},
        {"DorvexRangeEnum", "IDorvex.ConfigurePrimary", "10MA", 22},
        {"DorvexRangeEnum", "IDorvex.ConfigurePrimary", "10A", 24},
        {"DorvexRangeEnum", "IDorvex.ConfigurePrimary", "1000V", 4},
        {"DorvexRangeEnum", "IDorvex.ConfigurePrimary", ";", 5},
        {"DorvexRangeEnum", "IDorvex.ConfigurePrimary", "10k", std::nullopt},
        {"DorvexSecondaryFunctionEnum", "IDorvex.ConfigureSecondary", ";", 0},
        {"DorvexSecondaryFunctionEnum", "IDorvex.Configure2", ";", std::nullopt},
        {"DorvexTemperatureUnitsEnum", "IDorvexTemperatureRTD.ConfigureRTD_2W", "F", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.enumName) + " " + c.member + " '" + c.reply + "'");
        const IEnumCommandConverter* converter = Lookup(c.enumName, c.member);
        ASSERT_NE(converter, nullptr);
        for (const char* model : kModels) {
            std::int32_t value = 1234;
            EXPECT_EQ(converter->CommandToValue(model, c.reply, value), c.value.has_value()) << model;
            EXPECT_EQ(value, c.value.value_or(1234)) << model;
        }
    }
}

TEST(DmmCommandTables, LongestTextOfEachVariant)
{
    const struct {
        const char* enumName;
        const char* member;
        std::int32_t longest;
    } cases[] = {
        {"VARIANT_BOOL", "IDorvex.Null", 7},
        {"VARIANT_BOOL", "IDorvex.ConfigurePrimary", 1},
        {"DorvexIviDmmFunctionEnum", "IDorvex.ConfigurePrimary", 6},
        {"DorvexRangeEnum", "", 6},
        {"DorvexReadingRateEnum", "", 4},
        {"DorvexSecondaryFunctionEnum", "IDorvex.ConfigureSecondary", 5},
        {"DorvexSecondaryFunctionEnum", "IDorvex.Configure2", 5},
        {"DorvexSecondaryRangeEnum", "", 6},
        {"DorvexRTDSensorTypeEnum", "IDorvexTemperatureRTD.ConfigureRTD_4W", 6},
        {"DorvexTemperatureUnitsEnum", "IDorvexTemperatureRTD.ConfigureRTD_4W", 1},
    };
    for (const auto& c : cases) {
        const IEnumCommandConverter* converter = Lookup(c.enumName, c.member);
        ASSERT_NE(converter, nullptr) << c.enumName << " " << c.member;
        EXPECT_EQ(converter->GetMaxCommandLength(), c.longest) << c.enumName << " " << c.member;
    }
}

TEST(DmmCommandTables, MemberChoosesTheVariantOrNone)
{
    // An empty member gets the first variant; names match in any case.
    EXPECT_EQ(Lookup("VARIANT_BOOL", ""), Lookup("VARIANT_BOOL", "IDorvex.Null"));
    EXPECT_EQ(Lookup("VARIANT_BOOL", "idorvex.NULL"), Lookup("VARIANT_BOOL", "IDorvex.Null"));
    EXPECT_EQ(Lookup("DorvexIviDmmFunctionEnum", ""), Lookup("DorvexIviDmmFunctionEnum", "IDorvex.Configure"));
    EXPECT_EQ(Lookup("DorvexSecondaryFunctionEnum", ""),
              Lookup("DorvexSecondaryFunctionEnum", "IDORVEX.CONFIGURESECONDARY"));
    EXPECT_EQ(Lookup("DorvexRTDSensorTypeEnum", ""),
              Lookup("DorvexRTDSensorTypeEnum", "IDorvexTemperatureRTD.ConfigureRTD_2W"));
    EXPECT_NE(Lookup("DorvexRTDSensorTypeEnum", "IDorvexTemperatureRTD.ConfigureRTD_2W"), nullptr);

    const std::pair<const char*, const char*> unserved[] = {
        {"DorvexRangeEnum", "IDorvex.Configure"},
        {"DorvexIviDmmFunctionEnum", "IDorvex.Null"},
        {"DorvexIviDmmFunctionEnum", "IDorvex.Configure "},
        {"DorvexReadingRateEnum", "IDorvex.Configure"},
        {"DorvexSecondaryFunctionEnum", "IDorvex.ConfigurePrimary"},
        {"DorvexSecondaryRangeEnum", "IDorvex.Configure2"},
        {"DorvexRTDSensorTypeEnum", "IDorvex.ConfigurePrimary"},
        {"DorvexTemperatureUnitsEnum", "IDorvexTemperatureRTD.ConfigureRTD"},
    };
    for (const auto& [enumName, member] : unserved)
        EXPECT_EQ(Lookup(enumName, member), nullptr) << enumName << " in " << member;
}

TEST(DmmCommandTables, EnumerationNamesAcceptedInFourSpellingsAnyCase)
{
    using Getter = IEnumCommandConverter* (*)(const std::string&);
    const std::pair<const char*, Getter> accepted[] = {
        {"VARIANT_BOOL", &GetBoolCommandConverter},
        {"variant_bool", &GetBoolCommandConverter},
        {"IviDmmFunction", &GetFunctionCommandConverter},
        {"IviDmmFunctionEnum", &GetFunctionCommandConverter},
        {"DorvexIviDmmFunction", &GetFunctionCommandConverter},
        {"DorvexIviDmmFunctionEnum", &GetFunctionCommandConverter},
        {"Range", &GetRangeCommandConverter},
        {"RangeEnum", &GetRangeCommandConverter},
        {"DorvexRange", &GetRangeCommandConverter},
        {"dorvexrangeenum", &GetRangeCommandConverter},
        {"RANGE", &GetRangeCommandConverter},
        {"ReadingRateEnum", &GetReadingRateCommandConverter},
        {"DorvexSecondaryFunction", &GetSecondaryFunctionCommandConverter},
        {"SecondaryRange", &GetSecondaryRangeCommandConverter},
        {"DorvexRTDSensorTypeEnum", &GetRTDSensorTypeCommandConverter},
        {"TemperatureUnitsEnum", &GetTemperatureUnitsCommandConverter},
    };
    for (const auto& [name, getter] : accepted) {
        EXPECT_NE(Lookup(name, ""), nullptr) << name;
        EXPECT_EQ(Lookup(name, ""), getter("")) << name;
    }

    // The class and VISA-COM enumerations, near misses and mangled spellings.
    const char* const refused[] = {
        "",
        "Function",
        "FunctionEnum",
        "IviDmmTriggerSlopeEnum",
        "TriggerSlope",
        "AutoRange",
        "IviDmmAutoRangeEnum",
        "Timeout",
        "IOProtocol",
        "Enum",
        "Dorvex",
        "DorvexEnum",
        "VARIANT_BOOLEnum",
        "DorvexVARIANT_BOOL",
        "RangeEnumEnum",
        "DorvexDorvexRange",
        " Range",
        "Range ",
        "IviDmmRangeEnum",
    };
    for (const char* name : refused)
        EXPECT_EQ(Lookup(name, ""), nullptr) << '"' << name << '"';
}

TEST(DmmCommandTables, TwoThreadsArrivingFirstGetTheSameConverters)
{
    const std::pair<const char*, const char*> requests[] = {
        {"VARIANT_BOOL", "IDorvex.Null"},
        {"VARIANT_BOOL", "IDorvex.Configure"},
        {"DorvexIviDmmFunctionEnum", "IDorvex.ConfigurePrimary"},
        {"DorvexRangeEnum", "IDorvex.ConfigurePrimary"},
        {"DorvexSecondaryFunctionEnum", "IDorvex.Configure2"},
        {"DorvexRTDSensorTypeEnum", "IDorvexTemperatureRTD.ConfigureRTD_4W"},
    };
    std::vector<const IEnumCommandConverter*> seen[2];
    std::latch start(2);
    auto request = [&](std::vector<const IEnumCommandConverter*>& out) {
        start.arrive_and_wait();
        for (const auto& [enumName, member] : requests)
            out.push_back(Lookup(enumName, member));
    };
    std::thread first(request, std::ref(seen[0]));
    std::thread second(request, std::ref(seen[1]));
    first.join();
    second.join();

    ASSERT_EQ(seen[0], seen[1]);
    std::string text;
    for (const IEnumCommandConverter* converter : seen[0]) {
        ASSERT_NE(converter, nullptr);
        EXPECT_TRUE(converter->ValueToCommand("7452", 1, text));
    }
}

} // namespace

/*
 * Checks the converters between enumeration values and the meter's command texts against a second,
 * hand-written copy of the tables. Enumerations() holds the expected rows, and the first test
 * walks it, fetching each converter both through its own getter and through
 * DorvexGetEnumCommandConverter, then passes it to ExpectConverts for both directions. Converters
 * are compared by address, because two members may have equal rows and still need separate
 * objects. Names that should find nothing are tried as well, and a second test lets two threads
 * ask for the same converters at once.
 */
#include "dmm/tables/CommandConverters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <latch>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Getter = IEnumCommandConverter* (*)(const std::string& member);

// The tables serve every model alike; "" is a model the driver does not know.
const char* const kModels[] = {"", "7452", "7452P"};

// A value and the exact text it must be sent as. Several rows may share a text, and then their
// order decides which value the text reads back as.
struct Row {
    std::int32_t value;
    const char* text;
};

// A text as the meter might return it, with the value it must give. Without a value the text must
// be refused and the caller's variable left as it was.
struct Reply {
    const char* text;
    std::optional<std::int32_t> value;
};

// One converter object: the members that select it, its rows in the order they are entered, values it has no
// text for, replies beyond its own texts, and its longest text.
struct Variant {
    std::vector<std::string> members; // the first is the one the other spellings are compared with
    // Order matters: for a repeated text, the later row wins when reading back.
    std::vector<Row> rows;
    std::vector<std::int32_t> withoutText;
    std::vector<Reply> replies;
    // Counted in characters without a terminator: 7 for NULLOFF, 6 for 4WOHMS.
    std::int32_t longest;
};

// One "%{Name}s" enumeration: the type names that reach it, its getter, its variants (the first is the one
// an empty member selects) and members that get no converter.
struct Enumeration {
    std::vector<const char*> typeNames;
    Getter getter;
    std::vector<Variant> variants;
    // The getter and the lookup by type name must both return null for these, rather than fall
    // back to the first variant.
    std::vector<std::string> unservedMembers;
};

// Both function variants use these rows, so their conversions can't be told apart; only the object
// address shows which one was returned. Each text occurs once here, so every value survives a
// round trip.
const std::vector<Row> kFunctionRows = {
    {1, "VDC"},     {2, "VAC"},    {5, "2WOHMS"}, {101, "4WOHMS"}, {3, "IDC"},     {4, "IAC"},  {106, "VACDC"},
    {107, "IACDC"}, {104, "FREQ"}, {500, "CAP"},  {501, "CONT"},   {502, "DIODE"}, {0, "TEMP"},
};

// The text omits the measured quantity, so it repeats: 100MV stands for 0, 6 and 11. Sending is
// unambiguous, but reading 100MV back gives 11, the last of the three. The two 1000MA rows sit at
// the end, as 40 and 41, away from the other current ranges at 16 to 24.
const std::vector<Row> kRangeRows = {
    {0, "100MV"},  {1, "1000MV"}, {2, "10V"},     {3, "100V"},   {4, "1000V"},   {5, ";"},       {6, "100MV"},
    {7, "1000MV"}, {8, "10V"},    {9, "100V"},    {10, "750V"},  {11, "100MV"},  {12, "1000MV"}, {13, "10V"},
    {14, "100V"},  {15, "750V"},  {16, "10MA"},   {17, "100MA"}, {18, "10A"},    {19, "10MA"},   {20, "100MA"},
    {21, "10A"},   {22, "10MA"},  {23, "100MA"},  {24, "10A"},   {25, "100"},    {26, "1000"},   {27, "10K"},
    {28, "100K"},  {29, "1000K"}, {30, "10M"},    {31, "10NF"},  {32, "100NF"},  {33, "1UF"},    {34, "10UF"},
    {35, "100UF"}, {36, "100HZ"}, {37, "1000HZ"}, {38, "10KHZ"}, {39, "100KHZ"}, {40, "1000MA"}, {41, "1000MA"},
};

// Has no row for 0. ConfigureSecondary gets one put in front through Joined, while Configure2 uses
// the rows as they are and must refuse 0.
const std::vector<Row> kSecondaryFunctionRows = {{1, "VDC2"}, {2, "VAC2"}, {3, "IDC2"}, {4, "IAC2"}, {5, "FREQ2"}};

// The RTD words are the simulated meter's (see SimulatorVocabularyTest).
const std::vector<Row> kSensorRows = {{0, "D100"}, {1, "F100"}, {2, "PT100"}, {3, "PT385"}, {4, "PT3196"}};
const std::vector<Row> kUnitsRows = {{0, "C"}, {1, "F"}};

// Takes first by value and appends to that copy, so the shared row constants stay unchanged. The
// rows of first come before those of rest, which matters where a text repeats.
std::vector<Row> Joined(std::vector<Row> first, const std::vector<Row>& rest)
{
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

// Built on the first call and kept until the program ends, so the reference and the pointers into
// it stay valid for the tests. The first member of each variant is the name that the test uses to
// fetch the object.
const std::vector<Enumeration>& Enumerations()
{
    // Upper and lower case are ignored in type and member names but count in replies: idorvex.NULL
    // finds its table, while the reply "null" is refused. Blanks work the other way round: "
    // NULLOFF " reads as 0, but the member "IDorvex.Null " isn't IDorvex.Null and gets the general
    // Boolean table. In both Boolean tables 1 and -1 send the same text, and because -1 is entered
    // after 1, "NULL" and "1" read back as -1, the value of VARIANT_TRUE.
    static const std::vector<Enumeration> enumerations = {
        {{"VARIANT_BOOL", "variant_bool", "Variant_Bool"},
         &GetBoolCommandConverter,
         {{{"IDorvex.Null", "", "idorvex.NULL", "IDORVEX.NULL"},
           {{1, "NULL"}, {-1, "NULL"}, {0, "NULLOFF"}},
           {2, -2, 256},
           {{" NULLOFF ", 0}, {"null", std::nullopt}, {"1", std::nullopt}, {"0", std::nullopt}},
           7},
          // Every member but IDorvex.Null, including near misses of it.
          {{"IDorvex.ConfigurePrimary", "IDorvexMeasurement.IsOverRange", "IDorvex.Configure", "IDorvex.Null ", "Null",
            "IDorvex.Nul", "IDorvexSystem.Null"},
           {{1, "1"}, {-1, "1"}, {0, "0"}},
           {2, -2},
           {{"1\r\n", -1}, {"NULL", std::nullopt}, {"NULLOFF", std::nullopt}, {"01", std::nullopt}},
           1}},
         {}},
        {{"IviDmmFunction", "DorvexIviDmmFunctionEnum", "DorvexIviDmmFunction", "IviDmmFunctionEnum",
          "dorvexividmmfunctionenum", "IVIDMMFUNCTION"},
         &GetFunctionCommandConverter,
         {{{"IDorvex.Configure", "", "idorvex.configure"},
           kFunctionRows,
           {105, 108, 6, -1},
           {{"4wohms", std::nullopt}, {"TEMP ", 0}},
           6},
          {{"IDorvex.ConfigurePrimary", "idorvex.configureprimary", "IDORVEX.CONFIGUREPRIMARY"},
           kFunctionRows,
           {105, 108},
           {},
           6}},
         {"IDorvex.Null", "IDorvex.Configure ", "IDorvex.Configure2", "IDorvex.ConfigureSecondary", "IIviDmm.Configure",
          "Configure", "IDorvex.PrimaryFunction"}},
        {{"Range", "DorvexRangeEnum", "DorvexRange", "RangeEnum", "dorvexrangeenum", "RANGE"},
         &GetRangeCommandConverter,
         {{{"IDorvex.ConfigurePrimary", "", "idorvex.configurePRIMARY"},
           kRangeRows,
           {42, -1, 5000},
           // Shared texts read back as the last of their values.
           {{"100MV", 11},
            {"1000MV", 12},
            {"10V", 13},
            {"100V", 14},
            {"750V", 15},
            {"10MA", 22},
            {"100MA", 23},
            {"10A", 24},
            {"1000MA", 41},
            {"10k", std::nullopt},
            {"VDC ;", std::nullopt}},
           6}},
         {"IDorvex.Configure", "IDorvex.ConfigureSecondary", "IDorvex.PrimaryRange", "IIviDmm.Configure"}},
        {{"ReadingRate", "DorvexReadingRateEnum", "DorvexReadingRate", "ReadingRateEnum", "READINGRATEENUM"},
         &GetReadingRateCommandConverter,
         {{{"IDorvex.ReadingRate", "", "IDORVEX.readingrate"}, {{0, "FAST"}, {1, "SLOW"}}, {2, -1}, {}, 4}},
         {"IDorvex.Configure", "IDorvex.ReadingRate2", "ReadingRate"}},
        {{"SecondaryFunction", "DorvexSecondaryFunctionEnum", "DorvexSecondaryFunction", "SecondaryFunctionEnum",
          "secondaryfunction"},
         &GetSecondaryFunctionCommandConverter,
         {{{"IDorvex.ConfigureSecondary", "", "IDORVEX.CONFIGURESECONDARY"},
           Joined({{0, ";"}}, kSecondaryFunctionRows),
           {6, -1},
           {{" ; ", 0}, {"VDC", std::nullopt}},
           5},
          // No text for None: Configure2 cannot switch the secondary measurement off.
          {{"IDorvex.Configure2", "idorvex.configure2"}, kSecondaryFunctionRows, {0, 6}, {{";", std::nullopt}}, 5}},
         {"IDorvex.Configure", "IDorvex.ConfigurePrimary", "IDorvex.SecondaryFunction"}},
        {{"SecondaryRange", "DorvexSecondaryRangeEnum", "DorvexSecondaryRange", "SecondaryRangeEnum",
          "DORVEXSECONDARYRANGE"},
         &GetSecondaryRangeCommandConverter,
         {{{"IDorvex.ConfigureSecondary", "", "idorvex.ConfigureSecondary"},
           {{0, ";"}, {1, "10MA"}, {2, "100MA"}, {3, "1000MA"}, {4, "10A"}},
           {5, -1},
           {},
           6}},
         {"IDorvex.Configure2", "IDorvex.ConfigurePrimary", "IDorvex.SecondaryRange"}},
        {{"RTDSensorType", "DorvexRTDSensorTypeEnum", "DorvexRTDSensorType", "RTDSensorTypeEnum", "rtdsensortype"},
         &GetRTDSensorTypeCommandConverter,
         {{{"IDorvexTemperatureRTD.ConfigureRTD_2W", "", "idorvextemperaturertd.configurertd_2w"},
           kSensorRows,
           {5, -1},
           {{"pt100", std::nullopt}},
           6},
          {{"IDorvexTemperatureRTD.ConfigureRTD_4W", "IDORVEXTEMPERATURERTD.CONFIGURERTD_4W"},
           kSensorRows,
           {5},
           {},
           6}},
         {"IDorvex.ConfigurePrimary", "IDorvexTemperatureRTD.ConfigureRTD", "IIviDmmTemperature.Configure"}},
        {{"TemperatureUnits", "DorvexTemperatureUnitsEnum", "DorvexTemperatureUnits", "TemperatureUnitsEnum",
          "Temperatureunits"},
         &GetTemperatureUnitsCommandConverter,
         {{{"IDorvexTemperatureRTD.ConfigureRTD_2W", ""}, kUnitsRows, {2, -1}, {{"c", std::nullopt}}, 1},
          {{"IDorvexTemperatureRTD.ConfigureRTD_4W", "idorvexTemperatureRTD.ConfigureRTD_4w"}, kUnitsRows, {2}, {}, 1}},
         {"IDorvexTemperatureRTD.ConfigureRTD", "IDorvex.Configure"}},
    };
    return enumerations;
}

// Type names that reach no table: the class and VISA-COM enumerations, near misses and mangled spellings.
std::vector<std::string> UnknownTypeNames()
{
    // The near misses fix how strict the match is: one optional prefix, one optional suffix and no
    // blanks. RangeEnum is a known name, but RangeEnumEnum, DorvexDorvexRange and "Range " are
    // not.
    std::vector<std::string> names = {
        // The class's function enumeration in the two spellings that group 2 does not claim.
        "Function",
        "FunctionEnum",
        // VISA-COM.
        "VisaStatusCode",
        "EventType",
        "HardwareInterfaceType",
        "IOProtocol",
        "FDCMode",
        "AddressSpace",
        "EventMechanism",
        "TriggerLine",
        "TriggerProtocol",
        "BufferMask",
        "Timeout",
        "AccessMode",
        "SerialParity",
        "SerialStopBits",
        "SerialFlowControl",
        "SerialEndConst",
        "LineState",
        "VXIMemoryAccessPrivilege",
        "DataWidth",
        "RENControlConst",
        "ATNControlConst",
        "GPIBAddressState",
        "VXICommandQuery",
        "AssertInterruptConst",
        "AssertUtilityConst",
        "VXIDevClass",
        "PXIMemType",
        "IEEEASCIIType",
        "IEEEBinaryType",
        "ConflictHandlerType",
        // Near misses.
        "",
        "Enum",
        "Dorvex",
        "DorvexEnum",
        "VARIANT_BOOLEnum",
        "DorvexVARIANT_BOOL",
        "VARIANT_BOOL ",
        "BOOL",
        "RangeEnumEnum",
        "DorvexDorvexRange",
        " Range",
        "Range ",
        "IviDmmRangeEnum",
        "DorvexRangeEnums",
        "Dorvex_Range",
        "SecondaryRangeEnumX",
        "IviDmmReadingRate",
        "TemperatureUnit",
        "RTDSensor",
    };
    // The other class enumerations in all four spellings.
    const char* const classEnumerations[] = {
        "ApertureTimeUnits",     "AutoZero",     "TransducerType", "ThermocoupleType", "RefJunctionType",
        "TriggerSource",         "TriggerSlope", "SampleTrigger",  "MeasCompleteDest", "AutoRange",
        "FrequencyVoltageRange", "MaxTime",      "TriggerDelay",
    };
    // The loop variable is a std::string made from each literal, so that + joins texts; on a plain
    // char pointer it wouldn't compile.
    for (const std::string name : classEnumerations) {
        // AutoZero, for example, gives AutoZero, AutoZeroEnum, IviDmmAutoZero and
        // IviDmmAutoZeroEnum. The 13 names add 52 entries in this way.
        for (const std::string& spelling : {name, name + "Enum", "IviDmm" + name, "IviDmm" + name + "Enum"})
            names.push_back(spelling);
    }
    return names;
}

// The quotes make an empty text or a trailing blank visible in a failure message.
std::string Quoted(const std::string& text)
{
    return '"' + text + '"';
}

// Value to text, text to value and the longest text of one variant, for every model.
void ExpectConverts(const IEnumCommandConverter& converter, const Variant& variant)
{
    // A text shared by several rows belongs to the row entered last.
    std::map<std::string, std::int32_t> lastValueOf;
    // Assignment overwrites the earlier entry: for 10V the map holds 2, then 8, and ends with 13.
    // An insert would keep the first value and expect the wrong one.
    for (const Row& row : variant.rows)
        lastValueOf[row.text] = row.value;
    // Starts with the variant's own special replies, then adds each text of the table once, so
    // what is sent is also read back.
    std::vector<Reply> replies = variant.replies;
    // The binding must be a reference, because the stored pointer refers to the map's own key. It
    // stays valid since lastValueOf isn't changed again and outlives replies.
    for (const auto& [text, value] : lastValueOf)
        replies.push_back({text.c_str(), value});

    // The expectations don't depend on the model, so an unknown one must convert exactly like the
    // two known ones.
    for (const char* model : kModels) {
        SCOPED_TRACE(std::string("model ") + Quoted(model));
        for (const Row& row : variant.rows) {
            // A recognisable start value, so that a converter which returns true without writing
            // the text is caught.
            std::string text = "untouched";
            EXPECT_TRUE(converter.ValueToCommand(model, row.value, text)) << row.value;
            EXPECT_EQ(text, row.text) << row.value;
        }
        for (std::int32_t value : variant.withoutText) {
            std::string text = "untouched";
            EXPECT_FALSE(converter.ValueToCommand(model, value, text)) << value;
            // A refused value must leave the caller's text alone, not empty it.
            EXPECT_EQ(text, "untouched") << value;
        }
        for (const Reply& reply : replies) {
            // 1234 is in none of the tables. When a reply is refused, value_or below expects the
            // same 1234, which proves that nothing was written.
            std::int32_t value = 1234;
            EXPECT_EQ(converter.CommandToValue(model, reply.text, value), reply.value.has_value())
                << Quoted(reply.text);
            EXPECT_EQ(value, reply.value.value_or(1234)) << Quoted(reply.text);
        }
        // Must be equal, not merely large enough: a longest text that is too long fails as well.
        EXPECT_EQ(converter.GetMaxCommandLength(), variant.longest);
    }
}

TEST(DmmCommandTables, EveryVariantConvertsAsItsTableGives)
{
    // Collects addresses, while variants counts how often one was fetched. If two variants shared
    // an object, the set would be smaller than the count.
    std::set<const IEnumCommandConverter*> distinct;
    std::size_t variants = 0;
    for (const Enumeration& enumeration : Enumerations()) {
        SCOPED_TRACE(enumeration.typeNames.front());
        for (const Variant& variant : enumeration.variants) {
            SCOPED_TRACE("variant of " + Quoted(variant.members.front()));
            // The first member spelling sets the reference that the other spellings and type names
            // are compared with.
            IEnumCommandConverter* converter = enumeration.getter(variant.members.front());
            // Stops the test here, because the converter is dereferenced further down.
            ASSERT_NE(converter, nullptr);
            distinct.insert(converter);
            ++variants;
            // Every member spelling and every type name reaches the same object.
            for (const std::string& member : variant.members) {
                // The getter is asked directly and then through each type name, so a failure shows
                // whether the member match or the type name match is at fault.
                EXPECT_EQ(enumeration.getter(member), converter) << Quoted(member);
                for (const char* typeName : enumeration.typeNames)
                    EXPECT_EQ(DorvexGetEnumCommandConverter(typeName, member), converter)
                        << Quoted(typeName) << " in " << Quoted(member);
            }
            ExpectConverts(*converter, variant);
        }
        for (const std::string& member : enumeration.unservedMembers) {
            // A table that exists must still refuse a member it doesn't serve. IDorvex.Null is one
            // for the functions, although the Boolean table knows it.
            EXPECT_EQ(enumeration.getter(member), nullptr) << Quoted(member);
            for (const char* typeName : enumeration.typeNames)
                EXPECT_EQ(DorvexGetEnumCommandConverter(typeName, member), nullptr)
                    << Quoted(typeName) << " in " << Quoted(member);
        }
    }
    // Equal rows would hide a mix-up: ConfigureRTD_2W and ConfigureRTD_4W convert alike, and only
    // this count shows that they are separate objects.
    EXPECT_EQ(distinct.size(), variants) << "each variant is an object of its own";

    // The members of every table, and none, get nothing for a type name no table claims.
    std::vector<std::string> members = {"", "IDorvex.Configure"};
    // Adds one served member per variant, so an unknown type name is tried with members that would
    // succeed under the right type.
    for (const Enumeration& enumeration : Enumerations())
        for (const Variant& variant : enumeration.variants)
            members.push_back(variant.members.front());
    for (const std::string& typeName : UnknownTypeNames())
        for (const std::string& member : members)
            EXPECT_EQ(DorvexGetEnumCommandConverter(typeName, member), nullptr)
                << Quoted(typeName) << " in " << Quoted(member);
}

// Both threads ask for six converters in the same order and must see the same six addresses. A
// table built twice would show as a difference between the two lists.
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
    // One list per thread, so the threads share no container and need no lock.
    std::vector<const IEnumCommandConverter*> seen[2];
    // Counts both threads: each one arrives and waits, so neither starts asking until the other is
    // running as well.
    std::latch start(2);
    auto request = [&](std::vector<const IEnumCommandConverter*>& out) {
        start.arrive_and_wait();
        for (const auto& [enumName, member] : requests)
            out.push_back(DorvexGetEnumCommandConverter(enumName, member));
    };
    // std::thread copies its arguments. std::ref hands over the vector itself, which the lambda's
    // reference parameter needs.
    std::thread first(request, std::ref(seen[0]));
    std::thread second(request, std::ref(seen[1]));
    // Both joins must come before the lists are read; they make the threads' writes visible here.
    first.join();
    second.join();

    ASSERT_EQ(seen[0], seen[1]);
    std::string text;
    for (const IEnumCommandConverter* converter : seen[0]) {
        ASSERT_NE(converter, nullptr);
        // The value 1 has a text in each of the six tables asked for, such as NULL, VDC or F100,
        // so one call shows that the object is usable and not just present.
        EXPECT_TRUE(converter->ValueToCommand("7452", 1, text));
    }
}

} // namespace

// The attribute accessors: the refusals of the table with their texts, the rows that work without a session, and
// values of every type read and written through a session; and dorvex.h's word on each attribute's type.
#include "c_api/attributes/AttributeMap.h"
#include "c_api/include/dorvex.h"
#include "fakes/dorvexclass/CApiFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>

namespace {

using Attributes = CApiFixture<>;

constexpr ViStatus kNotRecognized = static_cast<ViStatus>(0xBFFA000C);
constexpr ViStatus kReadOnly = static_cast<ViStatus>(0xBFFA000D);
constexpr ViStatus kWrongType = static_cast<ViStatus>(0xBFFA0015);

// The table refuses before any session is looked at, and records the status's text.
TEST_F(Attributes, TableRefusalsCarryTheirTexts)
{
    ViInt32 number = 7;
    ViSession session = 7;
    ViChar text[16] = "untouched";
    const struct {
        const char* what;
        std::function<ViStatus()> call;
        ViStatus status;
        const char* recorded;
    } cases[] = {
        {"unknown id", [&] { return dorvex_GetAttributeViInt32(VI_NULL, "", 1150007, &number); }, kNotRecognized,
         "Attribute ID not recognized."},
        {"unknown id, session type", [&] { return dorvex_SetAttributeViSession(VI_NULL, "", 42, 1); }, kNotRecognized,
         "Attribute ID not recognized."},
        {"Boolean read as ViInt32",
         [&] { return dorvex_GetAttributeViInt32(VI_NULL, "", IVI_ATTR_RANGE_CHECK, &number); }, kWrongType,
         "Wrong attribute accessor invoked for attribute type."},
        {"no ViSession attribute",
         [&] { return dorvex_GetAttributeViSession(VI_NULL, "", IVI_ATTR_SIMULATE, &session); }, kWrongType,
         "Wrong attribute accessor invoked for attribute type."},
        {"string written", [&] { return dorvex_SetAttributeViString(VI_NULL, "", IVI_ATTR_LOGICAL_NAME, "x"); },
         kReadOnly, "Attribute is read-only."},
        {"number written as string",
         [&] { return dorvex_SetAttributeViString(VI_NULL, "", DORVEX_ATTR_RANGE_DC_VOLTS, "5"); }, kWrongType,
         "Wrong attribute accessor invoked for attribute type."},
        {"read-only number", [&] { return dorvex_SetAttributeViInt32(VI_NULL, "", DORVEX_ATTR_IO_TIMEOUT, 5); },
         kReadOnly, "Attribute is read-only."},
        {"string read as number",
         [&] { return dorvex_GetAttributeViString(VI_NULL, "", DORVEX_ATTR_PRIMARY_RANGE, sizeof text, text); },
         kWrongType, "Wrong attribute accessor invoked for attribute type."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(), c.status) << c.what;
        const RecordedError error = GetRecordedError(VI_NULL);
        EXPECT_EQ(error.code, c.status) << c.what;
        EXPECT_EQ(error.text, c.recorded) << c.what;
    }
    EXPECT_EQ(number, 7);
    EXPECT_EQ(session, 7u);
    EXPECT_STREQ(text, "untouched");
}

// Before any init: the fixed identity values come from a temporary driver object, which is gone afterwards.
TEST_F(Attributes, NoSessionRowsUseATemporaryObject)
{
    const int created = DorvexObjects::Created();
    ViChar text[256] = "";
    EXPECT_EQ(dorvex_GetAttributeViString(VI_NULL, "", IVI_ATTR_SPECIFIC_DRIVER_VENDOR, sizeof text, text), VI_SUCCESS);
    EXPECT_GT(std::string(text).size(), 0u);
    ViInt32 major = 0;
    EXPECT_EQ(dorvex_GetAttributeViInt32(VI_NULL, "", IVI_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MAJOR_VERSION, &major),
              VI_SUCCESS);
    EXPECT_EQ(major, 4);
    EXPECT_EQ(DorvexObjects::Created(), created + 2);
    EXPECT_EQ(DorvexObjects::Live(), 0);

    // The version rows test their pointer before creating anything.
    EXPECT_EQ(dorvex_GetAttributeViInt32(VI_NULL, "", IVI_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MINOR_VERSION, nullptr),
              IVI_ERROR_NULL_POINTER);
    EXPECT_EQ(GetRecordedError(VI_NULL).text, "Parameter AttributeValue is VI_NULL.");
    EXPECT_EQ(DorvexObjects::Created(), created + 2);

    // A member that needs an initialised driver fails on the temporary object, recorded with VI_NULL.
    EXPECT_EQ(dorvex_GetAttributeViString(VI_NULL, "", IVI_ATTR_GROUP_CAPABILITIES, sizeof text, text),
              IVI_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(GetRecordedError(VI_NULL).code, IVI_ERROR_NOT_INITIALIZED);
    // Rows without that mark need a session.
    EXPECT_EQ(dorvex_GetAttributeViString(VI_NULL, "", IVI_ATTR_INSTRUMENT_MODEL, sizeof text, text),
              IVI_ERROR_INVALID_SESSION_HANDLE);
    EXPECT_EQ(DorvexObjects::Live(), 0);

    // The prefix is a constant by the string-output rule.
    EXPECT_EQ(dorvex_GetAttributeViString(VI_NULL, "", IVI_ATTR_SPECIFIC_DRIVER_PREFIX, sizeof text, text), VI_SUCCESS);
    EXPECT_STREQ(text, "dorvex");
    EXPECT_EQ(dorvex_GetAttributeViString(VI_NULL, "", IVI_ATTR_SPECIFIC_DRIVER_PREFIX, 0, text), 7);
    EXPECT_EQ(dorvex_GetAttributeViString(VI_NULL, "", IVI_ATTR_SPECIFIC_DRIVER_PREFIX, 3, text), 7);
    EXPECT_STREQ(text, "do");
}

TEST(AttributesUnregistered, NoSessionRowFailsWithTheUnmappedStatus)
{
    ViChar text[64] = "untouched";
    EXPECT_EQ(dorvex_GetAttributeViString(VI_NULL, "", IVI_ATTR_SPECIFIC_DRIVER_DESCRIPTION, sizeof text, text),
              DORVEX_ERROR_UNMAPPED_HRESULT);
    EXPECT_STREQ(text, "untouched");
    EXPECT_EQ(GetRecordedError(VI_NULL).text.rfind("Could not create the IVI-COM driver (result REGDB_E_CLASSNOTREG "
                                                    "(0x80040154)): the class Dorvex.Dorvex is not registered",
                                                    0),
              0u);
}

TEST_F(Attributes, ValuesOfEveryTypeThroughASession)
{
    ASSERT_EQ(OpenSimulated(), VI_SUCCESS) << GetRecordedError(VI_NULL).text;

    // Booleans: any non-zero value is true, and a true value reads 1.
    ViBoolean flag = 9;
    EXPECT_EQ(dorvex_SetAttributeViBoolean(vi, "", IVI_ATTR_RANGE_CHECK, 2), VI_SUCCESS);
    EXPECT_EQ(dorvex_GetAttributeViBoolean(vi, "", IVI_ATTR_RANGE_CHECK, &flag), VI_SUCCESS);
    EXPECT_EQ(flag, VI_TRUE);
    EXPECT_EQ(dorvex_SetAttributeViBoolean(vi, nullptr, IVI_ATTR_CACHE, VI_FALSE), VI_SUCCESS);
    EXPECT_EQ(dorvex_GetAttributeViBoolean(vi, nullptr, IVI_ATTR_CACHE, &flag), VI_SUCCESS);
    EXPECT_EQ(flag, VI_FALSE);

    // Numbers reach the members unchanged; what they coerce is theirs.
    ViInt32 function = 0;
    EXPECT_EQ(dorvex_GetAttributeViInt32(vi, "", IVIDMM_ATTR_FUNCTION, &function), VI_SUCCESS);
    EXPECT_EQ(function, IVIDMM_VAL_DC_VOLTS);
    EXPECT_EQ(dorvex_SetAttributeViInt32(vi, "", IVIDMM_ATTR_FUNCTION, IVIDMM_VAL_AC_VOLTS), VI_SUCCESS);
    EXPECT_EQ(dorvex_GetAttributeViInt32(vi, "", IVIDMM_ATTR_FUNCTION, &function), VI_SUCCESS);
    EXPECT_EQ(function, IVIDMM_VAL_AC_VOLTS);
    ViReal64 range = 0;
    EXPECT_EQ(dorvex_SetAttributeViReal64(vi, "", DORVEX_ATTR_RANGE_DC_VOLTS, 5.0), VI_SUCCESS);
    EXPECT_EQ(dorvex_GetAttributeViReal64(vi, "", DORVEX_ATTR_RANGE_DC_VOLTS, &range), VI_SUCCESS);
    EXPECT_EQ(range, 10.0);
    EXPECT_EQ(dorvex_SetAttributeViReal64(vi, "", DORVEX_ATTR_RANGE_DC_VOLTS, 5000.0), IVI_ERROR_INVALID_VALUE);
    EXPECT_EQ(dorvex_GetAttributeViReal64(vi, "", DORVEX_ATTR_RANGE_DC_VOLTS, &range), VI_SUCCESS);
    EXPECT_EQ(range, 10.0);

    // Strings follow the string-output rule.
    ViChar text[256] = "";
    EXPECT_EQ(dorvex_GetAttributeViString(vi, "", IVI_ATTR_IO_RESOURCE_DESCRIPTOR, sizeof text, text), VI_SUCCESS);
    EXPECT_EQ(std::string(text), resource);
    const auto needed = static_cast<ViStatus>(resource.size() + 1);
    EXPECT_EQ(dorvex_GetAttributeViString(vi, "", IVI_ATTR_IO_RESOURCE_DESCRIPTOR, 0, nullptr), needed);
    EXPECT_EQ(dorvex_GetAttributeViString(vi, "", IVI_ATTR_IO_RESOURCE_DESCRIPTOR, 6, text), needed);
    EXPECT_EQ(std::string(text), resource.substr(0, 5));

    // Identity rows work with a session too: the default model while simulating.
    EXPECT_EQ(dorvex_GetAttributeViString(vi, "", IVI_ATTR_INSTRUMENT_MODEL, sizeof text, text), VI_SUCCESS);
    EXPECT_STREQ(text, "7452P");
}

TEST_F(Attributes, NullValuePointers)
{
    ASSERT_EQ(OpenSimulated(), VI_SUCCESS);
    dorvex_ClearError(vi);
    EXPECT_EQ(dorvex_GetAttributeViBoolean(vi, "", IVI_ATTR_SIMULATE, nullptr), IVI_ERROR_NULL_POINTER);
    EXPECT_EQ(GetRecordedError(vi).text, "Parameter AttributeValue is VI_NULL.");
    // This one reads the member first and then refuses the pointer with its own status, yet with a text.
    EXPECT_EQ(dorvex_GetAttributeViBoolean(vi, "", IVI_ATTR_QUERY_INSTRUMENT_STATUS, nullptr),
              DORVEX_ERROR_UNMAPPED_HRESULT);
    const auto recorded = GetRecordedError(vi);
    EXPECT_EQ(recorded.code, DORVEX_ERROR_UNMAPPED_HRESULT);
    EXPECT_EQ(recorded.text, "Parameter AttributeValue is VI_NULL.");
    ViChar text[8] = "x";
    EXPECT_EQ(dorvex_GetAttributeViString(vi, "", IVI_ATTR_LOGICAL_NAME, sizeof text, nullptr), 1)
        << "an empty value needs one byte";
}

// A user picks the accessor by the type written beside the identifier in dorvex.h: every attribute line carries its
// type and, for one without a setter, "read-only", as the table has them.
TEST(AttributeHeader, CommentsGiveTheTableTypesAndDirections)
{
    const std::map<std::string, ViInt32> types = {{"ViInt32", kAttrTypeInt32},
                                                  {"ViReal64", kAttrTypeReal64},
                                                  {"ViBoolean", kAttrTypeBoolean},
                                                  {"ViSession", kAttrTypeSession},
                                                  {"ViString", kAttrTypeString}};
    const std::regex define(R"(^#define \w+_ATTR_\w+ .*)");
    const std::regex described(R"(^#define (\w+_ATTR_\w+) (\d+) /\* (Vi\w+)(, read-only)?[ :*].*)");
    std::ifstream header(DORVEX_C_HEADER);
    ASSERT_TRUE(header) << DORVEX_C_HEADER;
    int attributes = 0;
    for (std::string line; std::getline(header, line);) {
        if (!std::regex_match(line, define))
            continue;
        ++attributes;
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, described)) << "no type beside: " << line;
        const CIviCAttributeEntry* entry = CIviCAttributeMap::Find(static_cast<ViAttr>(std::stoul(match[2].str())));
        ASSERT_NE(entry, nullptr) << line;
        ASSERT_TRUE(types.contains(match[3].str())) << line;
        EXPECT_EQ(types.at(match[3].str()), entry->type) << line;
        EXPECT_EQ(match[4].matched, entry->set == nullptr) << line;
    }
    EXPECT_GT(attributes, 0);
}

} // namespace

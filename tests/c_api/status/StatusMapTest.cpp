/*
 * Checks the translation of HRESULTs to driver statuses, and of statuses to message text, against
 * one hand-written list. A row's HRESULT, if it has one, goes through FindHResultStatus and
 * MapHResult, and its status through GetStatusMessage and ErrorMessageImpl. Separate tests cover
 * results outside the list, where the lookup fails and the mapping falls back to 0x80000000, and
 * the text function's answers for an unknown status and a null buffer.
 */
#include "c_api/status/DorvexStatus.h"
#include "c_api/status/ErrorMessage.h"
#include "c_api/status/StatusMaps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>

namespace {

// The two codes differ by no fixed rule, so both are spelled out: 0x80047060 goes with 0xBFFA0060,
// but 0x80041001 with 0xBFFA2001. The fields are unsigned because a literal such as 0xBFFA0000
// does not fit a signed 32-bit field without narrowing, which brace initialization rejects.
struct Row {
    uint32_t status;
    std::optional<uint32_t> hresult; // none: no HRESULT maps to the status
    // The raw message, with placeholders such as '%1' left unfilled. An empty text is a valid
    // expectation, as for 0x3FFA4002.
    const char* text;
};

// Written out independently of the code's tables, so that a slip in either table or in the driver's message
// table shows up here.
const Row kRows[] = {
    {0x00000000, 0x00000000, "Success."},
    {0xBFFA0000, 0x80047000, "Failure cannot recover."},
    {0xBFFA0001, 0x80047001, "Instrument error detected.  Use ErrorQuery() to determine the error(s)."},
    {0xBFFA0002, 0x80047002, "Cannot open file."},
    {0xBFFA0003, 0x80047003, "Error reading file."},
    {0xBFFA0004, 0x80047004, "Error writing file."},
    {0xBFFA000B, 0x8004700B, "The pathname is invalid."},
    {0xBFFA000C, std::nullopt, "Attribute ID not recognized."},
    {0xBFFA000D, std::nullopt, "Attribute is read-only."},
    {0xBFFA000E, std::nullopt, "Attribute is write-only."},
    {0xBFFA0010, 0x80047010, "Invalid value '%1' for method '%2', parameter '%3'."},
    {0xBFFA0011, 0x80047011, "Does not support this class-compliant feature: method '%1'"},
    {0xBFFA0012, 0x80047012, "Does not support this class-compliant feature: property '%1'."},
    {0xBFFA0013, 0x80047013,
     "Does not support this class-compliant feature:  Enumeration value '%1' passed as the value for parameter '%2' "
     "in method '%3'."},
    {0xBFFA0015, std::nullopt, "Wrong attribute accessor invoked for attribute type."},
    {0xBFFA001D, 0x8004701D, "A connection to the instrument has not been established."},
    {0xBFFA0020, 0x80047020, "Unknown channel name."},
    {0xBFFA0023, 0x80047023, "Too many files are open."},
    {0xBFFA0044, 0x80047044, "A channel name is required."},
    {0xBFFA0049, 0x80047049, "The option string is missing an option name."},
    {0xBFFA004A, 0x8004704A, "The option string is missing an option value."},
    {0xBFFA004B, 0x8004704B, "The '%1' name in the option string is unknown."},
    {0xBFFA004C, 0x8004704C, "The '%1' value in the option string is unknown."},
    {0xBFFA0056, 0x80047056, "Could not allocate necessary memory."},
    {0xBFFA0057, 0x80047057, "Operation in progress."},
    {0xBFFA0058, 0x80047058, "Null pointer passed for method '%1', parameter '%2'."},
    {0xBFFA0059, 0x80047059, "Unexpected response from instrument."},
    {0xBFFA005B, 0x8004705B, "File not found."},
    {0xBFFA005C, 0x8004705C, "Invalid file format."},
    {0xBFFA005D, 0x8004705D, "The instrument status is not available."},
    {0xBFFA005E, 0x8004705E, "Instrument ID query failed."},
    {0xBFFA005F, 0x8004705F, "Instrument reset failed."},
    {0xBFFA0060, 0x80047060, "Unknown resource."},
    {0xBFFA0061, 0x80047061, "The driver is already initialized."},
    {0xBFFA0062, 0x80047062, "The simulation state cannot be changed."},
    {0xBFFA0063, 0x80047063, "The number of levels in the selector is not valid for the '%1' repeated capability."},
    {0xBFFA0064, 0x80047064, "The range '%1' is not valid for the repeated capability '%2'."},
    {0xBFFA0065, 0x80047065, "Unknown name in selector."},
    {0xBFFA0066, 0x80047066, "The repeated capability selector is badly-formed."},
    {0xBFFA0067, 0x80047067, "Unknown physical repeated capability selector."},
    {0xBFFA1190, std::nullopt, "Invalid session handle."},
    {0xBFFA1191, std::nullopt, "The calling thread does not hold the session lock."},
    {0xBFFA2001, 0x80041001, "The trigger source is not set to software trigger."},
    {0xBFFA2003, 0x80042003, "Max time exceeded."},
    {0xBFFA4214, 0x80044214, "I/O error."},
    {0xBFFA4215, 0x80044215, "I/O timeout error."},
    {0xBFFA4216, 0x80044216, "Instrument model does not support this feature."},
    {0x3FFA0065, 0x00047065, "ID Query is not supported by this instrument."},
    {0x3FFA0066, 0x00047066, "Reset is not supported by this instrument."},
    {0x3FFA0067, 0x00047067, "Self test is not supported by this instrument."},
    {0x3FFA0068, 0x00047068, "Error query is not supported by this instrument."},
    {0x3FFA0069, 0x00047069, "Firmware revision query is not supported by this instrument."},
    {0x3FFA2001, 0x00042001, "Over Range"},
    {0x3FFA4001, 0x00044001, "No Secondary Reading Function Selected"},
    {0x3FFA4002, 0x00044002, ""},
    {0x3FFA4003, 0x00044003, ""},
};

// S and H reinterpret the unsigned bits as the signed types of the two interfaces, so 0xBFFA0000
// becomes a negative status with the same bit pattern.
ViStatus S(uint32_t bits)
{
    return static_cast<ViStatus>(bits);
}
HRESULT H(uint32_t bits)
{
    return static_cast<HRESULT>(bits);
}

TEST(StatusMaps, EveryRowMapsItsHResultAndHasItsText)
{
    for (const auto& row : kRows) {
        // Names the row in a failure message, since all rows share the same assertions.
        SCOPED_TRACE(testing::Message() << std::hex << "status 0x" << row.status);
        // Rows without an HRESULT, such as 0xBFFA1190, skip the mapping checks but still have
        // their text checked below.
        if (row.hresult) {
            // 12345 is no row's status, so a lookup that returned true without storing a result
            // would fail the next comparison.
            ViStatus found = 12345;
            EXPECT_TRUE(FindHResultStatus(H(*row.hresult), found));
            EXPECT_EQ(found, S(row.status));
            EXPECT_EQ(MapHResult(H(*row.hresult)), S(row.status));
        }
        EXPECT_EQ(GetStatusMessage(S(row.status)), row.text);

        ViChar message[kErrorMessageBufferSize];
        // The '#' fill removes any terminator that happens to be in the buffer, so the comparison
        // below depends on the NUL that the call writes.
        std::memset(message, '#', sizeof message);
        EXPECT_EQ(ErrorMessageImpl(VI_NULL, S(row.status), message), VI_SUCCESS);
        EXPECT_STREQ(message, row.text);
    }
}

// The values sit close to mapped ones on purpose: 0x80047005 falls in the gap after 0x80047004,
// 0x80047068 follows the last mapped 0x80047067, and 0x80042001 is the failure twin of the mapped
// warning 0x00042001. The last two are statuses passed in as if they were HRESULTs, so they must
// not match either.
TEST(StatusMaps, EveryOtherHResultIsUnmapped)
{
    // Success codes other than S_OK, common COM failures, gaps and neighbours of mapped codes.
    for (const uint32_t hr :
         {0x00000001u /* S_FALSE */, 0x80004001u /* E_NOTIMPL */, 0x80004005u, 0x80070057u, 0x80047005u, 0x80047068u,
          0x80041002u, 0x80042001u, 0x00041001u, 0x80044217u, 0x00044004u, 0x00047064u, 0xBFFA0000u, 0x3FFA2001u}) {
        SCOPED_TRACE(testing::Message() << std::hex << "hr 0x" << hr);
        ViStatus found = 12345;
        EXPECT_FALSE(FindHResultStatus(H(hr), found));
        // MapHResult has no way to report a miss other than this fallback. Callers that must tell
        // a miss apart use FindHResultStatus, whose return value says so.
        EXPECT_EQ(MapHResult(H(hr)), S(0x80000000));
    }
}

TEST(ErrorMessage, UnknownStatusGivesEmptyTextAndNullBufferGivesNeededSize)
{
    ViChar message[kErrorMessageBufferSize];
    std::memset(message, '#', sizeof message);
    // A status without a message is not an error: the call succeeds and writes an empty string.
    // The session argument 42 was never opened here and does not stop the call.
    EXPECT_EQ(ErrorMessageImpl(42, 0x12345, message), VI_SUCCESS);
    EXPECT_STREQ(message, "");
    EXPECT_EQ(ErrorMessageImpl(VI_NULL, S(0x80000000), message), VI_SUCCESS);
    EXPECT_STREQ(message, "");

    // The needed size counts the terminating NUL: 17 characters plus 1 gives 18, returned as a
    // positive status.
    EXPECT_EQ(ErrorMessageImpl(VI_NULL, S(0xBFFA0060), nullptr), ViStatus(sizeof "Unknown resource."));
}

} // namespace

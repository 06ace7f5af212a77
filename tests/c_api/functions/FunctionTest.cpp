// The exported functions: outputs, conversions and recorded texts around the members (against probes), direct I/O in
// pieces, and a session's life from C against the simulator.
#include "c_api/include/dorvex.h"
#include "fakes/driver/ErrorInfoProbe.h"
#include "fakes/dorvexclass/CApiFixture.h"
#include "c_api/functions/ProbeForC.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

class Functions : public CApiFixture<ProbeForC> {
protected:
    void SetUp() override
    {
        CApiFixture::SetUp();
        ProbeForC::script = {};
    }
};

TEST_F(Functions, ReadingsAreStoredForWarningsAndKeptOnErrors)
{
    ASSERT_EQ(OpenSimulated(), VI_SUCCESS);
    auto& script = ProbeForC::script;

    // Over range comes without error information: the NaN is delivered and the status text recorded.
    script.reading = std::bit_cast<double>(0xFFF8000000000000ull);
    script.result = static_cast<HRESULT>(0x00042001);
    ViReal64 reading = 0;
    EXPECT_EQ(dorvex_Read(vi, 100, &reading), IVIDMM_WARN_OVER_RANGE);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(reading), 0xFFF8000000000000ull);
    RecordedError error = GetRecordedError(vi);
    EXPECT_EQ(error.code, IVIDMM_WARN_OVER_RANGE);
    EXPECT_EQ(error.text, "Over Range");

    // An error leaves the caller's variable alone and records the member's description.
    script.reading = 1.5;
    script.result = E_FAIL;
    script.errorInfo = true;
    reading = 42;
    EXPECT_EQ(dorvex_Read(vi, 100, &reading), DORVEX_ERROR_UNMAPPED_HRESULT);
    EXPECT_EQ(reading, 42);
    EXPECT_EQ(GetRecordedError(vi).text, "probe failed");

    // Stale error information on the thread is not taken for the member's.
    script.result = E_NOTIMPL;
    script.errorInfo = false;
    SetThreadError("stale");
    EXPECT_EQ(dorvex_Read(vi, 100, &reading), DORVEX_ERROR_UNMAPPED_HRESULT);
    EXPECT_EQ(GetRecordedError(vi).text, "Unexpected result 0x80004001 from the driver.");

    // A null output ends the call before the member.
    const int calls = script.calls;
    EXPECT_EQ(dorvex_Read(vi, 100, nullptr), IVI_ERROR_NULL_POINTER);
    EXPECT_EQ(GetRecordedError(vi).text, "Parameter Reading is VI_NULL.");
    EXPECT_EQ(dorvex_IsOverRange(vi, 1.0, nullptr), IVI_ERROR_NULL_POINTER);
    EXPECT_EQ(GetRecordedError(vi).text, "Parameter IsOverRange is VI_NULL.");
    EXPECT_EQ(script.calls, calls);
}

TEST_F(Functions, BooleansCrossAsTrueOrFalseOnly)
{
    ASSERT_EQ(OpenSimulated(), VI_SUCCESS);
    EXPECT_EQ(dorvex_Null(vi, 2), VI_SUCCESS) << GetRecordedError(vi).text;
    EXPECT_EQ(ProbeForC::script.enable, VARIANT_TRUE);
    ProbeForC::script.overRange = 5;
    ViBoolean overRange = 0;
    EXPECT_EQ(dorvex_IsOverRange(vi, 1.0, &overRange), VI_SUCCESS);
    EXPECT_EQ(overRange, VI_TRUE);
}

TEST_F(Functions, SelfTestAndErrorQueryPassTheirNumberInAndOut)
{
    ASSERT_EQ(OpenSimulated(), VI_SUCCESS);
    auto& script = ProbeForC::script;
    script.number = 0x12345;
    script.text = "hello";
    script.result = static_cast<HRESULT>(0x00047067);
    ViInt16 result = -2;
    ViChar message[256] = "x";
    EXPECT_EQ(dorvex_self_test(vi, &result, message), IVI_WARN_NSUP_SELF_TEST);
    EXPECT_EQ(script.numberIn, -2) << "widened with its sign";
    EXPECT_TRUE(script.textInWasNull) << "the message starts empty";
    EXPECT_EQ(result, 0x2345) << "the low 16 bits";
    EXPECT_STREQ(message, "hello");

    script.result = S_OK;
    EXPECT_EQ(dorvex_self_test(vi, &result, nullptr), 6) << "the message's needed size";
    const int calls = script.calls;
    EXPECT_EQ(dorvex_self_test(vi, nullptr, message), IVI_ERROR_NULL_POINTER);
    EXPECT_EQ(GetRecordedError(vi).text, "Parameter TestResult is VI_NULL.");
    EXPECT_EQ(dorvex_error_query(vi, nullptr, message), IVI_ERROR_NULL_POINTER);
    EXPECT_EQ(GetRecordedError(vi).text, "Parameter ErrorCode is VI_NULL.");
    EXPECT_EQ(script.calls, calls);

    ViInt32 code = 5;
    std::strcpy(message, "untouched");
    EXPECT_EQ(dorvex_error_query(vi, &code, message), VI_SUCCESS);
    EXPECT_EQ(code, 0x12345);
    script.result = IVI_ERROR_INVALID_VALUE;
    script.errorInfo = true;
    code = 5;
    std::strcpy(message, "untouched");
    EXPECT_EQ(dorvex_error_query(vi, &code, message), DORVEX_ERROR_UNMAPPED_HRESULT);
    EXPECT_EQ(code, 5);
    EXPECT_STREQ(message, "untouched");
}

// viWrite sends the caller's bytes; viRead reads no more than the buffer holds, so a reply comes in pieces.
TEST_F(Functions, DirectIoReadsAReplyInPiecesWithNothingLost)
{
    ASSERT_EQ(Open(), VI_SUCCESS) << GetRecordedError(VI_NULL).text;
    ViByte query[] = {'*', 'I', 'D', 'N', '?', '\n'};
    ViInt64 count = -1;
    ASSERT_EQ(dorvex_viWrite(vi, sizeof query, query, &count), VI_SUCCESS) << GetRecordedError(vi).text;
    EXPECT_EQ(count, 6);

    std::string pieces;
    for (int i = 0; i < 100 && (pieces.empty() || pieces.back() != '\n'); ++i) {
        ViByte buffer[8];
        std::memset(buffer, 0xEE, sizeof buffer);
        ASSERT_EQ(dorvex_viRead(vi, 4, buffer, &count), VI_SUCCESS) << GetRecordedError(vi).text;
        ASSERT_GE(count, 1);
        ASSERT_LE(count, 4);
        EXPECT_EQ(buffer[4], 0xEE) << "nothing past the caller's size";
        pieces.append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(count));
    }
    ASSERT_EQ(dorvex_viWrite(vi, sizeof query, query, &count), VI_SUCCESS);
    ViByte whole[256];
    ASSERT_EQ(dorvex_viRead(vi, sizeof whole, whole, &count), VI_SUCCESS);
    EXPECT_EQ(pieces, std::string(reinterpret_cast<char*>(whole), static_cast<std::size_t>(count)));
    EXPECT_GT(pieces.size(), 8u);
}

TEST_F(Functions, DirectIoArgumentChecks)
{
    ASSERT_EQ(Open(), VI_SUCCESS);
    ViByte buffer[4] = {1, 2, 3, 4};
    ViInt64 count = 77;
    EXPECT_EQ(dorvex_viRead(vi, 4, buffer, nullptr), IVI_ERROR_NULL_POINTER);
    EXPECT_EQ(GetRecordedError(vi).text, "Parameter ReturnCount is VI_NULL.");
    EXPECT_EQ(dorvex_viRead(vi, -1, buffer, &count), IVI_ERROR_INVALID_VALUE);
    EXPECT_EQ(GetRecordedError(vi).text, "Invalid value '-1' for method 'viRead', parameter 'BufferSize'.");
    EXPECT_EQ(dorvex_viRead(vi, 4, nullptr, &count), IVI_ERROR_NULL_POINTER);
    EXPECT_EQ(GetRecordedError(vi).text, "Parameter Buffer is VI_NULL.");
    EXPECT_EQ(count, 77);
    EXPECT_EQ(dorvex_viRead(vi, 0, nullptr, &count), VI_SUCCESS);
    EXPECT_EQ(count, 0);

    EXPECT_EQ(dorvex_viWrite(vi, 4, buffer, nullptr), IVI_ERROR_NULL_POINTER);
    EXPECT_EQ(dorvex_viWrite(vi, 0, buffer, &count), VI_SUCCESS);
    EXPECT_EQ(count, 0);
    count = 77;
    EXPECT_LT(dorvex_viWrite(vi, 4, nullptr, &count), 0) << "a null array is refused";
    EXPECT_LT(dorvex_viWrite(vi, -4, buffer, &count), 0);
    EXPECT_EQ(count, 77);
}

// The real driver object from C against the simulator.
using EndToEnd = CApiFixture<>;

TEST_F(EndToEnd, LifeCycleFromC)
{
    ASSERT_EQ(Open("QueryInstrStatus=true", VI_TRUE, VI_TRUE), VI_SUCCESS) << GetRecordedError(VI_NULL).text;
    for (auto* function : {&dorvex_reset, &dorvex_ResetWithDefaults, &dorvex_Disable, &dorvex_InvalidateAllAttributes})
        EXPECT_EQ(function(vi), VI_SUCCESS) << GetRecordedError(vi).text;
    // Interchange checking is not supported.
    EXPECT_EQ(dorvex_ClearInterchangeWarnings(vi), IVI_ERROR_FUNCTION_NOT_SUPPORTED);
    EXPECT_EQ(GetRecordedError(vi).text,
              "Dorvex: Does not support this class-compliant feature: method 'ClearInterchangeWarnings'.");

    ViChar driverRevision[256] = "";
    ViChar firmware[256] = "";
    EXPECT_EQ(dorvex_revision_query(vi, driverRevision, firmware), VI_SUCCESS);
    EXPECT_GT(std::strlen(driverRevision), 0u);
    ViChar expected[256] = "";
    EXPECT_EQ(dorvex_GetAttributeViString(vi, "", IVI_ATTR_INSTRUMENT_FIRMWARE_REVISION, sizeof expected, expected),
              VI_SUCCESS);
    EXPECT_STREQ(firmware, expected);
    EXPECT_GT(std::strlen(firmware), 0u);

    // A coercion record made by an attribute write comes back through the string function.
    ViChar record[256] = "x";
    EXPECT_EQ(dorvex_GetNextCoercionRecord(vi, sizeof record, record), VI_SUCCESS);
    EXPECT_STREQ(record, "");
    EXPECT_EQ(dorvex_SetAttributeViBoolean(vi, "", IVI_ATTR_RECORD_COERCIONS, VI_TRUE), VI_SUCCESS);
    EXPECT_EQ(dorvex_SetAttributeViReal64(vi, "", DORVEX_ATTR_RANGE_DC_VOLTS, 5.0), VI_SUCCESS);
    EXPECT_EQ(dorvex_GetNextCoercionRecord(vi, sizeof record, record), VI_SUCCESS);
    EXPECT_STREQ(record, "Attribute IDorvex.RangeDCVolts coerced from 5 to 10.");

    // Attributes of the other types against the instrument.
    ViReal64 range = 0;
    EXPECT_EQ(dorvex_GetAttributeViReal64(vi, "", DORVEX_ATTR_RANGE_DC_VOLTS, &range), VI_SUCCESS);
    EXPECT_EQ(range, 10.0);
    ViInt32 function = 0;
    EXPECT_EQ(dorvex_SetAttributeViInt32(vi, "", DORVEX_ATTR_PRIMARY_FUNCTION, IVIDMM_VAL_AC_VOLTS), VI_SUCCESS);
    EXPECT_EQ(dorvex_GetAttributeViInt32(vi, "", DORVEX_ATTR_PRIMARY_FUNCTION, &function), VI_SUCCESS);
    EXPECT_EQ(function, IVIDMM_VAL_AC_VOLTS);
    ViBoolean polling = VI_FALSE;
    EXPECT_EQ(dorvex_GetAttributeViBoolean(vi, "", IVI_ATTR_QUERY_INSTRUMENT_STATUS, &polling), VI_SUCCESS);
    EXPECT_EQ(polling, VI_TRUE);

    ViChar text[256];
    EXPECT_EQ(dorvex_error_message(VI_NULL, IVIDMM_WARN_OVER_RANGE, text), VI_SUCCESS);
    EXPECT_STREQ(text, "Over Range");
    EXPECT_EQ(dorvex_close(vi), VI_SUCCESS);
    vi = VI_NULL;
    EXPECT_EQ(DorvexObjects::Live(), 0);
}

} // namespace

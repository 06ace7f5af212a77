// The exported functions: outputs, conversions and recorded texts around the members (against probes), direct I/O in
// pieces, and a session's life from C against the simulator.
#include "c_api/include/dorvex.h"
#include "fakes/driver/ErrorInfoProbe.h"
#include "fakes/dorvexclass/CApiFixture.h"
#include "c_api/functions/ProbeForC.h"
#include "sim/SimTypes.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdlib.h>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// Runs the exported functions on a ProbeForC instead of the real driver object, so a test chooses
// what the member answers and sees what reached it. The script is static and shared by every
// object, so it outlives a test and has to be reset before the next one.
class Functions : public CApiFixture<ProbeForC> {
protected:
    void SetUp() override
    {
        CApiFixture::SetUp();
        // An empty script restores the member defaults (S_OK, no error information, no calls
        // counted), so nothing one test sets can change the answers in another.
        ProbeForC::script = {};
    }
};

TEST_F(Functions, ReadingsAreStoredForWarningsAndKeptOnErrors)
{
    ASSERT_EQ(OpenSimulated(), VI_SUCCESS);
    // The reference goes to the static script, so a change made here takes effect at the next call
    // although the session is already open.
    auto& script = ProbeForC::script;

    // Over range comes without error information: the NaN is delivered and the status text recorded.
    script.reading = std::bit_cast<double>(0xFFF8000000000000ull);
    // The top bit is clear, which makes this a success code by the HRESULT rules. That is why the
    // reading is expected in the caller's variable although the status is not VI_SUCCESS.
    script.result = static_cast<HRESULT>(0x00042001);
    ViReal64 reading = 0;
    EXPECT_EQ(dorvex_Read(vi, 100, &reading), IVIDMM_WARN_OVER_RANGE);
    // A NaN never compares equal, not even to itself, so the bits are compared. This also shows
    // that the sign and payload come through unchanged.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(reading), 0xFFF8000000000000ull);
    RecordedError error = GetRecordedError(vi);
    EXPECT_EQ(error.code, IVIDMM_WARN_OVER_RANGE);
    EXPECT_EQ(error.text, "Over Range");

    // An error leaves the caller's variable alone and records the member's description.
    script.reading = 1.5;
    // The probe still writes 1.5 to its own output before it fails, so the 42 can survive only if
    // the C side holds the member's output back until it has seen the result.
    script.result = E_FAIL;
    script.errorInfo = true;
    reading = 42;
    // E_FAIL has no status of its own on the C side. The caller gets the general code and finds
    // the detail in the recorded text.
    EXPECT_EQ(dorvex_Read(vi, 100, &reading), DORVEX_ERROR_UNMAPPED_HRESULT);
    EXPECT_EQ(reading, 42);
    EXPECT_EQ(GetRecordedError(vi).text, "probe failed");

    // Stale error information on the thread is not taken for the member's.
    script.result = E_NOTIMPL;
    script.errorInfo = false;
    // Set after the script is ready and right before the call, so "stale" is still on the thread
    // when the function looks for a description. With errorInfo off the probe does not replace it,
    // and picking it up would show in the recorded text.
    SetThreadError("stale");
    EXPECT_EQ(dorvex_Read(vi, 100, &reading), DORVEX_ERROR_UNMAPPED_HRESULT);
    EXPECT_EQ(GetRecordedError(vi).text, "Unexpected result E_NOTIMPL (0x80004001) from the driver.");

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
    // 2 is neither VI_TRUE nor VI_FALSE. VARIANT_TRUE is -1 while VI_TRUE is 1, so copying the
    // number would be wrong for the member even with a proper VI_TRUE; the value has to be tested
    // and translated.
    EXPECT_EQ(dorvex_Null(vi, 2), VI_SUCCESS) << GetRecordedError(vi).text;
    EXPECT_EQ(ProbeForC::script.enable, VARIANT_TRUE);
    // The same rule on the way out: any nonzero value from the member, here 5, has to arrive as
    // exactly VI_TRUE.
    ProbeForC::script.overRange = 5;
    ViBoolean overRange = 0;
    EXPECT_EQ(dorvex_IsOverRange(vi, 1.0, &overRange), VI_SUCCESS);
    EXPECT_EQ(overRange, VI_TRUE);
}

TEST_F(Functions, SelfTestAndErrorQueryPassTheirNumberInAndOut)
{
    ASSERT_EQ(OpenSimulated(), VI_SUCCESS);
    auto& script = ProbeForC::script;
    // Needs more than 16 bits on purpose: the 16-bit test result keeps 0x2345, while the 32-bit
    // error code further down has to deliver all of 0x12345.
    script.number = 0x12345;
    script.text = "hello";
    // Another code with the top bit clear, so the number and the text are delivered together with
    // the warning.
    script.result = static_cast<HRESULT>(0x00047067);
    // The member takes a LONG by pointer, so the caller's 16-bit value is widened on the way in.
    // With its sign it stays -2; without it the probe would see 65534.
    ViInt16 result = -2;
    // The buffer starts with text so that the null check below means something: what the caller
    // left in it must not be handed to the member.
    ViChar message[256] = "x";
    EXPECT_EQ(dorvex_self_test(vi, &result, message), IVI_WARN_NSUP_SELF_TEST);
    EXPECT_EQ(script.numberIn, -2) << "widened with its sign";
    EXPECT_TRUE(script.textInWasNull) << "the message starts empty";
    EXPECT_EQ(result, 0x2345) << "the low 16 bits";
    EXPECT_STREQ(message, "hello");

    script.result = S_OK;
    // Without a buffer the function still runs and returns the size the text needs as a positive
    // status: five characters of "hello" and the terminator make 6.
    EXPECT_EQ(dorvex_self_test(vi, &result, nullptr), 6) << "the message's needed size";
    const int calls = script.calls;
    EXPECT_EQ(dorvex_self_test(vi, nullptr, message), IVI_ERROR_NULL_POINTER);
    EXPECT_EQ(GetRecordedError(vi).text, "Parameter TestResult is VI_NULL.");
    EXPECT_EQ(dorvex_error_query(vi, nullptr, message), IVI_ERROR_NULL_POINTER);
    EXPECT_EQ(GetRecordedError(vi).text, "Parameter ErrorCode is VI_NULL.");
    EXPECT_EQ(script.calls, calls);

    ViInt32 code = 5;
    std::strcpy(message, "untouched");
    // The result is still S_OK from above, so both outputs are due, and the number arrives uncut
    // because ViInt32 is as wide as LONG.
    EXPECT_EQ(dorvex_error_query(vi, &code, message), VI_SUCCESS);
    EXPECT_EQ(code, 0x12345);
    // A C status number used as the member's HRESULT is not passed through as that status. It is
    // reported as unmapped like other unknown failures.
    script.result = IVI_ERROR_INVALID_VALUE;
    script.errorInfo = true;
    code = 5;
    // The successful call above has overwritten both variables, so they are set again before
    // checking that a failure leaves them alone.
    std::strcpy(message, "untouched");
    EXPECT_EQ(dorvex_error_query(vi, &code, message), DORVEX_ERROR_UNMAPPED_HRESULT);
    EXPECT_EQ(code, 5);
    EXPECT_STREQ(message, "untouched");
}

// The real driver object from C against the simulator.
using EndToEnd = CApiFixture<>;

TEST_F(EndToEnd, LifeCycleFromC)
{
    // A failed open leaves no session to ask, so the failure text is read with VI_NULL. The option
    // given here is the one read back as an attribute further down.
    ASSERT_EQ(Open("QueryInstrStatus=true", VI_TRUE, VI_TRUE), VI_SUCCESS) << GetRecordedError(VI_NULL).text;
    // The four functions have the same signature, which lets one loop take them by pointer.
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
    // The firmware text has two ways out, the revision query and this attribute. They are compared
    // with each other, so the test does not depend on a particular revision.
    EXPECT_EQ(dorvex_GetAttributeViString(vi, "", IVI_ATTR_INSTRUMENT_FIRMWARE_REVISION, sizeof expected, expected),
              VI_SUCCESS);
    EXPECT_STREQ(firmware, expected);
    EXPECT_GT(std::strlen(firmware), 0u);

    // A coercion record made by an attribute write comes back through the string function.
    ViChar record[256] = "x";
    // An empty list is a success, not an error: the old "x" is replaced by an empty string.
    EXPECT_EQ(dorvex_GetNextCoercionRecord(vi, sizeof record, record), VI_SUCCESS);
    EXPECT_STREQ(record, "");
    EXPECT_EQ(dorvex_SetAttributeViBoolean(vi, "", IVI_ATTR_RECORD_COERCIONS, VI_TRUE), VI_SUCCESS);
    // 5 is not a range of the meter. The driver takes the next larger one, 10, and that change is
    // what the record describes.
    EXPECT_EQ(dorvex_SetAttributeViReal64(vi, "", DORVEX_ATTR_RANGE_DC_VOLTS, 5.0), VI_SUCCESS);
    EXPECT_EQ(dorvex_GetNextCoercionRecord(vi, sizeof record, record), VI_SUCCESS);
    EXPECT_STREQ(record, "Attribute IDorvex.RangeDCVolts coerced from 5 to 10.");

    // Attributes of the other types against the instrument.
    ViReal64 range = 0;
    EXPECT_EQ(dorvex_GetAttributeViReal64(vi, "", DORVEX_ATTR_RANGE_DC_VOLTS, &range), VI_SUCCESS);
    // The attribute reads back as the coerced 10, not as the 5 that was written.
    EXPECT_EQ(range, 10.0);
    ViInt32 function = 0;
    EXPECT_EQ(dorvex_SetAttributeViInt32(vi, "", DORVEX_ATTR_PRIMARY_FUNCTION, IVIDMM_VAL_AC_VOLTS), VI_SUCCESS);
    EXPECT_EQ(dorvex_GetAttributeViInt32(vi, "", DORVEX_ATTR_PRIMARY_FUNCTION, &function), VI_SUCCESS);
    EXPECT_EQ(function, IVIDMM_VAL_AC_VOLTS);
    // Starts as the opposite of what is expected, so the VI_TRUE can come only from the driver,
    // which got it from the option text at the open.
    ViBoolean polling = VI_FALSE;
    EXPECT_EQ(dorvex_GetAttributeViBoolean(vi, "", IVI_ATTR_QUERY_INSTRUMENT_STATUS, &polling), VI_SUCCESS);
    EXPECT_EQ(polling, VI_TRUE);

    // The instrument has no self-test: a warning with the member's description; the result stays as passed.
    ViInt16 testResult = 0;
    ViChar testMessage[256] = "x";
    // The description goes to the recorded error, not to the caller's message: the message comes
    // back empty even though it held "x".
    EXPECT_EQ(dorvex_self_test(vi, &testResult, testMessage), IVI_WARN_NSUP_SELF_TEST);
    EXPECT_EQ(testResult, 0);
    EXPECT_STREQ(testMessage, "");
    EXPECT_EQ(GetRecordedError(vi).text, "Dorvex: Self test is not supported by this instrument.");
    ViInt32 errorCode = -1;
    ViChar errorMessage[256] = "";
    EXPECT_EQ(dorvex_error_query(vi, &errorCode, errorMessage), VI_SUCCESS);
    EXPECT_EQ(errorCode, 0);
    EXPECT_STREQ(errorMessage, "No error.");

    ViChar text[256];
    // Translating a status needs no session, so VI_NULL is enough here.
    EXPECT_EQ(dorvex_error_message(VI_NULL, IVIDMM_WARN_OVER_RANGE, text), VI_SUCCESS);
    EXPECT_STREQ(text, "Over Range");
    EXPECT_EQ(dorvex_close(vi), VI_SUCCESS);
    // The handle is no longer valid after the close, so it must not stay in the fixture.
    vi = VI_NULL;
    // The close has to release the last reference to the driver object; one held too long would
    // leave the count above 0.
    EXPECT_EQ(DorvexObjects::Live(), 0);
}

// A coercion record that did not fit (a size query included) stays first in line until it is delivered whole.
TEST_F(EndToEnd, ACoercionRecordThatDidNotFitIsHandedOutNextTime)
{
    ASSERT_EQ(OpenSimulated(), VI_SUCCESS) << GetRecordedError(VI_NULL).text;
    ASSERT_EQ(dorvex_SetAttributeViBoolean(vi, "", IVI_ATTR_RECORD_COERCIONS, VI_TRUE), VI_SUCCESS);
    // Two writes leave two records in this order, 5 to 10 and then 50 to 100. The checks below
    // rely on the oldest being handed out first.
    ASSERT_EQ(dorvex_SetAttributeViReal64(vi, "", DORVEX_ATTR_RANGE_DC_VOLTS, 5.0), VI_SUCCESS);
    ASSERT_EQ(dorvex_SetAttributeViReal64(vi, "", DORVEX_ATTR_RANGE_DC_VOLTS, 50.0), VI_SUCCESS);
    const std::string first = "Attribute IDorvex.RangeDCVolts coerced from 5 to 10.";
    const std::string second = "Attribute IDorvex.RangeDCVolts coerced from 50 to 100.";

    // Ask for the size, allocate, call again.
    const ViStatus needed = dorvex_GetNextCoercionRecord(vi, 0, nullptr);
    // An ASSERT, because the number sizes the vector in the next line and a negative status would
    // turn into a huge allocation.
    ASSERT_EQ(needed, static_cast<ViStatus>(first.size() + 1));
    std::vector<ViChar> exact(static_cast<std::size_t>(needed), 'x');
    // Exactly the returned size must be enough, with no spare byte, and this complete delivery
    // takes the record out of the line.
    EXPECT_EQ(dorvex_GetNextCoercionRecord(vi, needed, exact.data()), VI_SUCCESS);
    EXPECT_EQ(std::string(exact.data()), first);

    // A buffer too small gets the start; the next call still gets the record whole, and only then the list moves on.
    ViChar small[8] = "";
    // Eight bytes hold seven characters, "Attribu", and the terminator. The return value is still
    // the full need, 55 for the 54 characters of the second record.
    EXPECT_EQ(dorvex_GetNextCoercionRecord(vi, sizeof small, small), static_cast<ViStatus>(second.size() + 1));
    EXPECT_EQ(std::string(small), second.substr(0, sizeof small - 1));
    // Size 0 is a size query with a real pointer too. Getting 55 again shows that the shortened
    // delivery before it did not use up the record.
    EXPECT_EQ(dorvex_GetNextCoercionRecord(vi, 0, small), static_cast<ViStatus>(second.size() + 1));
    ViChar record[256] = "x";
    EXPECT_EQ(dorvex_GetNextCoercionRecord(vi, sizeof record, record), VI_SUCCESS);
    EXPECT_EQ(std::string(record), second);
    // The second record was delivered whole by the call above, so the line is now empty and the
    // buffer is cleared.
    EXPECT_EQ(dorvex_GetNextCoercionRecord(vi, sizeof record, record), VI_SUCCESS);
    EXPECT_STREQ(record, "");
    // An empty string still needs its terminator, hence 1 and not 0.
    EXPECT_EQ(dorvex_GetNextCoercionRecord(vi, 0, nullptr), 1) << "an empty list keeps nothing";

    // A record kept when the session closes goes with it.
    ASSERT_EQ(dorvex_SetAttributeViReal64(vi, "", DORVEX_ATTR_RANGE_DC_VOLTS, 5.0), VI_SUCCESS);
    // This size query leaves the record undelivered, so one is pending at the moment the session
    // closes.
    EXPECT_EQ(dorvex_GetNextCoercionRecord(vi, 0, nullptr), static_cast<ViStatus>(first.size() + 1));
    EXPECT_EQ(dorvex_close(vi), VI_SUCCESS);
    // Kept for the last check, because opening the next session overwrites vi.
    const ViSession closed = vi;
    vi = VI_NULL;
    ASSERT_EQ(OpenSimulated(), VI_SUCCESS);
    ASSERT_EQ(dorvex_SetAttributeViBoolean(vi, "", IVI_ATTR_RECORD_COERCIONS, VI_TRUE), VI_SUCCESS);
    // The new session must start with an empty line. The pending record showing up here would mean
    // that it was stored outside the session it belongs to.
    EXPECT_EQ(dorvex_GetNextCoercionRecord(vi, sizeof record, record), VI_SUCCESS);
    EXPECT_STREQ(record, "");
    // The old handle stays invalid even though another session is open by now.
    EXPECT_EQ(dorvex_GetNextCoercionRecord(closed, sizeof record, record), IVI_ERROR_INVALID_SESSION_HANDLE);

    // The interchange warnings take the same way; the driver keeps none, so the call fails as the member does.
    EXPECT_EQ(dorvex_GetNextInterchangeWarning(vi, 0, nullptr), IVI_ERROR_FUNCTION_NOT_SUPPORTED);
}

// viWrite sends the caller's bytes; viRead reads no more than the buffer holds, so a reply comes in pieces.
TEST_F(EndToEnd, DirectIoReadsAReplyInPiecesWithNothingLost)
{
    ASSERT_EQ(Open(), VI_SUCCESS) << GetRecordedError(VI_NULL).text;
    // A byte array and not a string literal, so that sizeof gives the six bytes to send without a
    // terminating zero. The caller supplies the line end.
    ViByte query[] = {'*', 'I', 'D', 'N', '?', '\n'};
    ViInt64 count = -1;
    ASSERT_EQ(dorvex_viWrite(vi, sizeof query, query, &count), VI_SUCCESS) << GetRecordedError(vi).text;
    EXPECT_EQ(count, 6);

    std::string pieces;
    // Runs until the reply's line end has arrived. The emptiness test comes first because back()
    // must not be called on an empty string, and the limit of 100 turns a missing line end into a
    // failed comparison instead of an endless loop.
    for (int i = 0; i < 100 && (pieces.empty() || pieces.back() != '\n'); ++i) {
        ViByte buffer[8];
        // The buffer is twice the size passed to viRead and filled with a marker, so a write past
        // the four allowed bytes shows at index 4.
        std::memset(buffer, 0xEE, sizeof buffer);
        ASSERT_EQ(dorvex_viRead(vi, 4, buffer, &count), VI_SUCCESS) << GetRecordedError(vi).text;
        // A successful read has to make progress; a count of 0 would bring the loop no closer to
        // the line end.
        ASSERT_GE(count, 1);
        ASSERT_LE(count, 4);
        EXPECT_EQ(buffer[4], 0xEE) << "nothing past the caller's size";
        // The bytes carry no terminator, so the count alone says how many of them are valid.
        pieces.append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(count));
    }
    // The same query is read again in one call as the reference. Equal texts show that no byte was
    // lost or repeated at the joins, and that the first reply left nothing behind to come before
    // this one.
    ASSERT_EQ(dorvex_viWrite(vi, sizeof query, query, &count), VI_SUCCESS);
    ViByte whole[256];
    ASSERT_EQ(dorvex_viRead(vi, sizeof whole, whole, &count), VI_SUCCESS);
    EXPECT_EQ(pieces, std::string(reinterpret_cast<char*>(whole), static_cast<std::size_t>(count)));
    // More than eight bytes cannot arrive in fewer than three reads of four, so the reply really
    // was split.
    EXPECT_GT(pieces.size(), 8u);
}

TEST_F(EndToEnd, DirectIoArgumentChecks)
{
    ASSERT_EQ(Open(), VI_SUCCESS);
    ViByte buffer[4] = {1, 2, 3, 4};
    // A number that no call here would return, so that a refused call which touches the count is
    // noticed.
    ViInt64 count = 77;
    EXPECT_EQ(dorvex_viRead(vi, 4, buffer, nullptr), IVI_ERROR_NULL_POINTER);
    EXPECT_EQ(GetRecordedError(vi).text, "Parameter ReturnCount is VI_NULL.");
    EXPECT_EQ(dorvex_viRead(vi, -1, buffer, &count), IVI_ERROR_INVALID_VALUE);
    EXPECT_EQ(GetRecordedError(vi).text, "Invalid value '-1' for method 'viRead', parameter 'BufferSize'.");
    EXPECT_EQ(dorvex_viRead(vi, 4, nullptr, &count), IVI_ERROR_NULL_POINTER);
    EXPECT_EQ(GetRecordedError(vi).text, "Parameter Buffer is VI_NULL.");
    EXPECT_EQ(count, 77);
    // A buffer is required only when there are bytes to store: size 4 with a null buffer is
    // refused above, while size 0 with the same null succeeds and reports 0 bytes.
    EXPECT_EQ(dorvex_viRead(vi, 0, nullptr, &count), VI_SUCCESS);
    EXPECT_EQ(count, 0);

    EXPECT_EQ(dorvex_viWrite(vi, 4, buffer, nullptr), IVI_ERROR_NULL_POINTER);
    EXPECT_EQ(dorvex_viWrite(vi, 0, buffer, &count), VI_SUCCESS);
    EXPECT_EQ(count, 0);
    // viWrite checks its own arguments as viRead does; nothing reaches the meter.
    ViByte command[] = {'*', 'C', 'L', 'S', '\n'};
    // Drops whatever the simulator has received so far, so the comparison at the end covers only
    // the writes from here on.
    sim.ClearReceivedLines();
    // The last row has both arguments wrong and settles the order of the checks: the negative
    // count is reported, not the null buffer.
    const struct {
        ViInt64 count;
        ViByte* buffer;
        ViStatus status;
        const char* text;
    } refused[] = {
        {5, nullptr, IVI_ERROR_NULL_POINTER, "Parameter Buffer is VI_NULL."},
        {-5, command, IVI_ERROR_INVALID_VALUE, "Invalid value '-5' for method 'viWrite', parameter 'Count'."},
        {-5, nullptr, IVI_ERROR_INVALID_VALUE, "Invalid value '-5' for method 'viWrite', parameter 'Count'."},
    };
    for (const auto& row : refused) {
        // Set again for each row, so every refusal is shown to leave the caller's count alone.
        count = 77;
        EXPECT_EQ(dorvex_viWrite(vi, row.count, row.buffer, &count), row.status) << row.count;
        EXPECT_EQ(GetRecordedError(vi).text, row.text);
        EXPECT_EQ(count, 77);
    }
    EXPECT_EQ(dorvex_viWrite(vi, 0, nullptr, &count), VI_SUCCESS) << "no bytes need no buffer";
    EXPECT_EQ(count, 0);
    // One valid write after the refused ones. It must be the only line the simulator has, which
    // proves that the refused calls sent nothing.
    ASSERT_EQ(dorvex_viWrite(vi, sizeof command, command, &count), VI_SUCCESS);
    // The simulator may take the line in after viWrite has returned, so the test waits before it
    // compares.
    ASSERT_TRUE(sim.WaitForLines(1, std::chrono::seconds(5)));
    EXPECT_EQ(sim.ReceivedLines(), std::vector<std::string>{"*CLS"});
}

// The pattern functions against the simulator: each sends its member's commands and maps its result; Booleans
// cross as true or false (Null with 2 switches the null offset on).
TEST_F(EndToEnd, PatternFunctionsReachTheInstrument)
{
    ASSERT_EQ(Open(), VI_SUCCESS) << GetRecordedError(VI_NULL).text;
    ASSERT_EQ(dorvex_SetAttributeViInt32(vi, "", DORVEX_ATTR_PRIMARY_FUNCTION, IVIDMM_VAL_DC_VOLTS), VI_SUCCESS);
    // The three results start negative, so the checks for values above 0 after the loop fail if a
    // measuring function stores nothing.
    ViReal64 secondary = -1;
    ViReal64 watts = -1;
    ViReal64 voltAmperes = -1;
    // The rows share one session and their order matters. ConfigureSecondary and Configure2 come
    // before ReadSecondary, and Configure puts the primary function back to DC volts after
    // ConfigurePrimary chose AC, which is why ConfigureDB later answers with its warning and sends
    // nothing. The calls are stored as lambdas so that each runs only when the loop reaches it.
    const struct {
        const char* what;
        std::function<ViStatus()> call;
        ViStatus status;
        std::vector<std::string> sent;
    } rows[] = {
        {"Continuity", [&] { return dorvex_Continuity(vi); }, VI_SUCCESS, {"NULLOFF", "CONT"}},
        {"Diode", [&] { return dorvex_Diode(vi); }, VI_SUCCESS, {"NULLOFF", "DIODE"}},
        {"ConfigurePrimary",
         [&] { return dorvex_ConfigurePrimary(vi, IVIDMM_VAL_AC_VOLTS, 8); },
         VI_SUCCESS,
         {"VAC 10V"}},
        {"Null", [&] { return dorvex_Null(vi, 2); }, VI_SUCCESS, {"NULL"}},
        {"ReadingRate",
         [&] { return dorvex_ReadingRate(vi, DORVEX_VAL_READING_RATE_SLOW); },
         VI_SUCCESS,
         {"SPEED SLOW"}},
        {"Configure",
         [&] { return dorvex_Configure(vi, IVIDMM_VAL_DC_VOLTS, 5.0); },
         VI_SUCCESS,
         {"VDC 10V", "NULLOFF"}},
        {"ConfigureSecondary", [&] { return dorvex_ConfigureSecondary(vi, 2, 0); }, VI_SUCCESS, {"VAC2 ;"}},
        {"Configure2", [&] { return dorvex_Configure2(vi, 2, 10.0); }, VI_SUCCESS, {"VAC2 ;"}},
        {"ReadSecondary", [&] { return dorvex_ReadSecondary(vi, &secondary); }, VI_SUCCESS, {"READ2?"}},
        {"ConfigureWatts", [&] { return dorvex_ConfigureWatts(vi, 600); }, VI_SUCCESS, {"WATTS 600"}},
        {"MeasureWatts", [&] { return dorvex_MeasureWatts(vi, &watts); }, VI_SUCCESS, {"WATTS?"}},
        {"CancelWatts", [&] { return dorvex_CancelWatts(vi); }, VI_SUCCESS, {"CANCEL"}},
        {"ConfigureVA", [&] { return dorvex_ConfigureVA(vi); }, VI_SUCCESS, {"VA"}},
        {"MeasureVA", [&] { return dorvex_MeasureVA(vi, &voltAmperes); }, VI_SUCCESS, {"VA?"}},
        {"CancelVA", [&] { return dorvex_CancelVA(vi); }, VI_SUCCESS, {"CANCEL"}},
        // dB needs AC volts as the primary function: a bare warning, recorded with its (empty) status text.
        {"ConfigureDB",
         [&] { return dorvex_ConfigureDB(vi, 600); },
         DORVEX_WARN_DB_MODE_REQUIRES_VOLTS_AC_AS_PRIMARY_MEASUREMENT,
         {}},
        {"CancelDB", [&] { return dorvex_CancelDB(vi); }, VI_SUCCESS, {"DBOFF"}},
        {"ConfigureAXplusB", [&] { return dorvex_ConfigureAXplusB(vi, 2.5, -1); }, VI_SUCCESS, {"AXB 2.5 -1"}},
        {"CancelAXplusB", [&] { return dorvex_CancelAXplusB(vi); }, VI_SUCCESS, {"CANCEL"}},
        {"ConfigureRTD_2W", [&] { return dorvex_ConfigureRTD_2W(vi, 2, 0); }, VI_SUCCESS, {"2WTEMP PT100 C"}},
        {"ConfigureRTD_4W", [&] { return dorvex_ConfigureRTD_4W(vi, 3, 1); }, VI_SUCCESS, {"4WTEMP PT385 F"}},
    };
    for (const auto& row : rows) {
        sim.ClearReceivedLines();
        // Clears the recorded error so that a text printed for a failing row belongs to that row
        // and not to an earlier one.
        dorvex_ClearError(vi);
        EXPECT_EQ(row.call(), row.status) << row.what << ": " << GetRecordedError(vi).text;
        // The outcome of the wait is not tested: if lines are missing, the comparison below fails
        // and shows which ones did arrive.
        sim.WaitForLines(row.sent.size(), std::chrono::seconds(5));
        EXPECT_EQ(sim.ReceivedLines(), row.sent) << row.what;
    }
    EXPECT_GT(secondary, 0);
    EXPECT_GT(watts, 0);
    EXPECT_GT(voltAmperes, 0);
    // Called again because the loop cleared the recorded error before each later row. The primary
    // function is still not AC volts, so the warning comes again.
    dorvex_ConfigureDB(vi, 600);
    EXPECT_EQ(GetRecordedError(vi).code, DORVEX_WARN_DB_MODE_REQUIRES_VOLTS_AC_AS_PRIMARY_MEASUREMENT);

    // The system's attributes.
    ViInt32 timeout = 0;
    EXPECT_EQ(dorvex_GetAttributeViInt32(vi, "", DORVEX_ATTR_IO_TIMEOUT, &timeout), VI_SUCCESS);
    EXPECT_EQ(timeout, 5000);
    ViChar serial[64] = "";
    EXPECT_EQ(dorvex_GetAttributeViString(vi, "", DORVEX_ATTR_SERIAL_NUMBER, sizeof serial, serial), VI_SUCCESS);
    EXPECT_GT(std::strlen(serial), 0u);
}

// Readings from C against the simulator, an over-range one included.
TEST_F(EndToEnd, ReadingsFromC)
{
    ASSERT_EQ(Open(), VI_SUCCESS) << GetRecordedError(VI_NULL).text;
    // 5 V lies inside the 10 V range configured next, so this first reading is an ordinary one.
    sim.SetInput(dorvex::sim::Quantity::DcVolts, 5.0);
    ASSERT_EQ(dorvex_Configure(vi, IVIDMM_VAL_DC_VOLTS, 10.0), VI_SUCCESS) << GetRecordedError(vi).text;
    ViReal64 reading = 0;
    EXPECT_EQ(dorvex_Read2(vi, 1000, &reading), VI_SUCCESS) << GetRecordedError(vi).text;
    EXPECT_NEAR(reading, 5.0, 0.01);
    // Starts as neither Boolean value, so VI_FALSE must have been written by the call.
    ViBoolean overRange = 7;
    EXPECT_EQ(dorvex_IsOverRange2(vi, reading, &overRange), VI_SUCCESS);
    EXPECT_EQ(overRange, VI_FALSE);

    // The range stays fixed at 10 V, so an input of 50 V cannot be measured and the driver answers
    // with the over-range NaN.
    sim.SetInput(dorvex::sim::Quantity::DcVolts, 50.0);
    EXPECT_EQ(dorvex_Read2(vi, 1000, &reading), IVIDMM_WARN_OVER_RANGE);
    // The real driver delivers the same bit pattern that the probe test feeds in, so both tests
    // describe one over-range value.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(reading), 0xFFF8000000000000ull);
    const RecordedError error = GetRecordedError(vi);
    EXPECT_EQ(error.code, IVIDMM_WARN_OVER_RANGE);
    EXPECT_EQ(error.text, "Over Range");
    // The caller hands the reading back, and the NaN in it is enough for the driver to recognise
    // over range.
    EXPECT_EQ(dorvex_IsOverRange2(vi, reading, &overRange), VI_SUCCESS);
    EXPECT_EQ(overRange, VI_TRUE);
}

// The IviDmm class functions from C against the simulator.
TEST_F(EndToEnd, ClassFunctionsFromC)
{
    ASSERT_EQ(Open(), VI_SUCCESS) << GetRecordedError(VI_NULL).text;
    sim.SetInput(dorvex::sim::Quantity::DcVolts, 5.0);
    EXPECT_EQ(dorvex_ConfigureMeasurement(vi, IVIDMM_VAL_DC_VOLTS, 10.0, 0.001), VI_SUCCESS)
        << GetRecordedError(vi).text;
    ViInt32 function = 0;
    // Reads the function back through the class attribute, so the class's way in and its way out
    // are checked against each other.
    EXPECT_EQ(dorvex_GetAttributeViInt32(vi, "", IVIDMM_ATTR_FUNCTION, &function), VI_SUCCESS);
    EXPECT_EQ(function, IVIDMM_VAL_DC_VOLTS);
    ViReal64 reading = 0;
    EXPECT_EQ(dorvex_Read(vi, 1000, &reading), VI_SUCCESS) << GetRecordedError(vi).text;
    EXPECT_NEAR(reading, 5.0, 0.01);

    sim.SetInput(dorvex::sim::Quantity::DcVolts, 50.0);
    EXPECT_EQ(dorvex_Read(vi, 1000, &reading), IVIDMM_WARN_OVER_RANGE);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(reading), 0xFFF8000000000000ull);
    ViBoolean overRange = 7;
    EXPECT_EQ(dorvex_IsOverRange(vi, reading, &overRange), VI_SUCCESS);
    EXPECT_EQ(overRange, VI_TRUE);

    // The trigger members the driver leaves unimplemented: E_NOTIMPL without error information, still described.
    EXPECT_EQ(dorvex_ConfigureTrigger(vi, 1, 0.0), DORVEX_ERROR_UNMAPPED_HRESULT);
    EXPECT_EQ(GetRecordedError(vi).text, "Unexpected result E_NOTIMPL (0x80004001) from the driver.");
    EXPECT_EQ(dorvex_ConfigureTriggerSlope(vi, 1), DORVEX_ERROR_UNMAPPED_HRESULT);
    EXPECT_EQ(GetRecordedError(vi).text, "Unexpected result E_NOTIMPL (0x80004001) from the driver.");
}

// What a range value selects, the class's auto-range names included, and which settings reach the meter at once:
// each row's commands, then the range recorded (a DORVEX_VAL_RANGE_ setting) and the class's range read back.
TEST_F(EndToEnd, RangeValuesAndTheSettingsThatReachTheMeter)
{
    ASSERT_EQ(Open(), VI_SUCCESS) << GetRecordedError(VI_NULL).text;
    // The rows build on each other in one session: a row that sends nothing expects the state left
    // by the row before it. "class range 100 V" goes out as VAC only because the row above it
    // recorded AC volts. Whichever auto-range name is written, on, off or once, the class range
    // reads back as IVIDMM_VAL_AUTO_RANGE_ON.
    const struct {
        const char* what;
        std::function<ViStatus()> call;
        ViStatus status;
        std::vector<std::string> sent;
        ViInt32 setting;
        ViReal64 classRange;
    } rows[] = {
        {"Configure, auto range on",
         [&] { return dorvex_Configure(vi, DORVEX_VAL_FUNCTION_DC_VOLTS, IVIDMM_VAL_AUTO_RANGE_ON); },
         VI_SUCCESS,
         {"VDC ;", "NULLOFF"},
         DORVEX_VAL_RANGE_AUTO,
         IVIDMM_VAL_AUTO_RANGE_ON},
        {"Configure, 5 V",
         [&] { return dorvex_Configure(vi, DORVEX_VAL_FUNCTION_AC_VOLTS, 5.0); },
         VI_SUCCESS,
         {"VAC 10V", "NULLOFF"},
         DORVEX_VAL_RANGE_10V_AC,
         10.0},
        {"Configure, auto range off",
         [&] { return dorvex_Configure(vi, DORVEX_VAL_FUNCTION_DC_VOLTS, IVIDMM_VAL_AUTO_RANGE_OFF); },
         VI_SUCCESS,
         {"VDC ;", "NULLOFF"},
         DORVEX_VAL_RANGE_AUTO,
         IVIDMM_VAL_AUTO_RANGE_ON},
        // A setting number where a value goes is a value: DORVEX_VAL_RANGE_AUTO is 5 volts.
        {"Configure, a setting number",
         [&] { return dorvex_Configure(vi, DORVEX_VAL_FUNCTION_AC_VOLTS, DORVEX_VAL_RANGE_AUTO); },
         VI_SUCCESS,
         {"VAC 10V", "NULLOFF"},
         DORVEX_VAL_RANGE_10V_AC,
         10.0},
        {"ConfigureMeasurement, auto range once",
         [&] { return dorvex_ConfigureMeasurement(vi, IVIDMM_VAL_DC_CURRENT, IVIDMM_VAL_AUTO_RANGE_ONCE, 0.001); },
         VI_SUCCESS,
         {"IDC ;", "NULLOFF"},
         DORVEX_VAL_RANGE_AUTO,
         IVIDMM_VAL_AUTO_RANGE_ON},
        // The function alone is recorded, and goes out with the next class range.
        {"class function",
         [&] { return dorvex_SetAttributeViInt32(vi, "", IVIDMM_ATTR_FUNCTION, IVIDMM_VAL_AC_VOLTS); },
         VI_SUCCESS,
         {},
         DORVEX_VAL_RANGE_AUTO,
         IVIDMM_VAL_AUTO_RANGE_ON},
        {"class range 100 V",
         [&] { return dorvex_SetAttributeViReal64(vi, "", IVIDMM_ATTR_RANGE, 100.0); },
         VI_SUCCESS,
         {"VAC 100V", "NULLOFF"},
         DORVEX_VAL_RANGE_100V_AC,
         100.0},
        {"class range auto off",
         [&] { return dorvex_SetAttributeViReal64(vi, "", IVIDMM_ATTR_RANGE, IVIDMM_VAL_AUTO_RANGE_OFF); },
         VI_SUCCESS,
         {"VAC ;", "NULLOFF"},
         DORVEX_VAL_RANGE_AUTO,
         IVIDMM_VAL_AUTO_RANGE_ON},
        // The driver's own measurement attributes are recorded only.
        {"primary function",
         [&] { return dorvex_SetAttributeViInt32(vi, "", DORVEX_ATTR_PRIMARY_FUNCTION, DORVEX_VAL_FUNCTION_DC_VOLTS); },
         VI_SUCCESS,
         {},
         DORVEX_VAL_RANGE_AUTO,
         IVIDMM_VAL_AUTO_RANGE_ON},
        {"primary range",
         [&] { return dorvex_SetAttributeViInt32(vi, "", DORVEX_ATTR_PRIMARY_RANGE, DORVEX_VAL_RANGE_10V_DC); },
         VI_SUCCESS,
         {},
         DORVEX_VAL_RANGE_10V_DC,
         10.0},
        {"range property",
         [&] { return dorvex_SetAttributeViReal64(vi, "", DORVEX_ATTR_RANGE_DC_VOLTS, 100.0); },
         VI_SUCCESS,
         {},
         DORVEX_VAL_RANGE_10V_DC,
         10.0},
        // The meter's own functions do not pass the class's way.
        {"class capacitance",
         [&] { return dorvex_ConfigureMeasurement(vi, DORVEX_VAL_CAPACITANCE, 1e-6, 0.0); },
         IVI_ERROR_INVALID_VALUE,
         {},
         DORVEX_VAL_RANGE_10V_DC,
         10.0},
        {"Configure, 100 mA",
         [&] { return dorvex_Configure(vi, DORVEX_VAL_FUNCTION_DC_CURRENT, 0.05); },
         VI_SUCCESS,
         {"IDC 100MA", "NULLOFF"},
         DORVEX_VAL_RANGE_100MA_DC,
         0.1},
    };
    for (const auto& row : rows) {
        sim.ClearReceivedLines();
        EXPECT_EQ(row.call(), row.status) << row.what << ": " << GetRecordedError(vi).text;
        sim.WaitForLines(row.sent.size(), std::chrono::seconds(5));
        // Compared before the attributes are read below, so the lines belong to the row's own
        // call.
        EXPECT_EQ(sim.ReceivedLines(), row.sent) << row.what;
        // The recorded range is read in two forms, as a setting number and as the class's value.
        // Both are checked after refused rows too, because a refusal must leave them as they were.
        // The "range property" row shows that RangeDCVolts is kept apart: it takes 100 while the
        // primary range stays at 10 V.
        ViInt32 setting = -1;
        EXPECT_EQ(dorvex_GetAttributeViInt32(vi, "", DORVEX_ATTR_PRIMARY_RANGE, &setting), VI_SUCCESS);
        EXPECT_EQ(setting, row.setting) << row.what;
        ViReal64 classRange = 0;
        EXPECT_EQ(dorvex_GetAttributeViReal64(vi, "", IVIDMM_ATTR_RANGE, &classRange), VI_SUCCESS);
        EXPECT_EQ(classRange, row.classRange) << row.what;
    }

    // A range property takes no auto-range name: a negative value rounds up to 0.
    ViReal64 range = -5;
    EXPECT_EQ(dorvex_SetAttributeViReal64(vi, "", DORVEX_ATTR_RANGE_AC_VOLTS, IVIDMM_VAL_AUTO_RANGE_ON), VI_SUCCESS);
    EXPECT_EQ(dorvex_GetAttributeViReal64(vi, "", DORVEX_ATTR_RANGE_AC_VOLTS, &range), VI_SUCCESS);
    EXPECT_EQ(range, 0.0);
}

// With range checking on, a range value is accepted only within its list's tolerance, however large it is: a value
// too large for the tolerance's arithmetic is refused as out of range, sends nothing and changes nothing.
TEST_F(EndToEnd, HugeRangeValuesAreOutOfRange)
{
    ASSERT_EQ(Open(), VI_SUCCESS) << GetRecordedError(VI_NULL).text;
    // Gives the resistance range a known value first, so a refused write that changed it all the
    // same would show.
    ASSERT_EQ(dorvex_SetAttributeViReal64(vi, "", DORVEX_ATTR_RANGE_2W_RESISTANCE, 1e4), VI_SUCCESS);
    // The accepted row comes last because it changes the resistance range from 1e4 to 100. It also
    // shows that the session still works after the refusals: 50 selects the 100 range in both
    // lists.
    const struct {
        ViReal64 value;
        bool accepted;
        std::vector<std::string> sent; // by Configure with DC volts
        ViReal64 resistance;           // the 2-wire resistance range read back after the put
    } rows[] = {
        {1e308, false, {}, 1e4},
        {std::numeric_limits<double>::max(), false, {}, 1e4},
        {3.7e307, false, {}, 1e4},
        {1e7 + 1, false, {}, 1e4}, // just above the largest range
        {50, true, {"VDC 100V", "NULLOFF"}, 100},
    };
    for (const auto& row : rows) {
        // Only a label for failure messages; to_string uses fixed notation, so 1e308 is written
        // out with all its 309 digits.
        const std::string what = "value " + std::to_string(row.value);
        sim.ClearReceivedLines();
        const ViStatus configured = dorvex_Configure(vi, DORVEX_VAL_FUNCTION_DC_VOLTS, row.value);
        // Copied at once, because the attribute write below records an error of its own.
        const RecordedError configureError = GetRecordedError(vi);
        sim.WaitForLines(row.sent.size(), std::chrono::seconds(5));
        EXPECT_EQ(sim.ReceivedLines(), row.sent) << what;
        // Comes after the received lines were compared, so that comparison covers Configure alone.
        // The value is tried a second way here, straight into a range property.
        const ViStatus put = dorvex_SetAttributeViReal64(vi, "", DORVEX_ATTR_RANGE_2W_RESISTANCE, row.value);
        const RecordedError putError = GetRecordedError(vi);
        ViReal64 resistance = 0;
        EXPECT_EQ(dorvex_GetAttributeViReal64(vi, "", DORVEX_ATTR_RANGE_2W_RESISTANCE, &resistance), VI_SUCCESS);
        EXPECT_EQ(resistance, row.resistance) << what;
        if (row.accepted) {
            EXPECT_EQ(configured, VI_SUCCESS) << what << ": " << configureError.text;
            EXPECT_EQ(put, VI_SUCCESS) << what << ": " << putError.text;
            continue;
        }
        EXPECT_EQ(configured, IVI_ERROR_INVALID_VALUE) << what;
        EXPECT_EQ(put, IVI_ERROR_INVALID_VALUE) << what;
        // Configure's refusal names put_RangeDCVolts, so its value is checked by the DC volts
        // range property. Only this part of the text is searched for, which leaves the printed
        // form of the huge number open.
        EXPECT_NE(configureError.text.find("for method 'put_RangeDCVolts', parameter 'val'"), std::string::npos)
            << what << ": " << configureError.text;
        EXPECT_NE(putError.text.find("for method 'put_Range2WResistance', parameter 'val'"), std::string::npos)
            << what << ": " << putError.text;
    }
}

// A trace file that cannot be created fails the session with a text that names the file and why.
TEST_F(EndToEnd, ATraceFileThatCannotBeCreatedIsNamedWithItsCause)
{
    // mkdtemp replaces the six X characters in place, so the string must be writable and holds the
    // real directory name afterwards.
    std::string dir = ::testing::TempDir() + "dorvex-c-trace-XXXXXX";
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    // The directory "missing" is never created inside the fresh one, so creating the file has to
    // fail, and always for the same reason.
    const std::string options = "Simulate=true, DriverSetup=Trace=true, TraceName=" + dir + "/missing/run";
    EXPECT_NE(Open(options.c_str()), VI_SUCCESS);
    // The driver appends ".xml" to the given name, and the text shows the complete path. It is
    // read with VI_NULL because no session came into being.
    EXPECT_EQ(GetRecordedError(VI_NULL).text,
              "Dorvex: Cannot create the trace file '" + dir + "/missing/run.xml': No such file or directory.");
    std::filesystem::remove_all(dir);
}

// A function number that no enumeration names is named by its number in the texts of the class's members.
TEST_F(EndToEnd, AnUnnamedFunctionIsNamedByItsNumber)
{
    ASSERT_EQ(Open(), VI_SUCCESS) << GetRecordedError(VI_NULL).text;
    // The largest 32-bit number, 2147483647, stands for a function outside the enumerations and
    // has to appear in the texts digit by digit.
    const ViInt32 unnamed = std::numeric_limits<ViInt32>::max();
    EXPECT_EQ(dorvex_SetAttributeViInt32(vi, "", IVIDMM_ATTR_FUNCTION, unnamed), IVI_ERROR_INVALID_VALUE);
    EXPECT_EQ(GetRecordedError(vi).text,
              "Dorvex: Invalid value '2147483647' for method 'put_Function', parameter 'val'.");
    // The driver's own attribute records the number without checking it, which is the way to get
    // an unnamed function into the session after the class attribute has refused it.
    ASSERT_EQ(dorvex_SetAttributeViInt32(vi, "", DORVEX_ATTR_PRIMARY_FUNCTION, unnamed), VI_SUCCESS)
        << GetRecordedError(vi).text;
    // The recorded function is looked at only now, when the class range needs it. The error
    // therefore names put_Range, and its value is the function number with a fixed remark, not the
    // 10.0 that was passed.
    EXPECT_EQ(dorvex_SetAttributeViReal64(vi, "", IVIDMM_ATTR_RANGE, 10.0), IVI_ERROR_INVALID_VALUE);
    EXPECT_EQ(GetRecordedError(vi).text, "Dorvex: Invalid value '2147483647 not supported by IVI class.' for method "
                                         "'put_Range', parameter 'val'.");
}

// While simulating the driver does no I/O, and says so.
TEST_F(EndToEnd, DirectIoIsRefusedWhileSimulating)
{
    ASSERT_EQ(OpenSimulated(), VI_SUCCESS);
    ViByte buffer[4] = {'*', 'R', 'S', 'T'};
    ViInt64 count = 77;
    // Only the end of the recorded text is compared, since other words may come before it.
    const std::string refusal = "Direct I/O operations are not available in simulation mode.";
    EXPECT_EQ(dorvex_viRead(vi, sizeof buffer, buffer, &count), DORVEX_ERROR_IO_GENERAL);
    EXPECT_TRUE(GetRecordedError(vi).text.ends_with(refusal));
    EXPECT_EQ(dorvex_viWrite(vi, sizeof buffer, buffer, &count), DORVEX_ERROR_IO_GENERAL);
    EXPECT_TRUE(GetRecordedError(vi).text.ends_with(refusal));
    EXPECT_EQ(count, 77);
    // The refused write must not have reached the meter, and the count of 77 was left alone by
    // both calls.
    EXPECT_TRUE(sim.ReceivedLines().empty());
}

} // namespace

// The session bridge through the exported functions: a session's life from init to close, the failures of init and
// lookup with what they record, the global interface table failing, the session lock across threads and the threads'
// COM apartments.
#include "c_api/include/dorvex.h"
#include "fakes/dorvexclass/CApiFixture.h"
#include "fakes/dorvexclass/FaultyInterfaceTable.h"

#include <comrt/registry.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace {

// What the session lookup returns for a handle that names no session, whether closed, never opened
// or VI_NULL. The literal does not fit a signed 32-bit integer, hence the explicit cast to the
// status type.
constexpr ViStatus kInvalidSession = static_cast<ViStatus>(0xBFFA1190);
// Shared by the failures of the interface table at init, at lookup and at close. The status alone
// does not tell which step failed, so the tests compare the recorded text as well.
constexpr ViStatus kCannotRecover = static_cast<ViStatus>(0xBFFA0000);

// A handle that no session of the test has had.
constexpr ViSession kNeverOpened = 4711;

using Bridge = CApiFixture<>;

// Makes an init fail, as a caller's might, and returns the description that it left with the thread. The description
// is left there: reading it takes it off, so the init fails once more.
RecordedError FailInit()
{
    // The null resource name is what fails here. The session pointer has to be a real one: with a
    // null pointer init answers IVI_ERROR_NULL_POINTER and records nothing, so there would be no
    // description to work with.
    const auto fail = [] {
        ViSession none = 99;
        return dorvex_InitWithOptions(nullptr, VI_FALSE, VI_FALSE, "", &none);
    };
    EXPECT_EQ(fail(), IVI_ERROR_INVALID_VALUE);
    const RecordedError failure = GetRecordedError(VI_NULL);
    // Puts back what the line before took off. Both calls fail alike, so the copy that is returned
    // can be compared with the record still waiting on the thread.
    EXPECT_EQ(fail(), IVI_ERROR_INVALID_VALUE);
    // With an empty text, a later comparison of texts could not tell a kept record from a lost
    // one.
    EXPECT_FALSE(failure.text.empty());
    return failure;
}

// The record of vi (taken off as GetError takes it) is the expected one.
void ExpectRecorded(ViSession vi, const RecordedError& expected)
{
    // Reading consumes the record, so each failure can be checked once. A second check without a
    // new failure in between finds an empty record.
    const RecordedError error = GetRecordedError(vi);
    EXPECT_EQ(error.code, expected.code);
    EXPECT_EQ(error.text, expected.text);
}

// Reads IVI_ATTR_SIMULATE as the shortest call that goes through the session lookup. The value is
// returned and the call's status is handed out only when asked for, so a test can look at either.
ViBoolean Simulating(ViSession vi, ViStatus* status = nullptr)
{
    // 7 is neither VI_TRUE nor VI_FALSE. A caller that gets 7 back knows that the accessor failed
    // without writing its output.
    ViBoolean value = 7;
    const ViStatus s = dorvex_GetAttributeViBoolean(vi, "", IVI_ATTR_SIMULATE, &value);
    if (status)
        *status = s;
    return value;
}

TEST_F(Bridge, SessionLivesFromInitToCloseWithOneDriverObject)
{
    ASSERT_EQ(Open("", VI_TRUE, VI_TRUE), VI_SUCCESS) << GetRecordedError(VI_NULL).text;
    EXPECT_NE(vi, static_cast<ViSession>(VI_NULL));
    EXPECT_EQ(DorvexObjects::Live(), 1);
    ViStatus status = 0;
    // VI_FALSE rather than 7 shows that the lookup reached the driver object and that the
    // attribute was really read.
    EXPECT_EQ(Simulating(vi, &status), VI_FALSE);
    EXPECT_EQ(status, VI_SUCCESS);

    EXPECT_EQ(dorvex_close(vi), VI_SUCCESS);
    EXPECT_EQ(DorvexObjects::Live(), 0) << "the table held the only lasting reference";

    // The handle is gone: every lookup fails with the library's status and writes nothing.
    EXPECT_EQ(dorvex_close(vi), kInvalidSession);
    ViReal64 reading = 42;
    // The closed handle and VI_NULL have to behave the same: the status of the lookup, with
    // reading left at 42 and the attribute value at 7.
    for (ViSession handle : {vi, static_cast<ViSession>(VI_NULL)}) {
        EXPECT_EQ(dorvex_Read(handle, 100, &reading), kInvalidSession);
        EXPECT_EQ(Simulating(handle, &status), 7);
        EXPECT_EQ(status, kInvalidSession);
    }
    EXPECT_EQ(reading, 42);
    // The handle is already closed, so the fixture's member must not go on holding it.
    vi = VI_NULL;
}

TEST_F(Bridge, InitWithoutSessionPointerCreatesAndRecordsNothing)
{
    // A record is left on the thread first, so that both a new record and a cleared one would show
    // in the last check. The object count is taken after this call, which keeps anything its two
    // inits create out of the comparison.
    const RecordedError failure = FailInit();
    const int created = DorvexObjects::Created();
    EXPECT_EQ(dorvex_init(Resource(), VI_FALSE, VI_FALSE, nullptr), IVI_ERROR_NULL_POINTER);
    EXPECT_EQ(dorvex_InitWithOptions(Resource(), VI_FALSE, VI_FALSE, "", nullptr), IVI_ERROR_NULL_POINTER);
    EXPECT_EQ(DorvexObjects::Created(), created);
    ExpectRecorded(VI_NULL, failure);
}

// Every function that takes a handle, given one that names no session, returns the session library's status as it
// is, writes no output and records nothing: the thread's record (here an init's failure) stays for GetError. The
// ViSession and string setters are not here: they refuse every attribute before they look at the session.
TEST_F(Bridge, AHandleThatNamesNoSessionGetsTheLibrarysStatusAndRecordsNothing)
{
    ASSERT_EQ(OpenSimulated(), VI_SUCCESS);
    ASSERT_EQ(dorvex_close(vi), VI_SUCCESS);
    // Keeps a value that did name a session once. Together with kNeverOpened and VI_NULL it covers
    // the three ways in which a handle can name none.
    const ViSession closed = vi;
    vi = VI_NULL;

    // The outputs start with recognisable values and are shared by all the calls below through
    // reference captures. They are compared once after the loops, so a write by one call under one
    // handle is still visible there.
    ViInt32 number = 5;
    ViReal64 real = 42.0;
    ViBoolean flag = 7;
    ViInt16 testResult = 3;
    ViInt64 count = 9;
    ViStatus code = 11;
    ViBoolean hasLock = VI_FALSE;
    ViChar text[32] = "untouched";
    ViChar message[256] = "untouched";
    ViChar firmware[256] = "untouched";
    ViByte bytes[4] = {1, 2, 3, 4};
    // Captured by reference as well: the loop below assigns it, and the same table of calls then
    // runs with each handle in turn.
    ViSession handle = VI_NULL;
    // withNull: the call treats VI_NULL as a handle that names no session (the error functions and the identity
    // attributes serve VI_NULL themselves).
    const struct {
        const char* name;
        bool withNull;
        // The exported functions have different signatures. Wrapping each in a call without
        // arguments lets one loop run them all.
        std::function<ViStatus()> call;
    } calls[] = {
        {"close", true, [&] { return dorvex_close(handle); }},
        {"LockSession", true, [&] { return dorvex_LockSession(handle, &hasLock); }},
        {"UnlockSession", true, [&] { return dorvex_UnlockSession(handle, &hasLock); }},
        {"GetError", false, [&] { return dorvex_GetError(handle, &code, sizeof text, text); }},
        {"ClearError", false, [&] { return dorvex_ClearError(handle); }},
        {"GetAttributeViInt32", true,
         [&] { return dorvex_GetAttributeViInt32(handle, "", DORVEX_ATTR_IO_TIMEOUT, &number); }},
        {"GetAttributeViInt32 identity", false,
         [&] {
             // With VI_NULL this attribute is answered by a temporary driver object and succeeds,
             // so the row is left out for that handle. With any other handle it goes through the
             // lookup like the rest.
             return dorvex_GetAttributeViInt32(handle, "", IVI_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MAJOR_VERSION, &number);
         }},
        {"GetAttributeViReal64", true, [&] { return dorvex_GetAttributeViReal64(handle, "", IVIDMM_ATTR_RANGE, &real); }},
        {"GetAttributeViBoolean", true,
         [&] { return dorvex_GetAttributeViBoolean(handle, "", IVI_ATTR_SIMULATE, &flag); }},
        {"GetAttributeViBoolean status query", true,
         [&] { return dorvex_GetAttributeViBoolean(handle, "", IVI_ATTR_QUERY_INSTRUMENT_STATUS, &flag); }},
        {"GetAttributeViString", true,
         [&] { return dorvex_GetAttributeViString(handle, "", IVI_ATTR_INSTRUMENT_MODEL, sizeof text, text); }},
        {"GetAttributeViString identity", false,
         [&] {
             return dorvex_GetAttributeViString(handle, "", IVI_ATTR_SPECIFIC_DRIVER_DESCRIPTION, sizeof text, text);
         }},
        {"SetAttributeViInt32", true,
         [&] { return dorvex_SetAttributeViInt32(handle, "", IVIDMM_ATTR_FUNCTION, IVIDMM_VAL_DC_VOLTS); }},
        {"SetAttributeViReal64", true, [&] { return dorvex_SetAttributeViReal64(handle, "", IVIDMM_ATTR_RANGE, 1.0); }},
        {"SetAttributeViBoolean", true,
         [&] { return dorvex_SetAttributeViBoolean(handle, "", IVI_ATTR_CACHE, VI_TRUE); }},
        {"reset", true, [&] { return dorvex_reset(handle); }},
        {"ResetWithDefaults", true, [&] { return dorvex_ResetWithDefaults(handle); }},
        {"Disable", true, [&] { return dorvex_Disable(handle); }},
        {"self_test", true, [&] { return dorvex_self_test(handle, &testResult, message); }},
        {"error_query", true, [&] { return dorvex_error_query(handle, &number, message); }},
        {"revision_query", true, [&] { return dorvex_revision_query(handle, message, firmware); }},
        {"InvalidateAllAttributes", true, [&] { return dorvex_InvalidateAllAttributes(handle); }},
        {"ClearInterchangeWarnings", true, [&] { return dorvex_ClearInterchangeWarnings(handle); }},
        {"ResetInterchangeCheck", true, [&] { return dorvex_ResetInterchangeCheck(handle); }},
        {"GetNextInterchangeWarning", true,
         [&] { return dorvex_GetNextInterchangeWarning(handle, sizeof text, text); }},
        {"GetNextCoercionRecord", true, [&] { return dorvex_GetNextCoercionRecord(handle, sizeof text, text); }},
        {"ConfigureMeasurement", true,
         [&] { return dorvex_ConfigureMeasurement(handle, IVIDMM_VAL_DC_VOLTS, 10.0, 0.001); }},
        {"ConfigureTrigger", true, [&] { return dorvex_ConfigureTrigger(handle, 0, 0.0); }},
        {"ConfigureTriggerSlope", true, [&] { return dorvex_ConfigureTriggerSlope(handle, 0); }},
        {"Read", true, [&] { return dorvex_Read(handle, 100, &real); }},
        {"SendSoftwareTrigger", true, [&] { return dorvex_SendSoftwareTrigger(handle); }},
        {"IsOverRange", true, [&] { return dorvex_IsOverRange(handle, 1.0, &flag); }},
        {"Configure", true, [&] { return dorvex_Configure(handle, DORVEX_VAL_FUNCTION_DC_VOLTS, 10.0); }},
        {"ConfigurePrimary", true,
         [&] { return dorvex_ConfigurePrimary(handle, DORVEX_VAL_FUNCTION_DC_VOLTS, DORVEX_VAL_RANGE_AUTO); }},
        {"Continuity", true, [&] { return dorvex_Continuity(handle); }},
        {"Diode", true, [&] { return dorvex_Diode(handle); }},
        {"Null", true, [&] { return dorvex_Null(handle, VI_TRUE); }},
        {"ReadingRate", true, [&] { return dorvex_ReadingRate(handle, DORVEX_VAL_READING_RATE_SLOW); }},
        {"Configure2", true, [&] { return dorvex_Configure2(handle, DORVEX_VAL_FUNCTION_DC_VOLTS, 10.0); }},
        {"ConfigureSecondary", true,
         [&] {
             return dorvex_ConfigureSecondary(handle, DORVEX_VAL_SECONDARY_FUNCTION_NONE,
                                              DORVEX_VAL_SECONDARY_RANGE_AUTO);
         }},
        {"Read2", true, [&] { return dorvex_Read2(handle, 100.0, &real); }},
        {"ReadSecondary", true, [&] { return dorvex_ReadSecondary(handle, &real); }},
        {"IsOverRange2", true, [&] { return dorvex_IsOverRange2(handle, 1.0, &flag); }},
        {"CancelAXplusB", true, [&] { return dorvex_CancelAXplusB(handle); }},
        {"ConfigureAXplusB", true, [&] { return dorvex_ConfigureAXplusB(handle, 2.0, 1.0); }},
        {"CancelDB", true, [&] { return dorvex_CancelDB(handle); }},
        {"ConfigureDB", true, [&] { return dorvex_ConfigureDB(handle, DORVEX_VAL_DB_REF_IMPEDANCE_600); }},
        {"CancelVA", true, [&] { return dorvex_CancelVA(handle); }},
        {"ConfigureVA", true, [&] { return dorvex_ConfigureVA(handle); }},
        {"MeasureVA", true, [&] { return dorvex_MeasureVA(handle, &real); }},
        {"CancelWatts", true, [&] { return dorvex_CancelWatts(handle); }},
        {"ConfigureWatts", true, [&] { return dorvex_ConfigureWatts(handle, 50.0); }},
        {"MeasureWatts", true, [&] { return dorvex_MeasureWatts(handle, &real); }},
        {"ConfigureRTD_2W", true,
         [&] {
             return dorvex_ConfigureRTD_2W(handle, DORVEX_VAL_RTD_SENSOR_PT100, DORVEX_VAL_TEMPERATURE_UNITS_CELSIUS);
         }},
        {"ConfigureRTD_4W", true,
         [&] {
             return dorvex_ConfigureRTD_4W(handle, DORVEX_VAL_RTD_SENSOR_PT100, DORVEX_VAL_TEMPERATURE_UNITS_CELSIUS);
         }},
        {"viRead", true, [&] { return dorvex_viRead(handle, sizeof bytes, bytes, &count); }},
        {"viWrite", true, [&] { return dorvex_viWrite(handle, sizeof bytes, bytes, &count); }},
    };
    for (const ViSession h : {closed, kNeverOpened, static_cast<ViSession>(VI_NULL)}) {
        handle = h;
        for (const auto& c : calls) {
            // Leaves out the four rows marked false, which are GetError, ClearError and the two
            // identity attributes. They still run with the closed handle and with the one never
            // opened.
            if (h == VI_NULL && !c.withNull)
                continue;
            // Names the row and the handle in a failure message, for example "close on 4711",
            // since the checks below are the same lines for every call.
            SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(h));
            // Needed anew for each call, because ExpectRecorded takes the record off. Having a
            // record there beforehand makes it show if the call replaces it, and also if the call
            // clears it.
            const RecordedError failure = FailInit();
            EXPECT_EQ(c.call(), kInvalidSession);
            ExpectRecorded(VI_NULL, failure);
        }
    }
    // No output was written.
    EXPECT_EQ(number, 5);
    EXPECT_EQ(real, 42.0);
    EXPECT_EQ(flag, 7);
    EXPECT_EQ(testResult, 3);
    EXPECT_EQ(count, 9);
    EXPECT_EQ(code, 11);
    EXPECT_EQ(hasLock, VI_FALSE);
    EXPECT_STREQ(text, "untouched");
    EXPECT_STREQ(message, "untouched");
    EXPECT_STREQ(firmware, "untouched");
    // Neither the closed session nor any of the refused calls left a driver object behind.
    EXPECT_EQ(DorvexObjects::Live(), 0);
}

// What a caller meets after a failed init: the handle-less close, GetError and ClearError on a handle that names no
// session neither replace, hand out nor add a record.
TEST_F(Bridge, AFailedInitKeepsItsTextThroughCallsOnNoSession)
{
    // This copy serves all three checks below. The later FailInit calls discard their results,
    // since they only leave the same description on the thread again.
    const RecordedError failure = FailInit();
    EXPECT_EQ(dorvex_close(VI_NULL), kInvalidSession);
    ExpectRecorded(VI_NULL, failure);

    FailInit();
    ViStatus code = 11;
    ViChar text[64] = "untouched";
    // GetError does not fall back to the thread's record when its handle names no session: code
    // and text stay as they were, and the record is still there to be read with VI_NULL.
    EXPECT_EQ(dorvex_GetError(kNeverOpened, &code, sizeof text, text), kInvalidSession);
    EXPECT_EQ(code, 11);
    EXPECT_STREQ(text, "untouched");
    ExpectRecorded(VI_NULL, failure);

    FailInit();
    EXPECT_EQ(dorvex_ClearError(kNeverOpened), kInvalidSession);
    ExpectRecorded(VI_NULL, failure);
    // With nothing recorded, nothing is left behind either.
    EXPECT_EQ(dorvex_ClearError(kNeverOpened), kInvalidSession);
    // The check before has already taken the record off, so an empty one is expected. A refusal
    // that recorded its own status would show up here.
    ExpectRecorded(VI_NULL, {});
}

TEST_F(Bridge, UnknownResourceLeavesNoSessionAndRecordsTheDescription)
{
    // A value other than VI_NULL, so the check below proves that the failed init itself reset the
    // handle.
    vi = 99;
    char resource[] = "NoSuchMeter";
    // Neither the arguments nor the option string ask for simulation, so the driver has to open
    // the named resource and fails at it.
    const ViStatus status = dorvex_InitWithOptions(resource, VI_FALSE, VI_FALSE, "", &vi);
    EXPECT_EQ(status, DORVEX_ERROR_IO_GENERAL) << "the core reports a resource it cannot open as an I/O error";
    EXPECT_EQ(vi, static_cast<ViSession>(VI_NULL));
    const RecordedError error = GetRecordedError(VI_NULL);
    EXPECT_EQ(error.code, status);
    // rfind with position 0 can only match at the very start, so this tests the prefix. What
    // follows it is left open, except that the resource name must occur somewhere.
    EXPECT_EQ(error.text.rfind("Dorvex: I/O error: ", 0), 0u) << error.text;
    EXPECT_NE(error.text.find("NoSuchMeter"), std::string::npos) << error.text;
    EXPECT_EQ(DorvexObjects::Live(), 0);
}

TEST_F(Bridge, NullResourceNameIsTheDriversInvalidValueAndNullOptionsAreEmpty)
{
    EXPECT_EQ(dorvex_InitWithOptions(nullptr, VI_FALSE, VI_FALSE, "", &vi), IVI_ERROR_INVALID_VALUE);
    // The text names the offending parameter, which sets this refusal apart from other causes of
    // the same status.
    EXPECT_NE(GetRecordedError(VI_NULL).text.find("ResourceName"), std::string::npos);
    ASSERT_EQ(dorvex_InitWithOptions(Resource(), VI_FALSE, VI_FALSE, nullptr, &vi), VI_SUCCESS);
    // Filled beforehand, so that the empty string found below must have been written by the call.
    ViChar setup[64] = "x";
    EXPECT_EQ(dorvex_GetAttributeViString(vi, "", IVI_ATTR_DRIVER_SETUP, sizeof setup, setup), VI_SUCCESS);
    EXPECT_STREQ(setup, "");
    // A second session on the same resource, opened while the first is still open. It gets a
    // handle and a driver object of its own, hence two live objects.
    ViSession second = VI_NULL;
    ASSERT_EQ(dorvex_init(Resource(), VI_FALSE, VI_FALSE, &second), VI_SUCCESS);
    EXPECT_NE(second, vi);
    EXPECT_EQ(DorvexObjects::Live(), 2);
    // The fixture's member holds only the first session, so this one is closed here.
    EXPECT_EQ(dorvex_close(second), VI_SUCCESS);
}

TEST(BridgeUnregistered, InitFailsWithTheUnmappedStatusAndSaysWhy)
{
    // A registry of its own, empty or with a damaged machine hive.
    std::string folder = (std::filesystem::temp_directory_path() / "bridge-registry-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own buffer. The paths
    // and expected texts below are built from folder afterwards and so contain the final name.
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const char* previous = std::getenv("COMRT_REGISTRY_DIR");
    // Copied because changing the environment may invalidate the pointer that getenv returned.
    // After that, previous only serves to tell whether the variable was set at all.
    const std::string kept = previous ? previous : "";
    ::setenv("COMRT_REGISTRY_DIR", folder.c_str(), 1);
    const std::string hive = folder + "/HKEY_LOCAL_MACHINE.hive";
    // The order matters: the first row needs the folder without a hive file, while the second
    // writes one that stays there. A new row that expects an empty registry has to come before it.
    const struct {
        const char* hive; // the machine hive's text, or none
        std::string text;
    } cases[] = {
        {nullptr, "Could not create the IVI-COM driver (result REGDB_E_CLASSNOTREG (0x80040154)): the class "
                  "Dorvex.Dorvex is not registered in the registry folder '" + folder + "'. Register libdorvex.so there with 'comrt-regsvr register "
                  "libdorvex.so', or set COMRT_REGISTRY_DIR to the folder where it is registered."},
        // What the registry said of the file is appended.
        {"comrt-registry-hive 1\nnot a record\n",
         "Could not create the IVI-COM driver (result REGDB_E_READREGDB (0x80040150)): The registry file '" + hive + "' is damaged (it is "
         "no well-formed hive file): every call that needs this hive fails until it is replaced. The registry never "
         "overwrites it: move it aside and register the drivers again."},
    };
    for (const auto& c : cases) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the init below reads the registry.
        if (c.hive)
            std::ofstream(hive) << c.hive;
        ViSession vi = 99;
        char resource[] = "TCPIP::127.0.0.1::1::SOCKET";
        EXPECT_EQ(dorvex_InitWithOptions(resource, VI_FALSE, VI_FALSE, "", &vi), DORVEX_ERROR_UNMAPPED_HRESULT);
        EXPECT_EQ(vi, static_cast<ViSession>(VI_NULL));
        const RecordedError error = GetRecordedError(VI_NULL);
        EXPECT_EQ(error.code, DORVEX_ERROR_UNMAPPED_HRESULT);
        EXPECT_EQ(error.text, c.text); // what failed, and what to do about it
    }
    // A variable that was unset is removed again instead of being set to an empty string, so that
    // other tests in the process find the environment as it was.
    if (previous)
        ::setenv("COMRT_REGISTRY_DIR", kept.c_str(), 1);
    else
        ::unsetenv("COMRT_REGISTRY_DIR");
    std::filesystem::remove_all(folder);
}

// Table failures, one per step that uses the table, with the text each records and what is left afterwards.
TEST_F(Bridge, TableFailuresAtInitLeaveNothingBehind)
{
    FaultyInterfaceTable table;
    // Pairs each fault with the text of its own step. Both give the same status, so only the text
    // proves that the intended step failed.
    const std::pair<FaultyInterfaceTable::Fault, std::string> cases[] = {
        {FaultyInterfaceTable::Fault::Create, "Could not access global interface table."},
        {FaultyInterfaceTable::Fault::Register, "Could not register IVI-COM driver pointer in global interface table."},
    };
    for (const auto& [fault, text] : cases) {
        table.Inject(fault);
        vi = 99;
        EXPECT_EQ(OpenSimulated(), kCannotRecover);
        EXPECT_EQ(vi, static_cast<ViSession>(VI_NULL));
        const RecordedError error = GetRecordedError(VI_NULL);
        EXPECT_EQ(error.code, kCannotRecover);
        EXPECT_EQ(error.text, text);
        // By the time of the registration a driver object already exists, so its failure path has
        // to release that object.
        EXPECT_EQ(DorvexObjects::Live(), 0) << text;
    }
}

TEST_F(Bridge, TableFailuresAfterInitAreRecordedOnTheSession)
{
    FaultyInterfaceTable table;
    // Opened before any fault is injected, so the failures below come from looking up an existing
    // session and not from init.
    ASSERT_EQ(OpenSimulated(), VI_SUCCESS);

    table.Inject(FaultyInterfaceTable::Fault::Get);
    ViStatus status = 0;
    EXPECT_EQ(Simulating(vi, &status), 7);
    EXPECT_EQ(status, kCannotRecover);
    // Read with vi and not with VI_NULL: the handle did name a session, so the failure is recorded
    // there.
    EXPECT_EQ(GetRecordedError(vi).text, "Could not retrieve pointer to IVI-COM driver from global interface table.");

    table.Inject(FaultyInterfaceTable::Fault::Create);
    EXPECT_EQ(Simulating(vi, &status), 7);
    EXPECT_EQ(GetRecordedError(vi).text, "Could not access global interface table.");

    // A failed revoke at close still disposes of the session.
    table.Inject(FaultyInterfaceTable::Fault::None);
    table.Inject(FaultyInterfaceTable::Fault::Revoke);
    // The failure is reported through the status alone. The handle is invalid from here on, as the
    // GetError and the second close below show.
    EXPECT_EQ(dorvex_close(vi), kCannotRecover);
    ViStatus code = 0;
    EXPECT_EQ(dorvex_GetError(vi, &code, 0, nullptr), kInvalidSession) << "the text went with the disposed session";
    EXPECT_EQ(dorvex_close(vi), kInvalidSession);
    EXPECT_EQ(DorvexObjects::Live(), 0);
    vi = VI_NULL;
}

// The session lock taken through dorvex_LockSession holds other threads at the lookup; the holder's calls pass.
TEST_F(Bridge, LockedSessionHoldsOtherThreadsUntilUnlock)
{
    ASSERT_EQ(OpenSimulated(), VI_SUCCESS);
    ViBoolean hasLock = VI_FALSE;
    ASSERT_EQ(dorvex_LockSession(vi, &hasLock), VI_SUCCESS);
    EXPECT_EQ(hasLock, VI_TRUE);

    // The launch policy forces a thread of its own. A deferred call would run only at get(), on
    // the thread that holds the lock, and the waits would report deferred instead of timeout.
    auto other = std::async(std::launch::async, [this] { return Simulating(vi); });
    // A timeout means that the other thread has not got its answer within 200 ms, though the same
    // call passes at once for the holder.
    EXPECT_EQ(other.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    EXPECT_EQ(Simulating(vi), VI_TRUE) << "the holder's own call passes";
    // A wait of zero only polls. It shows that the holder's call, which took and left the lock
    // itself, did not release the outer hold.
    EXPECT_EQ(other.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);

    ASSERT_EQ(dorvex_UnlockSession(vi, &hasLock), VI_SUCCESS);
    EXPECT_EQ(hasLock, VI_FALSE);
    // Must come after the unlock, as get() blocks until the other thread is done. VI_TRUE shows
    // that the held call then completed normally instead of being refused.
    EXPECT_EQ(other.get(), VI_TRUE);
}

// A thread in a single-threaded apartment keeps it; a thread already in the multithreaded one keeps its own count.
TEST_F(Bridge, CallersKeepTheirApartments)
{
    ASSERT_EQ(OpenSimulated(), VI_SUCCESS);
    // A fresh thread has no COM apartment yet, so the results of CoInitializeEx on it show exactly
    // what the bridge's calls added or took away.
    std::thread([this] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        EXPECT_EQ(Simulating(vi), VI_TRUE);
        // Repeated because a call that wrongly left the apartment would do its damage only after
        // answering, and the next call would meet it.
        EXPECT_EQ(Simulating(vi), VI_TRUE);
        // S_FALSE means that the thread is already initialised with the same model. S_OK would
        // mean that the bridge had ended the apartment, and RPC_E_CHANGED_MODE that it had become
        // multithreaded.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE) << "still single-threaded";
        // Two calls, one for each successful CoInitializeEx above: S_FALSE counts as a success and
        // has to be balanced too.
        CoUninitialize();
        CoUninitialize();
    }).join();
    std::thread([this] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        EXPECT_EQ(Simulating(vi), VI_TRUE);
        CoUninitialize();
        // The thread's only own join was given back just before, so it can choose a new model. Had
        // the bridge left a join of its own behind, this would return RPC_E_CHANGED_MODE.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK) << "the bridge balanced its join";
        CoUninitialize();
    }).join();
}

} // namespace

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
#include <future>
#include <thread>

namespace {

constexpr ViStatus kInvalidSession = static_cast<ViStatus>(0xBFFA1190);
constexpr ViStatus kCannotRecover = static_cast<ViStatus>(0xBFFA0000);

using Bridge = CApiFixture<>;

ViBoolean Simulating(ViSession vi, ViStatus* status = nullptr)
{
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
    EXPECT_EQ(Simulating(vi, &status), VI_FALSE);
    EXPECT_EQ(status, VI_SUCCESS);

    EXPECT_EQ(dorvex_close(vi), VI_SUCCESS);
    EXPECT_EQ(DorvexObjects::Live(), 0) << "the table held the only lasting reference";

    // The handle is gone: every lookup fails with the library's status and writes nothing.
    EXPECT_EQ(dorvex_close(vi), kInvalidSession);
    ViReal64 reading = 42;
    for (ViSession handle : {vi, static_cast<ViSession>(VI_NULL)}) {
        EXPECT_EQ(dorvex_Read(handle, 100, &reading), kInvalidSession);
        EXPECT_EQ(Simulating(handle, &status), 7);
        EXPECT_EQ(status, kInvalidSession);
    }
    EXPECT_EQ(reading, 42);
    vi = VI_NULL;
}

TEST_F(Bridge, InitWithoutSessionPointerCreatesNothing)
{
    const int created = DorvexObjects::Created();
    EXPECT_EQ(dorvex_init(Resource(), VI_FALSE, VI_FALSE, nullptr), IVI_ERROR_NULL_POINTER);
    EXPECT_EQ(dorvex_InitWithOptions(Resource(), VI_FALSE, VI_FALSE, "", nullptr), IVI_ERROR_NULL_POINTER);
    EXPECT_EQ(DorvexObjects::Created(), created);
}

TEST_F(Bridge, UnknownResourceLeavesNoSessionAndRecordsTheDescription)
{
    vi = 99;
    char resource[] = "NoSuchMeter";
    const ViStatus status = dorvex_InitWithOptions(resource, VI_FALSE, VI_FALSE, "", &vi);
    EXPECT_EQ(status, DORVEX_ERROR_IO_GENERAL) << "the core reports a resource it cannot open as an I/O error";
    EXPECT_EQ(vi, static_cast<ViSession>(VI_NULL));
    const RecordedError error = GetRecordedError(VI_NULL);
    EXPECT_EQ(error.code, status);
    EXPECT_EQ(error.text.rfind("Dorvex: I/O error: ", 0), 0u) << error.text;
    EXPECT_NE(error.text.find("NoSuchMeter"), std::string::npos) << error.text;
    EXPECT_EQ(DorvexObjects::Live(), 0);
}

TEST_F(Bridge, NullResourceNameIsTheDriversInvalidValueAndNullOptionsAreEmpty)
{
    EXPECT_EQ(dorvex_InitWithOptions(nullptr, VI_FALSE, VI_FALSE, "", &vi), IVI_ERROR_INVALID_VALUE);
    EXPECT_NE(GetRecordedError(VI_NULL).text.find("ResourceName"), std::string::npos);
    ASSERT_EQ(dorvex_InitWithOptions(Resource(), VI_FALSE, VI_FALSE, nullptr, &vi), VI_SUCCESS);
    ViChar setup[64] = "x";
    EXPECT_EQ(dorvex_GetAttributeViString(vi, "", IVI_ATTR_DRIVER_SETUP, sizeof setup, setup), VI_SUCCESS);
    EXPECT_STREQ(setup, "");
    ViSession second = VI_NULL;
    ASSERT_EQ(dorvex_init(Resource(), VI_FALSE, VI_FALSE, &second), VI_SUCCESS);
    EXPECT_NE(second, vi);
    EXPECT_EQ(DorvexObjects::Live(), 2);
    EXPECT_EQ(dorvex_close(second), VI_SUCCESS);
}

TEST(BridgeUnregistered, InitFailsWithTheUnmappedStatusAndSaysWhy)
{
    // A registry of its own, empty or with a damaged machine hive.
    std::string folder = (std::filesystem::temp_directory_path() / "bridge-registry-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const char* previous = std::getenv("COMRT_REGISTRY_DIR");
    const std::string kept = previous ? previous : "";
    ::setenv("COMRT_REGISTRY_DIR", folder.c_str(), 1);
    const std::string hive = folder + "/HKEY_LOCAL_MACHINE.hive";
    const struct {
        const char* hive; // the machine hive's text, or none
        std::string text;
    } cases[] = {
        {nullptr, "Could not create the IVI-COM driver (result 0x80040154): the class Dorvex.Dorvex is not registered "
                  "in the registry folder '" + folder + "'. Register libdorvex.so there with 'comrt-regsvr register "
                  "libdorvex.so', or set COMRT_REGISTRY_DIR to the folder where it is registered."},
        // What the registry said of the file is appended.
        {"comrt-registry-hive 1\nnot a record\n",
         "Could not create the IVI-COM driver (result 0x80040150): The registry file '" + hive + "' is damaged (it is "
         "no well-formed hive file): every call that needs this hive fails until it is replaced. The registry never "
         "overwrites it: move it aside and register the drivers again."},
    };
    for (const auto& c : cases) {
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
        EXPECT_EQ(DorvexObjects::Live(), 0) << text;
    }
}

TEST_F(Bridge, TableFailuresAfterInitAreRecordedOnTheSession)
{
    FaultyInterfaceTable table;
    ASSERT_EQ(OpenSimulated(), VI_SUCCESS);

    table.Inject(FaultyInterfaceTable::Fault::Get);
    ViStatus status = 0;
    EXPECT_EQ(Simulating(vi, &status), 7);
    EXPECT_EQ(status, kCannotRecover);
    EXPECT_EQ(GetRecordedError(vi).text, "Could not retrieve pointer to IVI-COM driver from global interface table.");

    table.Inject(FaultyInterfaceTable::Fault::Create);
    EXPECT_EQ(Simulating(vi, &status), 7);
    EXPECT_EQ(GetRecordedError(vi).text, "Could not access global interface table.");

    // A failed revoke at close still disposes of the session.
    table.Inject(FaultyInterfaceTable::Fault::None);
    table.Inject(FaultyInterfaceTable::Fault::Revoke);
    EXPECT_EQ(dorvex_close(vi), kCannotRecover);
    // The session is gone; the close's text stays with the thread, where GetError with the old handle finds it.
    const RecordedError error = GetRecordedError(vi);
    EXPECT_EQ(error.code, kCannotRecover);
    EXPECT_EQ(error.text, "Could not remove IVI-COM driver pointer from global interface table.");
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

    auto other = std::async(std::launch::async, [this] { return Simulating(vi); });
    EXPECT_EQ(other.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    EXPECT_EQ(Simulating(vi), VI_TRUE) << "the holder's own call passes";
    EXPECT_EQ(other.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);

    ASSERT_EQ(dorvex_UnlockSession(vi, &hasLock), VI_SUCCESS);
    EXPECT_EQ(hasLock, VI_FALSE);
    EXPECT_EQ(other.get(), VI_TRUE);
}

// A thread in a single-threaded apartment keeps it; a thread already in the multithreaded one keeps its own count.
TEST_F(Bridge, CallersKeepTheirApartments)
{
    ASSERT_EQ(OpenSimulated(), VI_SUCCESS);
    std::thread([this] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        EXPECT_EQ(Simulating(vi), VI_TRUE);
        EXPECT_EQ(Simulating(vi), VI_TRUE);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE) << "still single-threaded";
        CoUninitialize();
        CoUninitialize();
    }).join();
    std::thread([this] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        EXPECT_EQ(Simulating(vi), VI_TRUE);
        CoUninitialize();
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK) << "the bridge balanced its join";
        CoUninitialize();
    }).join();
}

} // namespace

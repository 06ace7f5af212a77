/*
 * Connects a test driver to a scripted session and offers helpers that run core operations inside
 * a call context. A test queues the instrument's replies first, then calls a helper, and last
 * checks the result, the commands sent and the error description.
 */
#pragma once
// A driver test double wired to a scripted session, and the calls as its wrappers make them.

#include "InitTestDriver.h"

#include "fakes/driver/DorvexRegistration.h"
#include "fakes/driver/ErrorInfoProbe.h"
#include "fakes/scriptedsession/ScriptedIoSession.h"
#include "fakes/driver/TestCallContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Spelled out as numbers, so a changed code in the driver shows up as a failing test. The cast is
// needed because these values exceed the range of a signed 32-bit HRESULT.
inline constexpr HRESULT kInvalidValue = static_cast<HRESULT>(0x80047010);
inline constexpr HRESULT kAlreadyInitialized = static_cast<HRESULT>(0x80047061);
inline constexpr HRESULT kUnknownOptionValue = static_cast<HRESULT>(0x8004704C);
inline constexpr HRESULT kUnrecoverable = static_cast<HRESULT>(0x80047000);
inline constexpr HRESULT kIdQueryFailed = static_cast<HRESULT>(0x8004705E);
inline constexpr HRESULT kResetFailed = static_cast<HRESULT>(0x8004705F);
inline constexpr HRESULT kNotInitialized = static_cast<HRESULT>(0x8004701D);
inline constexpr HRESULT kInstrumentError = static_cast<HRESULT>(0x80047001);
inline constexpr HRESULT kUnexpectedResponse = static_cast<HRESULT>(0x80047059);
inline constexpr HRESULT kMethodNotSupported = static_cast<HRESULT>(0x80047011);
inline constexpr HRESULT kNullPointer = static_cast<HRESULT>(0x80047058);

inline constexpr const char* kResource = "TCPIP::127.0.0.1::5025::SOCKET";

class DriverSessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseTemporaryRegistryWithDorvexProgId(); }
    void SetUp() override
    {
        SetErrorInfo(0, nullptr);
        ASSERT_EQ(CInitTestDriver::Create(&driver), S_OK);
        // Has to happen before the first Initialize, which opens this session.
        driver->SetIoSession(&session);
    }

    HRESULT Initialize(const std::string& options, bool idQuery = false, bool reset = false,
                       const char* resource = kResource)
    {
        // A named object that lasts until the function returns, so the whole operation runs within
        // this context.
        CFakeCall call(*driver, kInitializeContext);
        CComBSTR name(resource);
        CComBSTR optionString(options);
        // A null resource is handed on as a null BSTR, so tests can check how it is refused. The
        // flags are mapped by hand because VARIANT_TRUE is -1, not 1.
        return driver->Core().Initialize(resource != nullptr ? static_cast<BSTR>(name) : nullptr,
                                         idQuery ? VARIANT_TRUE : VARIANT_FALSE, reset ? VARIANT_TRUE : VARIANT_FALSE,
                                         optionString);
    }

    // Initialize against an instrument that answers "*IDN?" with `identity`.
    HRESULT InitializeWithReply(const std::string& identity, const std::string& options = "", bool idQuery = true)
    {
        // Queues the identity alone. With status queries switched on, the test must queue the
        // status replies itself, in the order they are read.
        session.io.QueueMessage(identity + "\n");
        return Initialize(options, idQuery);
    }

    HRESULT Close()
    {
        CFakeCall call(*driver, kCloseContext);
        return driver->Core().Close();
    }

    // Runs a core operation as a wrapper of some member would.
    template <class Call>
    HRESULT InCall(Call&& call)
    {
        // Must be a named variable: a temporary would be destroyed before the operation starts.
        CFakeCall wrapper(*driver, kUtilityContext);
        return call(driver->Core());
    }

    std::string Description() { return ErrorInfoProbe::Take().description; }

    const CTestCallContext kInitializeContext{IID_IIviDriverUtility, "IIviDriver", "Initialize"};
    const CTestCallContext kCloseContext{IID_IIviDriverUtility, "IIviDriver", "Close"};
    const CTestCallContext kUtilityContext{IID_IIviDriverUtility, "IIviDriverUtility", "Member"};

    // Members are destroyed in reverse order, so it has to be declared before the driver.
    ScriptedIoSession session; // outlives the driver, which only points at it
    CComPtr<CInitTestDriver> driver;
};

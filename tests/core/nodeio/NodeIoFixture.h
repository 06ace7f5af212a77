/*
 * Builds a driver around a scripted session, so that a test can call the driver's node operations
 * and read from the session's log what they reached. SetUp creates the driver, gives it the
 * session, marks it initialised and then opens the session with the driver's own error reporter;
 * the log is emptied last, so a test sees its own calls alone. Boolean texts come from a small
 * converter owned by the driver, which also remembers the model it was last asked about.
 */
#pragma once
// An initialised driver test double whose session is a scripted one, already open.

#include "fakes/driver/DorvexRegistration.h"
#include "fakes/driver/ErrorInfoProbe.h"
#include "fakes/driver/FakeDriver.h"
#include "fakes/scriptedsession/ScriptedIoSession.h"

#include "core/cache/IEnumCommandConverter.h"
#include "fakes/driver/TestCallContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Strings = std::vector<std::string>;

// The Boolean texts of the member "IDorvex.Null"; other members have none here.
class CNullConverter : public IEnumCommandConverter {
public:
    // Any nonzero value counts as true, while the way back yields -1, the value of VARIANT_TRUE.
    bool ValueToCommand(const std::string&, std::int32_t value, std::string& command) const override
    {
        command = value != 0 ? "NULL" : "NULLOFF";
        return true;
    }
    bool CommandToValue(const std::string& model, const std::string& command, std::int32_t& value) const override
    {
        // Recorded before the text is examined, so the model can be checked even when the command
        // is unknown.
        lastModel = model;
        if (command == "NULL")
            value = -1;
        else if (command == "NULLOFF")
            value = 0;
        else
            return false;
        return true;
    }
    // The length of "NULLOFF", the longer of the two texts.
    std::int32_t GetMaxCommandLength() const override { return 7; }
    mutable std::string lastModel;
};

class CNodeIoDriver : public CFakeDriver {
public:
    BEGIN_COM_MAP(CNodeIoDriver)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    IEnumCommandConverter* GetEnumCommandConverter(const std::string& enumName, const std::string& member) override
    {
        // Both names must match. The pointer is borrowed from the driver and is valid as long as
        // the driver lives.
        return enumName == "VARIANT_BOOL" && member == "IDorvex.Null" ? &nullConverter : nullptr;
    }
    CNullConverter nullConverter;
};

class NodeIoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseTemporaryRegistryWithDorvexProgId(); }
    void SetUp() override
    {
        // The error object belongs to the thread and would otherwise carry over from an earlier
        // test.
        SetErrorInfo(0, nullptr);
        CComObject<CNodeIoDriver>* object = nullptr;
        ASSERT_EQ(CComObject<CNodeIoDriver>::CreateInstance(&object), S_OK);
        // CreateInstance returns an object without a reference; this assignment takes the first
        // one.
        driver = object;
        driver->SetIoSession(&session);
        ASSERT_EQ(driver->MarkInitialized(), S_OK);
        ASSERT_EQ(session.Initialize("TCPIP::127.0.0.1::5025::SOCKET", driver.p, driver->GetErrorReporter(), driver.p),
                  S_OK);
        session.calls.clear();
    }

    CNode& Node() { return *driver; }
    void PollStatus(bool on) { driver->SetQueryInstrumentStatusFlag(on); }

    // Declared before the driver and therefore destroyed after it, because the driver holds a
    // plain pointer to this session.
    ScriptedIoSession session;
    CComPtr<CNodeIoDriver> driver;
    const CTestCallContext nullMember{GUID_NULL, "IDorvex", "get_Null"};
    const CTestCallContext otherMember{GUID_NULL, "IDorvex", "get_Other"};
};

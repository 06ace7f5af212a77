/*
 * Gives each test a new reporter whose innermost call is the pointer last pushed onto calls, so
 * tests steer it by pushing and popping outer and inner.
 */
#pragma once
// A reporter over a hand-driven call-context stack, with the ProgID registered.

#include "com/identity/DorvexIds.h"
#include "com/errors/DorvexErrorReporter.h"
#include "core/errors/HResultException.h"
#include "fakes/driver/ErrorInfoProbe.h"
#include "fakes/driver/DorvexRegistration.h"
#include "fakes/driver/TestCallContext.h"

#include <gtest/gtest.h>

#include <vector>

class StackProvider : public ICallContextProvider {
public:
    const CCallContext* GetCallContext() override
    {
        // No call in progress is signalled by an exception, not by null.
        if (calls.empty())
            ThrowHResult(E_FAIL);
        return calls.back();
    }
    std::vector<const CCallContext*> calls;
};

// Two interfaces to tell apart in error information.
inline constexpr IID kOuterIid = MakeGuid("{11111111-2222-3333-4444-555555555555}");
inline constexpr IID kInnerIid = MakeGuid("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");

class CoreErrorReporterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseTemporaryRegistryWithDorvexProgId(); }
    // Drops an error object that an earlier test left on this thread.
    void SetUp() override { SetErrorInfo(0, nullptr); }

    // Declared before reporter, which is constructed with its address.
    StackProvider provider;
    CDorvexErrorReporter reporter{CLSID_Dorvex, &provider};
    const CTestCallContext outer{kOuterIid, "IIviDriver", "Initialize"};
    const CTestCallContext inner{kInnerIid, "IDorvex", "put_PrimaryRange"};
};

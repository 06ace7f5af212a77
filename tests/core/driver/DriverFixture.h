/*
 * Gives each driver test a newly created fake driver and a registry that is prepared once per
 * suite.
 */
#pragma once

#include "fakes/driver/DorvexRegistration.h"
#include "fakes/driver/ErrorInfoProbe.h"
#include "fakes/driver/FakeDriver.h"
#include "fakes/driver/TestCallContext.h"

#include <gtest/gtest.h>

inline constexpr IID kTestIid = MakeGuid("{0F0F0F0F-1234-5678-9ABC-DEF012345678}");

class CoreDriverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseTemporaryRegistryWithDorvexProgId(); }
    void SetUp() override
    {
        // Drops the thread's pending error object, so no test reads a description left by an
        // earlier one.
        SetErrorInfo(0, nullptr);
        ASSERT_EQ(CFakeDriver::Create(&driver), S_OK);
    }

    // The object's current reference count.
    template <class T>
    static ULONG RefCount(T* object)
    {
        // Release returns the count after its decrement, which undoes the AddRef.
        object->AddRef();
        return object->Release();
    }

    CComPtr<CFakeDriver> driver;
    const CTestCallContext member{kTestIid, "IIviDriverOperation", "put_Simulate"};
};

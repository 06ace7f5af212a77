#pragma once
// A fake driver inside one member call, and the thread's error description as the caller sees it.

#include "fakes/driver/FakeDriver.h"
#include "fakes/driver/TestCallContext.h"

#include <gtest/gtest.h>

#include <comlib/comlib.h>
#include <comrt/com.h>

#include <memory>
#include <optional>
#include <string>

inline constexpr IID kTestIid = MakeGuid("{6A1D0F3E-5B1C-4C9A-9E51-0123456789AB}");

// The description of the thread's error object, taken off the thread; nullopt when there is none.
inline std::optional<std::string> TakeErrorDescription()
{
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || info == nullptr)
        return std::nullopt;
    BSTR text = nullptr;
    info->GetDescription(&text);
    std::string description = NarrowFromBstr(text);
    SysFreeString(text);
    info->Release();
    return description;
}

// Creates the driver object T (a CFakeDriver or a class derived from it) and enters one call of
// interfaceName.memberName on it.
template <class T = CFakeDriver>
class TValuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetErrorInfo(0, nullptr);
        CComObject<T>* object = nullptr;
        ASSERT_EQ(CComObject<T>::CreateInstance(&object), S_OK);
        driver = object;
    }

    void TearDown() override
    {
        call.reset();
        if (driver)
            driver->MarkClosed();
        driver.Release();
        SetErrorInfo(0, nullptr);
    }

    void EnterCall(const char* interfaceName, const char* memberName)
    {
        call.reset();
        context = std::make_unique<CTestCallContext>(kTestIid, interfaceName, memberName);
        call = std::make_unique<CFakeCall>(*driver, *context);
    }

    CComPtr<T> driver;
    std::unique_ptr<CTestCallContext> context;
    std::unique_ptr<CFakeCall> call;
};

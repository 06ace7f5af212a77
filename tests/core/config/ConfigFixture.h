#pragma once
// A fake driver inside a call in progress, as Initialize runs, for the option
// and configuration-store tests.

#include "fakes/driver/DorvexRegistration.h"
#include "fakes/driver/ErrorInfoProbe.h"
#include "fakes/driver/FakeDriver.h"
#include "fakes/driver/TestCallContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

inline constexpr IID kInitializeIid = MakeGuid("{47ED5186-A398-11D4-BA58-000064657374}");
inline constexpr HRESULT kInvalidValue = COMRT_HR(0x80047010);         // message 8
inline constexpr HRESULT kUnknownOptionValue = COMRT_HR(0x8004704C);   // message 19
inline constexpr HRESULT kUnrecoverableFailure = COMRT_HR(0x80047000); // message 2

class ConfigDriverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { UseTemporaryRegistryWithDorvexProgId(); }
    void SetUp() override
    {
        SetErrorInfo(0, nullptr);
        ASSERT_EQ(CFakeDriver::Create(&driver), S_OK);
        call.emplace(*driver, context);
    }
    void TearDown() override { call.reset(); }

    // A driver whose six flags are all off, as after "cache=0,...".
    void ClearFlags()
    {
        ASSERT_EQ(driver->ParseOptionString("cache=0,interchangecheck=0,queryinstrstatus=0,rangecheck=0,"
                                            "recordcoercions=0,simulate=0"),
                  S_OK);
    }

    std::string Text(HRESULT (CDriver::*getter)(BSTR*))
    {
        BSTR text = nullptr;
        EXPECT_EQ((driver.p->*getter)(&text), S_OK);
        const std::string narrow = NarrowFromBstr(text);
        SysFreeString(text);
        return narrow;
    }
    std::string DriverSetupString() { return Text(&CDriver::get_DriverSetup); }
    // The model as stored (GetInstrumentModel answers only while initialised).
    std::string Model() { return Text(&CDriver::get_InstrumentModel); }

    CComPtr<CFakeDriver> driver;
    const CTestCallContext context{kInitializeIid, "IIviDriver", "Initialize"};
    std::optional<CFakeCall> call;
};

// Fuzz target: the option string and the DriverSetup text of Initialize, through the driver
// core's parser (on the test double of the driver class) and the standalone text rules.
//
// Input: [mode] text...
#include "FuzzInput.h"

#include "core/config/NameValuePairs.h"
#include "core/config/OptionText.h"
#include "fakes/driver/DorvexRegistration.h"
#include "fakes/driver/FakeDriver.h"
#include "fakes/driver/TestCallContext.h"

#include <comlib/comlib.h>
#include <comrt/com.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr IID kInitializeIid = MakeGuid("{47ED5186-A398-11D4-BA58-000064657374}");
constexpr HRESULT kInvalidValue = COMRT_HR(0x80047010);
constexpr HRESULT kUnknownOptionValue = COMRT_HR(0x8004704C);

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void CheckPairs(std::string_view text)
{
    CPairMap pairs;
    FUZZ_CHECK(ParseNameValuePairs(text, pairs) == S_OK);
    for (const auto& [name, value] : pairs.InOrder()) {
        FUZZ_CHECK(name.find_first_of(",=") == std::string::npos);
        FUZZ_CHECK(value.find_first_of(",=") == std::string::npos);
        FUZZ_CHECK(pairs.Find(name) && *pairs.Find(name) == value);
        for (const std::string* part : {&name, &value})
            if (!part->empty())
                FUZZ_CHECK(!IsBlank(part->front()) && !IsBlank(part->back()));
    }
}

void CheckSplit(std::string_view text)
{
    const OptionStringParts parts = SplitDriverSetup(text);
    FUZZ_CHECK(parts.options.data() == text.data() && parts.options.size() <= text.size());
    if (parts.driverSetup) {
        // The DriverSetup text runs to the end of the string, after the options and the marker.
        FUZZ_CHECK(parts.driverSetup->data() + parts.driverSetup->size() == text.data() + text.size());
        FUZZ_CHECK(parts.driverSetup->data() >= parts.options.data() + parts.options.size());
    }
}

// As strtol in base 10 reads the text, clamped to 32 bits.
void CheckInteger(std::string_view text)
{
    const std::string copy(text);
    const long long wide = std::strtoll(copy.c_str(), nullptr, 10);
    const long long expected = wide > INT32_MAX ? INT32_MAX : wide < INT32_MIN ? INT32_MIN : wide;
    FUZZ_CHECK(ParseOptionInteger(text) == expected);
}

void CheckDriverParse(const std::string& text, bool driverSetupOnly)
{
    CComPtr<CFakeDriver> driver;
    FUZZ_CHECK(CFakeDriver::Create(&driver) == S_OK);
    {
        const CTestCallContext context{kInitializeIid, "IIviDriver", "Initialize"};
        CFakeCall call(*driver, context);
        const HRESULT hr = driverSetupOnly ? driver->ParseDriverSetup(text) : driver->ParseOptionString(text);
        FUZZ_CHECK(hr == S_OK || hr == kInvalidValue || hr == kUnknownOptionValue);
    }
    SetErrorInfo(0, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UseTemporaryRegistryWithDorvexProgId();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    CFuzzInput input(data, size);
    const uint8_t mode = input.Byte();
    const std::string text = input.Rest();
    CheckPairs(text);
    CheckSplit(text);
    CheckInteger(text);
    ParseOptionBoolean(text);
    CheckDriverParse(text, (mode & 1) != 0);
    return 0;
}

// The array check that buffers and list writers run before they touch a SAFEARRAY.

#include "ValuesFixture.h"

#include "contracts/ValidateSafeArray.h"

#include <vector>

namespace {

// unique_ptr skips its deleter for a null pointer, so SafeArrayDestroy runs just for arrays that
// were really created.
struct ArrayDeleter {
    void operator()(SAFEARRAY* psa) const { SafeArrayDestroy(psa); }
};
using ArrayPtr = std::unique_ptr<SAFEARRAY, ArrayDeleter>;

// Each bound is {element count, lower bound}: {3, 1} makes three elements with indexes 1 to 3, and
// {3, 0} makes indexes 0 to 2. The number of bounds is the number of dimensions. A failed creation
// gives an empty pointer.
ArrayPtr MakeArray(VARTYPE type, std::vector<SAFEARRAYBOUND> bounds)
{
    return ArrayPtr(SafeArrayCreate(type, static_cast<UINT>(bounds.size()), bounds.data()));
}

constexpr HRESULT kNullPointer = static_cast<HRESULT>(0x80047058);
constexpr HRESULT kInvalidValue = static_cast<HRESULT>(0x80047010);

using ValidateSafeArrayTest = TValuesTest<>;

// Each step in order; the first that fails decides, with and without a reporter.
TEST_F(ValidateSafeArrayTest, StepByStep)
{
    // The reports below name 'WriteBytes', which comes from this call context, so the call must be
    // entered before the reporter is used.
    EnterCall("IDorvexSystem", "WriteBytes");
    // Breaks all three rules at once when VT_UI1 is expected: two dimensions, lower bound 1, VT_I4
    // elements. The report therefore shows which check comes first.
    const ArrayPtr twoDimensionalOneBased = MakeArray(VT_I4, {{2, 1}, {2, 1}});
    const ArrayPtr oneBasedLong = MakeArray(VT_I4, {{3, 1}});
    const ArrayPtr zeroBasedLong = MakeArray(VT_I4, {{3, 0}});
    const ArrayPtr zeroBasedBytes = MakeArray(VT_UI1, {{3, 0}});
    const ArrayPtr emptyBytes = MakeArray(VT_UI1, {{0, 0}});
    const struct {
        const char* what;
        SAFEARRAY* psa;
        VARTYPE expected;
        HRESULT alone;     // without a reporter
        HRESULT reported;  // with the driver's reporter
        const char* extra; // the report's last line, null for no report
    } cases[] = {
        {"null", nullptr, VT_UI1, E_POINTER, kNullPointer, nullptr},
        {"two dimensions beat the other faults", twoDimensionalOneBased.get(), VT_UI1, E_INVALIDARG, kInvalidValue,
         "SAFEARRAY is not one-dimensional."},
        {"lower bound 1 with any type", oneBasedLong.get(), VT_NULL, E_INVALIDARG, kInvalidValue,
         "SAFEARRAY is not zero-based."},
        {"lower bound beats the type", oneBasedLong.get(), VT_UI1, E_INVALIDARG, kInvalidValue,
         "SAFEARRAY is not zero-based."},
        {"wrong element type", zeroBasedLong.get(), VT_UI1, E_INVALIDARG, kInvalidValue,
         "SAFEARRAY was not of the expected type."},
        {"any element type", zeroBasedLong.get(), VT_NULL, S_OK, S_OK, nullptr},
        {"expected element type", zeroBasedLong.get(), VT_I4, S_OK, S_OK, nullptr},
        {"bytes", zeroBasedBytes.get(), VT_UI1, S_OK, S_OK, nullptr},
        {"empty bytes", emptyBytes.get(), VT_UI1, S_OK, S_OK, nullptr},
    };
    for (const auto& c : cases) {
        // Taking the description right after this call also leaves the thread without an error
        // object, so the reporter's result below is seen by itself.
        EXPECT_EQ(ValidateSafeArray(c.psa, c.expected, nullptr), c.alone) << c.what;
        EXPECT_EQ(TakeErrorDescription(), std::nullopt) << c.what << ": no reporter, no error information";

        EXPECT_EQ(ValidateSafeArray(c.psa, c.expected, driver->GetErrorReporter()), c.reported) << c.what;
        // Taken once into a local, because reading the error object removes it from the thread and
        // a second read would find nothing.
        const auto description = TakeErrorDescription();
        if (c.reported == S_OK) {
            EXPECT_EQ(description, std::nullopt) << c.what;
        } else if (c.psa == nullptr) {
            // This branch must come before the last one: the null row has no extra text, and
            // appending a null char pointer to a std::string is undefined.
            EXPECT_EQ(description,
                      "Dorvex: Null pointer passed for method 'WriteBytes', parameter 'SAFEARRAY is NULL.'.");
        } else {
            EXPECT_EQ(description, std::string("Dorvex: Invalid value '<Unknown Value>' for method 'WriteBytes', "
                                               "parameter 'psa'.\r\n") +
                                       c.extra)
                << c.what;
        }
    }
}

} // namespace

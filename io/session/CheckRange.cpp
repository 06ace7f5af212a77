// Range checks of numbers read as doubles before they are stored in a narrower type.
#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>
#include <type_traits>

#include "contracts/IErrorReporter.h"
#include "io/session/IoSession.h"

namespace {

// The largest and smallest value of T, and its name in the report.
template <class T>
struct RangeOf;
template <>
struct RangeOf<BYTE> {
    static constexpr double low = 0, high = 255;
    static constexpr const char* name = "a BYTE";
};
template <>
struct RangeOf<short> {
    static constexpr double low = -32768, high = 32767;
    static constexpr const char* name = "a short";
};
template <>
struct RangeOf<LONG> {
    static constexpr double low = -2147483648.0, high = 2147483647.0;
    static constexpr const char* name = "a long";
};

template <class T>
bool Fits(double value)
{
    if constexpr (std::is_same_v<T, double>) {
        return true;
    } else if constexpr (std::is_same_v<T, float>) {
        // Magnitudes at or below the smallest normal double pass (zero included); between it
        // and the smallest normal float, and above the largest float, they do not.
        const double magnitude = std::fabs(value);
        return !(magnitude > FLT_MAX || (magnitude > DBL_MIN && magnitude < FLT_MIN));
    } else {
        return !(value > RangeOf<T>::high || value < RangeOf<T>::low); // NaN passes
    }
}

template <class T>
const char* TypeName()
{
    if constexpr (std::is_same_v<T, float>) {
        return "a single-precision float";
    } else {
        return RangeOf<T>::name;
    }
}

// "%e" of the value, in the "C" locale whatever the process locale is.
std::string Scientific(double value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 6);
    return std::string(text, result.ptr);
}

} // namespace

template <class T>
HRESULT CIoSession::CheckRange(double value)
{
    if constexpr (std::is_same_v<T, double>) {
        return S_OK;
    } else {
        if (Fits<T>(value)) {
            return S_OK;
        }
        if (Reporter() == nullptr) {
            return ReportNotConnected();
        }
        return Reporter()->ReportIoError("Overflow or underflow reading value of '" + Scientific(value) + "' into " +
                                         TypeName<T>() + ".");
    }
}

#define DORVEX_X(T) template HRESULT CIoSession::CheckRange<T>(double value);
DORVEX_IO_ELEMENT_TYPES(DORVEX_X)
#undef DORVEX_X

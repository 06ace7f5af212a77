#pragma once
// What the typed reads and writes need to know of their element types: the SAFEARRAY element
// type, the element-type codes of the reads into a new SAFEARRAY, and the in-place byte swap
// of a block.

#include <cstddef>
#include <type_traits>

#include <comrt/com.h>

#include "io/format/ByteSwap.h"

template <class T>
struct ElementTag {
    using type = T;
};

template <class T>
constexpr VARTYPE VarTypeOf()
{
    if constexpr (std::is_same_v<T, BYTE>) {
        return VT_UI1;
    } else if constexpr (std::is_same_v<T, short>) {
        return VT_I2;
    } else if constexpr (std::is_same_v<T, LONG>) {
        return VT_I4;
    } else if constexpr (std::is_same_v<T, float>) {
        return VT_R4;
    } else if constexpr (std::is_same_v<T, double>) {
        return VT_R8;
    } else {
        static_assert(std::is_same_v<T, BSTR>);
        return VT_BSTR;
    }
}

// Runs f(ElementTag<T>{}) for element-type code 0 BYTE, 1 short, 2 long, 4 float, 5 double and,
// when strings are accepted, 6 BSTR. False for any other code (f is not run).
template <class F>
bool ForElementCode(LONG code, bool stringsAccepted, F&& f, HRESULT& result)
{
    switch (code) {
    case 0:
        result = f(ElementTag<BYTE>{});
        return true;
    case 1:
        result = f(ElementTag<short>{});
        return true;
    case 2:
        result = f(ElementTag<LONG>{});
        return true;
    case 4:
        result = f(ElementTag<float>{});
        return true;
    case 5:
        result = f(ElementTag<double>{});
        return true;
    case 6:
        if (stringsAccepted) {
            result = f(ElementTag<BSTR>{});
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Reverses the bytes of each of count elements of T in place (big-endian <-> machine order).
template <class T>
void SwapElementsInPlace(T* data, std::size_t count)
{
    SwapBytesInPlace(data, count, sizeof(T));
}

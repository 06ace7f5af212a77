#pragma once
// Reads which table slot a virtual member occupies, for tests that pin an interface's binary layout.

#include <comrt/com.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// The table slot a virtual member occupies, read from its member pointer (Itanium C++ ABI: a pointer to a virtual
// member holds 1 + the slot's byte offset in the table). No call is made through it.
template <class C, class F>
std::ptrdiff_t VtableSlot(F C::*member)
{
    static_assert(std::is_function_v<F>);
    struct {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    } rep;
    static_assert(sizeof(member) == sizeof(rep));
    std::memcpy(&rep, &member, sizeof(rep));
    EXPECT_EQ(rep.ptr & 1u, 1u) << "not a virtual member";
    return static_cast<std::ptrdiff_t>((rep.ptr - 1) / sizeof(void*));
}

// Where the first own member of an interface derived straight from IUnknown sits.
struct IProbe : IUnknown {
    virtual HRESULT First() = 0;
};

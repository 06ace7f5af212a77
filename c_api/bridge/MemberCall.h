#pragma once
// One COM member called through a session, the IVI-C way: the output pointer tested first, the interface fetched
// through the session, the inputs converted, the result mapped and recorded, the output stored only for a status
// that is not negative. Itf is the interface asked of the driver; the member may belong to one of its bases.

#include "c_api/bridge/SessionBridge.h"
#include "c_api/status/DorvexStatus.h"
#include "c_api/status/StringOutput.h"

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace member_call {

// A C argument as the member's parameter type P: a ViBoolean becomes VARIANT_TRUE for any non-zero value; numbers
// and enumeration values pass as they are.
template <class P, class C>
P ToCom(C value) noexcept
{
    if constexpr (std::is_same_v<C, ViBoolean>) {
        static_assert(std::is_same_v<P, VARIANT_BOOL>);
        return value ? VARIANT_TRUE : VARIANT_FALSE;
    } else {
        return static_cast<P>(value);
    }
}

// A member's output value as the C type C: a VARIANT_BOOL becomes VI_TRUE for any non-zero value.
template <class C, class P>
C FromCom(P value) noexcept
{
    if constexpr (std::is_same_v<C, ViBoolean>)
        return value ? VI_TRUE : VI_FALSE;
    else
        return static_cast<C>(value);
}

template <std::size_t k, class... P>
using ParamType = std::tuple_element_t<k, std::tuple<P...>>;

} // namespace member_call

// A member whose parameters are all inputs.
template <class Itf, class I, class... P, class... C>
ViStatus CallInputs(ViSession vi, HRESULT (I::*member)(P...), C... args) noexcept
{
    static_assert(std::is_base_of_v<I, Itf> && sizeof...(P) == sizeof...(C));
    CComPtr<Itf> itf;
    const ViStatus status = GetSessionInterface(vi, &itf);
    if (status != VI_SUCCESS)
        return status;
    ClearThreadErrorInfo();
    return HResultToStatus(vi, (itf.p->*member)(member_call::ToCom<P>(args)...));
}

// A member with inputs and one numeric or Boolean output, its last parameter, on an interface in hand.
template <class Out, class Itf, class I, class... P, class... C>
ViStatus CallOutputOn(ViSession vi, Itf& itf, Out* out, HRESULT (I::*member)(P...), C... args) noexcept
{
    static_assert(std::is_base_of_v<I, Itf> && sizeof...(P) == sizeof...(C) + 1);
    std::remove_pointer_t<member_call::ParamType<sizeof...(C), P...>> value{};
    ClearThreadErrorInfo();
    const HRESULT hr = [&]<std::size_t... k>(std::index_sequence<k...>)
    {
        return (itf.*member)(member_call::ToCom<member_call::ParamType<k, P...>>(args)..., &value);
    }
    (std::index_sequence_for<C...>{});
    const ViStatus status = HResultToStatus(vi, hr);
    if (status >= 0)
        *out = member_call::FromCom<Out>(value);
    return status;
}

// The same through the session, the output tested first; nullText is recorded for a null output.
template <class Itf, class Out, class I, class... P, class... C>
ViStatus CallWithOutput(ViSession vi, const char* nullText, Out* out, HRESULT (I::*member)(P...), C... args) noexcept
{
    if (out == nullptr)
        return SetSessionError(vi, IVI_ERROR_NULL_POINTER, nullText);
    CComPtr<Itf> itf;
    const ViStatus status = GetSessionInterface(vi, &itf);
    if (status != VI_SUCCESS)
        return status;
    return CallOutputOn(vi, *itf.p, out, member, args...);
}

// A member with one string output on an interface in hand, copied by the string-output rule unless the status is
// negative.
template <class Itf, class I>
ViStatus CallStringOn(ViSession vi, Itf& itf, HRESULT (I::*member)(BSTR*), ViInt32 size, ViChar* buffer) noexcept
{
    static_assert(std::is_base_of_v<I, Itf>);
    CComBSTR value;
    ClearThreadErrorInfo();
    const ViStatus mapped = HResultToStatus(vi, (itf.*member)(&value));
    if (mapped < 0)
        return mapped;
    const ViStatus copied = CopyBstrToBuffer(value, buffer, size);
    return mapped != VI_SUCCESS ? mapped : copied;
}

// The same through the session.
template <class Itf, class I>
ViStatus CallWithString(ViSession vi, HRESULT (I::*member)(BSTR*), ViInt32 size, ViChar* buffer) noexcept
{
    CComPtr<Itf> itf;
    const ViStatus status = GetSessionInterface(vi, &itf);
    if (status != VI_SUCCESS)
        return status;
    return CallStringOn(vi, *itf.p, member, size, buffer);
}

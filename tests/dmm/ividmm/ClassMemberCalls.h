#pragma once
// Calls of the IviDmm class members, one row per member, for the tables that run every member the same way. Each
// call reaches its interface by QueryInterface, passes harmless arguments and reports what its output holds
// afterwards as a number (0 for no interface or no array, 1 for one; see Reading).

#include "com/driver/Dorvex.h"

#include <comlib/comlib.h>

#include <functional>
#include <string>
#include <type_traits>

struct ClassMemberCall {
    std::string name; // "IIviDmmTrigger.get_Delay"
    GUID iid;
    std::function<HRESULT(IUnknown*, double& out)> run;
};

namespace class_calls {

// What an output holds before the call: not 0, so that a cleared output shows.
inline constexpr double kUntouched = 77.0;

template <class I>
CComPtr<I> Query(IUnknown* object)
{
    CComPtr<I> p;
    object->QueryInterface(uuidof<I>(), reinterpret_cast<void**>(&p));
    return p;
}

inline IUnknown* IdentityOf(IUnknown* p)
{
    CComPtr<IUnknown> identity;
    p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    return identity.p;
}

// An interface reads 1 when it belongs to `object`, 2 when it belongs to another; an array reads 1.
template <class V>
double Reading(V value, IUnknown* object = nullptr)
{
    if constexpr (std::is_pointer_v<V>) {
        if (value == nullptr)
            return 0.0;
        if constexpr (std::is_base_of_v<IUnknown, std::remove_pointer_t<V>>)
            return IdentityOf(value) == IdentityOf(object) ? 1.0 : 2.0;
        return 1.0;
    } else {
        return static_cast<double>(value);
    }
}

template <class V>
V Untouched()
{
    if constexpr (std::is_pointer_v<V>) {
        static char marker;
        return reinterpret_cast<V>(&marker);
    } else {
        return static_cast<V>(kUntouched);
    }
}

template <class I, class V>
ClassMemberCall Get(std::string name, HRESULT (I::*get)(V*))
{
    return {std::move(name), uuidof<I>(), [get](IUnknown* object, double& out) {
                V value = Untouched<V>();
                const HRESULT hr = (Query<I>(object)->*get)(&value);
                if constexpr (std::is_pointer_v<V>) {
                    out = SUCCEEDED(hr) ? Reading(value, object) : Reading<void*>(value);
                    if (SUCCEEDED(hr) && value != nullptr)
                        value->Release();
                } else {
                    out = Reading(value);
                }
                return hr;
            }};
}

template <class I, class V>
ClassMemberCall Put(std::string name, HRESULT (I::*put)(V), V value)
{
    return {std::move(name), uuidof<I>(), [put, value](IUnknown* object, double& out) {
                out = 0;
                return (Query<I>(object)->*put)(value);
            }};
}

// A method: `call` runs it on the interface and sets out.
template <class I>
ClassMemberCall Method(std::string name, std::function<HRESULT(I*, double&)> call)
{
    return {std::move(name), uuidof<I>(), [call](IUnknown* object, double& out) {
                out = 0; // a method without an output
                return call(Query<I>(object).p, out);
            }};
}

} // namespace class_calls

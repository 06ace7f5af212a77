#pragma once
// The bodies of the member kinds (what RunMember runs inside the method trace), one small policy each. A body gets the member's
// descriptor, the driver, the implementation operation and the arguments; its outcome is the member's result.

#include "com/interfaces/MemberRow.h"
#include "core/driver/Driver.h"
#include "contracts/ICallContextProvider.h"
#include "io/format/FormattedIo.h"

#include <optional>
#include <string>
#include <type_traits>

namespace wrapper_detail {

// The one argument of a property accessor, and the type of the property.
template <class... A>
struct PropertyArgument;
template <class A>
struct PropertyArgument<A> {
    static constexpr bool isGet = std::is_pointer_v<A>;
    using Value = std::remove_pointer_t<A>;
};

template <class T, class Impl, class... A>
HRESULT CallImplementation(T& driver, Impl impl, A... args)
{
    return (driver.*impl)(args...);
}

// The value a get wrote or a put passes.
template <class A>
auto PropertyValue(A arg)
{
    if constexpr (PropertyArgument<A>::isGet)
        return *arg;
    else
        return arg;
}

// While `enabled`, hands the property's cache entry under the member's joined name to `use`; otherwise the
// implementation alone runs and the cache is not touched.
template <class T, class Impl, class A, class Use>
HRESULT WithPropertyEntry(bool enabled, const CCallContext& context, T& driver, Impl impl, A arg, Use use)
{
    if (!enabled)
        return CallImplementation(driver, impl, arg);
    auto* entry =
        driver.template GetCacheEntry<typename PropertyArgument<A>::Value>(std::string(context.qualifiedName));
    if (entry == nullptr)
        return DISP_E_TYPEMISMATCH; // the key holds the other kind of value
    return use(*entry);
}

// Whether a command template holds no conversion, so that it formats to itself.
constexpr bool IsConstantCommand(const char* command)
{
    for (; *command != '\0'; ++command)
        if (*command == '%')
            return false;
    return true;
}

// The row's template in Field formatted with the arguments into text; an argument the template cannot take (an
// enumeration value with no text) is the failure.
template <const MemberRow& Row, const char* MemberRow::*Field, class T, class... A>
HRESULT FormatRowTemplate(std::string& text, T& driver, A... args)
{
    constexpr const char* format = Row.*Field;
    static_assert(format != nullptr, "the row's kind formats a template it carries (MemberTables.h holds rows to it)");
    if constexpr (IsConstantCommand(format)) {
        text = format; // a bare header ("CANCEL"): no format engine per call
        return S_OK;
    } else {
        CNode* root = driver.GetRoot();
        IEnumFormatter* formatter = root != nullptr ? root->GetDriver() : nullptr;
        // The template is cut into tokens once, on its first call.
        static const CPreparedFormat prepared(format);
        return CFormattedIo::FormatPreparedToString(text, formatter, &prepared, args...);
    }
}

} // namespace wrapper_detail

template <MemberKind Kind>
struct MemberBody;

// Plain, with or without the initialisation check: the implementation alone.
template <>
struct MemberBody<MemberKind::Plain> {
    template <const MemberRow& Row, class T, class Impl, class... A>
    static HRESULT Run(const CCallContext&, T& driver, Impl impl, A... args)
    {
        return wrapper_detail::CallImplementation(driver, impl, args...);
    }
};

template <>
struct MemberBody<MemberKind::PlainNoInitCheck> : MemberBody<MemberKind::Plain> {};

// While simulating, the property lives only in the cache entry under the joined name.
template <>
struct MemberBody<MemberKind::SimulationCached> {
    template <const MemberRow& Row, class T, class Impl, class A>
    static HRESULT Run(const CCallContext& context, T& driver, Impl impl, A arg)
    {
        return wrapper_detail::WithPropertyEntry(driver.GetSimulate(), context, driver, impl, arg, [&](auto& entry) {
            if constexpr (wrapper_detail::PropertyArgument<A>::isGet) {
                if (!entry.TryGetValue(arg))
                    *arg = static_cast<std::remove_pointer_t<A>>(Row.unset);
            } else {
                entry.Store(arg);
            }
            return S_OK;
        });
    }
};

// The state-caching rule: a valid entry answers a get, and a put of the value the entry holds is not repeated.
// What the implementation gives back, or was given, is kept only when it succeeds.
template <>
struct MemberBody<MemberKind::CacheAware> {
    template <const MemberRow& Row, class T, class Impl, class A>
    static HRESULT Run(const CCallContext& context, T& driver, Impl impl, A arg)
    {
        return wrapper_detail::WithPropertyEntry(driver.GetCache(), context, driver, impl, arg, [&](auto& entry) {
            bool answered = false;
            if constexpr (wrapper_detail::PropertyArgument<A>::isGet)
                answered = entry.TryGetValue(arg);
            else
                answered = entry.IsValidWithValue(arg);
            if (answered)
                return S_OK;
            const HRESULT hr = wrapper_detail::CallImplementation(driver, impl, arg);
            if (SUCCEEDED(hr))
                entry.Store(wrapper_detail::PropertyValue(arg));
            return hr;
        });
    }
};

// A range put: coerce up the list, check against the other list, then store as a simulation-cached put.
template <>
struct MemberBody<MemberKind::RangeCoerced> {
    template <const MemberRow& Row, class T, class Impl>
    static HRESULT Run(const CCallContext& context, T& driver, Impl impl, double value)
    {
        const double coerced = driver.CoerceUp(value, static_cast<int>(Row.coercion.size()), Row.coercion.data());
        if (driver.GetRangeCheck() && !IsValueInList(coerced, static_cast<int>(Row.check.size()), Row.check.data()))
            return driver.ReportInvalidValueDouble(Row.name, Row.params[0].name, coerced);
        return MemberBody<MemberKind::SimulationCached>::template Run<Row>(context, driver, impl, coerced);
    }
};

// The command template formatted with the arguments, pushed for the implementation and popped after it.
template <>
struct MemberBody<MemberKind::Command> {
    template <const MemberRow& Row, class T, class Impl, class... A>
    static HRESULT Run(const CCallContext&, T& driver, Impl impl, A... args)
    {
        std::string command;
        const HRESULT formatted = wrapper_detail::FormatRowTemplate<Row, &MemberRow::command>(command, driver, args...);
        std::optional<CCommandScope> pushed;
        if constexpr (Row.reply != nullptr)
            pushed.emplace(driver, std::move(command), Row.reply);
        else
            pushed.emplace(driver, std::move(command));
        if (FAILED(formatted))
            return formatted;
        const HRESULT result = wrapper_detail::CallImplementation(driver, impl, args...);
        const HRESULT popped = pushed->End();
        return SUCCEEDED(result) && FAILED(popped) ? popped : result;
    }
};

// The check-only template formatted with the arguments and thrown away: what it cannot format is refused before the
// implementation, which sends what it needs itself. Nothing is pushed.
template <>
struct MemberBody<MemberKind::ArgumentsChecked> {
    template <const MemberRow& Row, class T, class Impl, class... A>
    static HRESULT Run(const CCallContext&, T& driver, Impl impl, A... args)
    {
        std::string discarded;
        const HRESULT formatted =
            wrapper_detail::FormatRowTemplate<Row, &MemberRow::argumentCheck>(discarded, driver, args...);
        if (FAILED(formatted))
            return formatted;
        return wrapper_detail::CallImplementation(driver, impl, args...);
    }
};

// While simulating, zero without the implementation.
template <>
struct MemberBody<MemberKind::SimulatedZero> {
    template <const MemberRow& Row, class T, class Impl, class A>
    static HRESULT Run(const CCallContext&, T& driver, Impl impl, A out)
    {
        static_assert(std::is_pointer_v<A>, "a simulated-zero member is a getter");
        if (!driver.GetSimulate())
            return wrapper_detail::CallImplementation(driver, impl, out);
        *out = {};
        return S_OK;
    }
};

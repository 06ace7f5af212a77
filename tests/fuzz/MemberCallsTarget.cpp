// Fuzz target: a simulated driver object called through its interfaces with hostile arguments. The calls come from
// the member tables: every member of every interface, each argument made from its declared type (null, empty and
// huge BSTRs; SAFEARRAYs of every element type, shape and bound; NaN and infinite doubles; enumeration values out of
// range; null outputs). Each call must return a clear status: success, E_NOTIMPL, or a failure with error
// information that describes it. The sanitizers judge crashes, leaks and writes past a buffer.
//
// Input: [call]* where a call is [member selector] [argument bytes...]; at most eight calls per input.
#include "FuzzInput.h"

#include "com/driver/Dorvex.h"
#include "fakes/driver/DorvexRegistration.h"

#include <comlib/comlib.h>
#include <comrt/com.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

double HostileDouble(CFuzzInput& in)
{
    constexpr double kSpecial[] = {std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   0.0,
                                   -0.0,
                                   1e308,
                                   -1e-308,
                                   5.0,
                                   800.0};
    const unsigned pick = in.Pick(16);
    return pick < std::size(kSpecial) ? kSpecial[pick] : in.Double();
}

BSTR HostileBstr(CFuzzInput& in)
{
    switch (in.Pick(5)) {
    case 0:
        return nullptr;
    case 1:
        return SysAllocStringLen(nullptr, 0);
    case 2: {
        const std::u16string huge(1 << 20, u'A');
        return SysAllocStringLen(huge.data(), static_cast<UINT>(huge.size()));
    }
    default: {
        std::u16string text;
        for (unsigned n = in.Pick(40); n > 0; --n)
            text.push_back(static_cast<char16_t>(in.Byte() | (in.Flag() ? 0x100 : 0))); // NULs and wide units too
        return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    }
    }
}

SAFEARRAY* HostileArray(CFuzzInput& in)
{
    constexpr VARTYPE kTypes[] = {VT_UI1, VT_I2, VT_I4, VT_R4, VT_R8, VT_I8, VT_BSTR, VT_VARIANT, VT_BOOL};
    const VARTYPE vt = kTypes[in.Pick(std::size(kTypes))];
    const UINT dims = 1 + in.Pick(3);
    SAFEARRAYBOUND bounds[3];
    for (UINT d = 0; d < dims; ++d) {
        bounds[d].lLbound = static_cast<LONG>(in.Pick(11)) - 5;
        bounds[d].cElements = in.Flag() && vt == VT_UI1 && dims == 1 ? 100000 : in.Pick(65);
    }
    SAFEARRAY* array = SafeArrayCreate(vt, dims, bounds);
    if (array != nullptr && vt == VT_UI1 && dims == 1 && bounds[0].cElements > 0) {
        void* data = nullptr;
        if (SUCCEEDED(SafeArrayAccessData(array, &data))) {
            static_cast<std::uint8_t*>(data)[0] = in.Byte();
            SafeArrayUnaccessData(array);
        }
    }
    return array;
}

template <class T>
constexpr bool kIsInterfaceOut = std::is_pointer_v<T>&& std::is_pointer_v<std::remove_pointer_t<T>>&&
    std::is_class_v<std::remove_pointer_t<std::remove_pointer_t<T>>>;

// One argument of declared type P: made from the input, released after the call whatever the member did.
template <class P>
class Argument {
public:
    Argument(CFuzzInput& in, ParamDirection direction)
    {
        if constexpr (std::is_same_v<P, BSTR>) {
            m_bstr = HostileBstr(in);
        } else if constexpr (std::is_same_v<P, DOUBLE>) {
            m_value = HostileDouble(in);
        } else if constexpr (std::is_arithmetic_v<P> || std::is_enum_v<P>) {
            m_value = static_cast<P>(in.Flag() ? in.Int32() : static_cast<std::int32_t>(in.Pick(8)));
        } else {
            static_assert(std::is_pointer_v<P>, "an argument type the target does not know");
            m_null = in.Pick(8) == 0;
            if constexpr (std::is_same_v<P, SAFEARRAY**>) {
                if (direction == ParamDirection::InRef)
                    m_target = in.Flag() ? HostileArray(in) : nullptr;
            } else if constexpr (std::is_same_v<P, LONG*>) {
                m_target = in.Int32();
            }
        }
    }
    ~Argument()
    {
        if constexpr (std::is_same_v<P, BSTR>)
            SysFreeString(m_bstr);
        else if constexpr (std::is_same_v<P, BSTR*>)
            SysFreeString(m_target);
        else if constexpr (std::is_same_v<P, SAFEARRAY**>)
            SafeArrayDestroy(m_target);
        else if constexpr (kIsInterfaceOut<P>) {
            if (m_target != nullptr)
                m_target->Release();
        }
    }
    // Moved once, into the tuple of a call's arguments; the moved-from argument releases nothing.
    Argument(Argument&& other) noexcept
        : m_bstr(std::exchange(other.m_bstr, nullptr)),
          m_value(other.m_value),
          m_target(std::exchange(other.m_target, Target{})),
          m_null(other.m_null)
    {}
    Argument& operator=(Argument&&) = delete;

    P Value()
    {
        if constexpr (std::is_same_v<P, BSTR>)
            return m_bstr;
        else if constexpr (std::is_pointer_v<P>)
            return m_null ? nullptr : &m_target;
        else
            return m_value;
    }

private:
    using Target = std::conditional_t<std::is_pointer_v<P>, std::remove_pointer_t<P>, int>;
    BSTR m_bstr = nullptr;
    std::conditional_t<std::is_pointer_v<P>, int, P> m_value{};
    Target m_target{};
    bool m_null = false;
};

template <const MemberRow& Row, class I, class... P, std::size_t... N>
HRESULT CallWith(I* target, HRESULT (I::*member)(P...), CFuzzInput& in, std::index_sequence<N...>)
{
    // Braced initialisation takes the arguments from the input in parameter order.
    std::tuple<Argument<P>...> arguments{Argument<P>(in, Row.params[N].direction)...};
    return (target->*member)(std::get<N>(arguments).Value()...);
}

template <const MemberRow& Row, class I, class... P>
HRESULT Call(IUnknown* object, HRESULT (I::*member)(P...), CFuzzInput& in)
{
    CComQIPtr<I> target(object);
    FUZZ_CHECK(target != nullptr);
    return CallWith<Row>(target.p, member, in, std::index_sequence_for<P...>{});
}

struct MemberCall {
    const MemberRow* row;
    HRESULT (*call)(IUnknown*, CFuzzInput&);
};

#define FUZZ_MEMBER_CALL(I, member, kind, data, ...) \
    {&dorvex_members::I##_##member,                  \
     [](IUnknown* object, CFuzzInput& in) { return Call<dorvex_members::I##_##member>(object, &I::member, in); }},
#define FUZZ_INTERFACE_CALLS(I, ...) DORVEX_MEMBERS_##I(FUZZ_MEMBER_CALL, I)
const MemberCall kCalls[] = {DORVEX_IVI_INTERFACES(FUZZ_INTERFACE_CALLS) DORVEX_OWN_INTERFACES(FUZZ_INTERFACE_CALLS)};
#undef FUZZ_INTERFACE_CALLS
#undef FUZZ_MEMBER_CALL

// Initialize would open whatever resource the input names; the driver is initialised in simulation instead.
bool IsInitialize(const MemberCall& call)
{
    return call.row == &dorvex_members::IIviDriver_Initialize;
}

void CheckClearStatus(const MemberCall& call, HRESULT hr)
{
    if (SUCCEEDED(hr) || hr == E_NOTIMPL)
        return;
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || info == nullptr) {
        std::fprintf(stderr, "%s.%s failed with 0x%08X and no error information\n", call.row->owner->name,
                     call.row->name, static_cast<unsigned>(hr));
        FUZZ_CHECK(!"a failure without error information");
    }
    CComBSTR description;
    info->GetDescription(&description);
    FUZZ_CHECK(description.Length() > 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UseTemporaryRegistryWithDorvexProgId();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    CFuzzInput in(data, size);
    CComPtr<IIviDriver> driver;
    FUZZ_CHECK(Dorvex::CreateInstance(&driver) == S_OK);
    const CComBSTR resource("TCPIP::127.0.0.1::9::SOCKET");
    const CComBSTR options(in.Flag() ? "Simulate=true, DriverSetup=Model=7452" : "Simulate=true");
    FUZZ_CHECK(driver->Initialize(resource, VARIANT_FALSE, VARIANT_FALSE, options) == S_OK);
    for (int i = 0; i < 8 && !in.AtEnd(); ++i) {
        const MemberCall& call = kCalls[in.Pick(std::size(kCalls)) % std::size(kCalls)];
        if (IsInitialize(call))
            continue;
        CheckClearStatus(call, call.call(driver, in));
    }
    return 0;
}

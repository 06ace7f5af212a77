// Table-driven IDispatch and the call-by-name client helper.
#include <comrt/dispatch.h>
#include <comrt/ascii.h>
#include <comrt/errorinfo.h>

#include <algorithm>
#include <memory>
#include <new>

namespace {

// Converted arguments, cleared on every exit.
struct ArgVector {
    std::vector<VARIANT> v;
    explicit ArgVector(std::size_t n) : v(n)
    {
        for (VARIANT& x : v)
            VariantInit(&x);
    }
    // Releases the strings and interfaces held by the converted arguments, including when a later
    // argument fails to convert.
    ~ArgVector()
    {
        for (VARIANT& x : v)
            VariantClear(&x);
    }
};

// Turns a handler's failure into the form IDispatch callers expect: the original code goes into
// scode, and the texts come from the thread's error object if one was set. GetErrorInfo empties
// the slot, so the same error is not reported twice. The strings then belong to the caller, who
// can free them with ComRtClearExcepInfo.
HRESULT FillException(HRESULT failure, EXCEPINFO* info)
{
    *info = EXCEPINFO{};
    info->scode = failure;
    IErrorInfo* error = nullptr;
    if (GetErrorInfo(0, &error) == S_OK && error) {
        error->GetSource(&info->bstrSource);
        error->GetDescription(&info->bstrDescription);
        error->GetHelpFile(&info->bstrHelpFile);
        error->GetHelpContext(&info->dwHelpContext);
        error->Release();
    }
    return DISP_E_EXCEPTION;
}

} // namespace

void ComRtClearExcepInfo(EXCEPINFO* info)
{
    if (!info)
        return;
    SysFreeString(info->bstrSource);
    SysFreeString(info->bstrDescription);
    SysFreeString(info->bstrHelpFile);
    *info = EXCEPINFO{};
}

DispatchTable::DispatchTable(std::initializer_list<DispatchMember> members) : members_(members)
{}

void DispatchTable::Add(DispatchMember member)
{
    members_.push_back(std::move(member));
}

// The first name selects the member and the others name its parameters, whose ids are their
// positions in paramNames. With paramNames {"x", "y"}, asking for the member and "y" yields its
// dispid and 1.
HRESULT DispatchTable::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, DISPID* rgDispId) const
{
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    if (cNames == 0)
        return S_OK;
    if (!rgszNames || !rgDispId)
        return E_POINTER;
    // Set up front so that names left unresolved read as unknown on the failing returns below.
    std::fill(rgDispId, rgDispId + cNames, DISPID_UNKNOWN);
    std::string name = NarrowFromOleStr(rgszNames[0]);
    auto member = std::find_if(members_.begin(), members_.end(),
                               [&](const DispatchMember& m) { return EqualsIgnoringAsciiCase(m.name, name); });
    if (member == members_.end())
        return DISP_E_UNKNOWNNAME;
    rgDispId[0] = member->dispid;
    HRESULT hr = S_OK;
    // An unknown parameter name does not end the loop: the remaining ones are still resolved, and
    // the failure is returned at the end.
    for (UINT i = 1; i < cNames; ++i) {
        std::string param = NarrowFromOleStr(rgszNames[i]);
        auto it = std::find_if(member->paramNames.begin(), member->paramNames.end(),
                               [&](const std::string& p) { return EqualsIgnoringAsciiCase(p, param); });
        if (it == member->paramNames.end())
            hr = DISP_E_UNKNOWNNAME;
        else
            rgDispId[i] = static_cast<DISPID>(it - member->paramNames.begin());
    }
    return hr;
}

HRESULT DispatchTable::Invoke(DISPID dispIdMember, REFIID riid, WORD wFlags, DISPPARAMS* pDispParams,
                              VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) const
{
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    if (!pDispParams)
        return E_INVALIDARG;
    const DISPPARAMS& dp = *pDispParams;
    // Named arguments are part of cArgs; more of them than cArgs would make the unsigned
    // subtraction for positional wrap.
    if (dp.cNamedArgs > dp.cArgs || (dp.cArgs && !dp.rgvarg) || (dp.cNamedArgs && !dp.rgdispidNamedArgs))
        return E_INVALIDARG;

    // A put names its value DISPID_PROPERTYPUT; callers pass either kind mask, so match on any shared bit.
    WORD kinds = wFlags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    // A property may have separate get and put entries under one dispid; the kind picks between
    // them, and the first match wins.
    auto found = std::find_if(members_.begin(), members_.end(),
                              [&](const DispatchMember& m) { return m.dispid == dispIdMember && (m.kinds & kinds); });
    if (found == members_.end())
        return DISP_E_MEMBERNOTFOUND;
    const DispatchMember* member = &*found;
    bool isPut = (kinds & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) &&
                 (member->kinds & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF));

    const std::size_t count = member->params.size();
    // There are no optional parameters: the count must match exactly, which the slot mapping below
    // relies on.
    if (dp.cArgs != count)
        return DISP_E_BADPARAMCOUNT;

    if (!isPut && dp.cNamedArgs && member->paramNames.empty())
        return DISP_E_NONAMEDARGS;

    // slot[i]: the rgvarg index that carries declared parameter i.
    std::vector<int> slot(count, -1);
    // rgvarg holds the named arguments first, then the positional ones in reverse. With three
    // arguments of which one is named, positional is 2, slot[0] is 2 and slot[1] is 1, while index
    // 0 belongs to the named one.
    const UINT positional = dp.cArgs - dp.cNamedArgs;
    for (UINT i = 0; i < positional; ++i)
        slot[i] = static_cast<int>(dp.cArgs - 1 - i);
    for (UINT n = 0; n < dp.cNamedArgs; ++n) {
        DISPID id = dp.rgdispidNamedArgs[n];
        // The new value of a put is its last declared parameter, after any index: with two
        // parameters it becomes id 1. A named argument implies count is at least 1 here.
        if (id == DISPID_PROPERTYPUT && isPut)
            id = static_cast<DISPID>(count - 1);
        // Rejects an id that a positional argument already covers, one past the last parameter,
        // and a repeated one. As the counts match, passing this check for every named argument
        // leaves no slot at -1.
        if (id < static_cast<DISPID>(positional) || id >= static_cast<DISPID>(count) || slot[id] != -1) {
            if (puArgErr)
                *puArgErr = n;
            return DISP_E_PARAMNOTFOUND;
        }
        slot[id] = static_cast<int>(n);
    }
    ArgVector args(count);
    for (std::size_t i = 0; i < count; ++i) {
        const VARIANT& src = dp.rgvarg[slot[i]];
        VARIANT direct;
        VariantInit(&direct);
        // Follows a by-reference argument to its value, so handlers work on a copy and not on the
        // caller's variable.
        HRESULT hr = VariantCopyInd(&direct, &src);
        if (SUCCEEDED(hr)) {
            if (member->params[i] == VT_VARIANT) {
                args.v[i] = direct;
                // The plain assignment moved ownership into args; without this reset, the
                // VariantClear below would free the same contents.
                VariantInit(&direct);
            } else {
                hr = VariantChangeType(&args.v[i], &direct, 0, member->params[i]);
            }
        }
        VariantClear(&direct);
        if (FAILED(hr)) {
            // Reports the index in the caller's reversed rgvarg, not the declared position.
            if (puArgErr)
                *puArgErr = static_cast<UINT>(slot[i]);
            return hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH;
        }
    }

    VARIANT result;
    VariantInit(&result);
    // Stays the outcome when the member has no handler.
    HRESULT hr = E_NOTIMPL;
    if (member->handler) {
        // No C++ exception may cross the COM boundary.
        try {
            hr = member->handler(args.v.data(), &result);
        } catch (const std::bad_alloc&) {
            hr = E_OUTOFMEMORY;
        } catch (...) {
            hr = E_UNEXPECTED;
        }
    }
    if (FAILED(hr)) {
        // The handler may have stored a result before it failed.
        VariantClear(&result);
        return pExcepInfo ? FillException(hr, pExcepInfo) : hr;
    }
    if (pVarResult) {
        // Frees the old value before it is overwritten, so the caller must pass an initialised
        // VARIANT.
        VariantClear(pVarResult);
        *pVarResult = result; // ownership moves to the caller
    } else {
        VariantClear(&result);
    }
    return hr;
}

DispatchObject::DispatchObject(DispatchTable table) : table_(std::move(table))
{}

HRESULT DispatchObject::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // Both ids yield the same pointer, as COM requires for object identity.
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG DispatchObject::AddRef()
{
    return refs_.fetch_add(1, std::memory_order_relaxed) + 1;
}

ULONG DispatchObject::Release()
{
    // The acquire-release order makes other threads' earlier writes to the object visible to the
    // thread that deletes it.
    ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

HRESULT DispatchObject::GetTypeInfoCount(UINT* pctinfo)
{
    if (!pctinfo)
        return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

HRESULT DispatchObject::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo)
{
    if (ppTInfo)
        *ppTInfo = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT DispatchObject::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId)
{
    return table_.GetIDsOfNames(riid, rgszNames, cNames, rgDispId);
}

HRESULT DispatchObject::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                               VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    return table_.Invoke(dispIdMember, riid, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
}

// Takes the arguments in declared order, looks the name up on the target and invokes the id it
// finds. The caller keeps ownership of args.
HRESULT ComRtInvokeByName(IDispatch* target, std::string_view name, const VARIANT* args, UINT argCount, VARIANT* result,
                          EXCEPINFO* excepInfo, WORD flags)
{
    if (!target || (argCount && !args))
        return E_POINTER;
    std::u16string wide = WidenLatin1(name);
    LPOLESTR names[1] = {wide.data()};
    DISPID id = DISPID_UNKNOWN;
    if (HRESULT hr = target->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id); FAILED(hr))
        return hr;
    // Shallow copies: the callee only reads its arguments.
    std::vector<VARIANT> reversed(args, args + argCount);
    // Invoke expects the last argument first: {a, b, c} goes out as {c, b, a}. For a put, the
    // value passed last thus lands at index 0, where the named id applies.
    std::reverse(reversed.begin(), reversed.end());
    DISPID putId = DISPID_PROPERTYPUT;
    bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    DISPPARAMS dp{reversed.empty() ? nullptr : reversed.data(), put ? &putId : nullptr, argCount,
                  put && argCount ? 1u : 0u};
    UINT argErr = 0;
    return target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &dp, result, excepInfo, &argErr);
}

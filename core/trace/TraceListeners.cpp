// The trace listeners: COM classes of the trace-listener category, created at every Initialize and called through
// IDispatch "OnTraceEvent" with each top-level call record.
#include "core/trace/TraceListenerCategory.h"
#include "core/trace/TraceLog.h"

#include <comrt/bstr.h>
#include <comrt/catinfo.h>
#include <comrt/com_api.h>
#include <comrt/dispatch.h>

namespace {

constexpr DWORD kClassContext = 0x17; // in-process, in-process handler, local and remote server
constexpr LCID kLocale = 0x400;       // the user's default locale
constexpr ULONG kBatch = 64;

// Holds the references of a listener snapshot, so a listener that re-enters the driver cannot pull the list away
// from under the loop that is calling it.
struct ListenerSnapshot {
    explicit ListenerSnapshot(const std::vector<IDispatch*>& listeners) : items(listeners)
    {
        for (IDispatch* listener : items)
            listener->AddRef();
    }
    ~ListenerSnapshot()
    {
        for (IDispatch* listener : items)
            listener->Release();
    }
    std::vector<IDispatch*> items;
};

} // namespace

HRESULT CTraceLog::EnumerateListenerClasses(IEnumCLSID** classes)
{
    if (classes == nullptr)
        return E_POINTER;
    *classes = nullptr;
    ICatInformation* categories = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, kClassContext, IID_ICatInformation,
                                  reinterpret_cast<void**>(&categories));
    if (FAILED(hr))
        return hr;
    const CATID implemented[1] = {CATID_DorvexTraceListener};
    hr = categories->EnumClassesOfCategories(1, implemented, 0, nullptr, classes);
    categories->Release();
    return hr;
}

HRESULT CTraceLog::LoadListeners()
{
    // The listeners of an earlier Initialize are dropped, so each record reaches each listener once.
    ReleaseListeners();
    IEnumCLSID* classes = nullptr;
    HRESULT hr = EnumerateListenerClasses(&classes);
    if (FAILED(hr))
        return hr;
    if (classes == nullptr)
        return S_OK;
    CLSID batch[kBatch];
    for (;;) {
        ULONG fetched = 0;
        hr = classes->Next(kBatch, batch, &fetched);
        if (FAILED(hr))
            break;
        // S_FALSE comes with the short final batch, which is handed on like the others.
        for (ULONG i = 0; i < fetched && i < kBatch; ++i)
            AddListener(batch[i]);
        if (hr != S_OK)
            break;
    }
    classes->Release();
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CTraceLog::AddListener(REFCLSID clsid)
{
    IUnknown* object = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, kClassContext, IID_IUnknown, reinterpret_cast<void**>(&object))) ||
        object == nullptr)
        return S_OK;
    IDispatch* listener = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&listener))) && listener != nullptr) {
        try {
            m_listeners.push_back(listener);
        } catch (...) {
            listener->Release();
        }
    }
    object->Release();
    return S_OK;
}

void CTraceLog::ReleaseListeners()
{
    std::vector<IDispatch*> listeners;
    listeners.swap(m_listeners);
    m_eventBuffer.clear();
    for (IDispatch* listener : listeners)
        listener->Release();
}

HRESULT CTraceLog::DispatchPendingEvent()
{
    std::string text;
    text.swap(m_eventBuffer); // emptied in every case, also before a listener can add to it
    if (m_listeners.empty())
        return S_OK;
    // From the first "<": drops the ">" CR LF that closed the root's start tag.
    const size_t start = text.find('<');
    if (start != std::string::npos)
        FireOnTraceEvent(1, text.substr(start));
    return S_OK;
}

HRESULT CTraceLog::FireOnTraceEvent(LONG kind, const std::string& xml)
{
    if (m_listeners.empty())
        return S_OK;
    ListenerSnapshot snapshot(m_listeners);

    // Positional arguments stand in reverse order: the XML text first, the process id last.
    VARIANT args[4];
    for (VARIANT& arg : args)
        VariantInit(&arg);
    args[3].vt = VT_UI4;
    args[3].ulVal = m_processId;
    args[2].vt = VT_BSTR;
    args[2].bstrVal = SysAllocStringFromNarrow(m_identifier);
    args[1].vt = VT_I4;
    args[1].lVal = kind;
    args[0].vt = VT_BSTR;
    args[0].bstrVal = SysAllocStringFromNarrow(xml);

    if (args[2].bstrVal != nullptr && args[0].bstrVal != nullptr) {
        std::u16string name = u"OnTraceEvent";
        for (IDispatch* listener : snapshot.items) {
            LPOLESTR names[1] = {name.data()};
            DISPID dispid = DISPID_UNKNOWN;
            if (FAILED(listener->GetIDsOfNames(IID_NULL, names, 1, kLocale, &dispid)))
                continue;
            DISPPARAMS params{args, nullptr, 4, 0};
            listener->Invoke(dispid, IID_NULL, kLocale, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
        }
    }
    for (VARIANT& arg : args)
        VariantClear(&arg);
    return S_OK;
}

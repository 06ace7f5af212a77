// Error objects and the per-thread error slot.
#include <comrt/bstr.h>
#include <comrt/errorinfo.h>

#include <atomic>
#include <new>
#include <string>

namespace {

// One object with two faces: a creator fills it through ICreateErrorInfo, and readers get at it
// through IErrorInfo by QueryInterface. Both share one reference count.
class ErrorObject final : public IErrorInfo, public ICreateErrorInfo {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        // Each base brings its own IUnknown, so IUnknown is always answered through IErrorInfo to
        // give the object a single identity.
        if (riid == IID_IUnknown || riid == IID_IErrorInfo)
            *ppv = static_cast<IErrorInfo*>(this);
        else if (riid == IID_ICreateErrorInfo)
            *ppv = static_cast<ICreateErrorInfo*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++m_refs); }
    ULONG Release() override
    {
        // The count is kept in a local because the members are gone after the delete.
        LONG n = --m_refs;
        if (n == 0)
            delete this;
        return static_cast<ULONG>(n);
    }

    HRESULT GetGUID(GUID* pGUID) override
    {
        if (!pGUID)
            return E_INVALIDARG;
        *pGUID = m_guid;
        return S_OK;
    }
    HRESULT GetSource(BSTR* p) override { return Out(m_source, p); }
    HRESULT GetDescription(BSTR* p) override { return Out(m_description, p); }
    HRESULT GetHelpFile(BSTR* p) override { return Out(m_helpFile, p); }
    HRESULT GetHelpContext(DWORD* p) override
    {
        if (!p)
            return E_INVALIDARG;
        *p = m_helpContext;
        return S_OK;
    }

    HRESULT SetGUID(REFGUID rguid) override
    {
        m_guid = rguid;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR s) override { return In(m_source, s); }
    HRESULT SetDescription(LPOLESTR s) override { return In(m_description, s); }
    HRESULT SetHelpFile(LPOLESTR s) override { return In(m_helpFile, s); }
    HRESULT SetHelpContext(DWORD ctx) override
    {
        m_helpContext = ctx;
        return S_OK;
    }

private:
    // A field never set reads as a null BSTR, as on Windows.
    struct Text {
        std::u16string value;
        bool set = false;
    };
    // Hands out a fresh copy that the caller frees. An unset field gives S_OK with null, whereas
    // one set to an empty text gives an allocated BSTR of length 0.
    static HRESULT Out(const Text& t, BSTR* p)
    {
        if (!p)
            return E_INVALIDARG;
        *p = nullptr;
        if (!t.set)
            return S_OK;
        *p = SysAllocStringLen(t.value.data(), static_cast<UINT>(t.value.size()));
        return *p ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT In(Text& t, LPCOLESTR s)
    {
        try {
            // The copy is built before it is assigned, so running out of memory leaves the old
            // text and flag intact.
            t.value = s ? std::u16string(s) : std::u16string();
            t.set = s != nullptr;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

    // Starts at 1, the reference that CreateErrorInfo passes to its caller.
    std::atomic<LONG> m_refs{1};
    GUID m_guid = GUID_NULL;
    Text m_source, m_description, m_helpFile;
    DWORD m_helpContext = 0;
};

// The thread's slot; whatever is left at thread exit is released.
struct ErrorSlot {
    IErrorInfo* info = nullptr;
    ~ErrorSlot()
    {
        if (info)
            info->Release();
    }
};
thread_local ErrorSlot t_errorSlot;

} // namespace

HRESULT SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo)
{
    if (dwReserved != 0)
        return E_INVALIDARG;
    // Taken before the old object is released, so setting the object already in the slot cannot
    // destroy it. A null perrinfo just empties the slot.
    if (perrinfo)
        perrinfo->AddRef();
    IErrorInfo* old = t_errorSlot.info;
    t_errorSlot.info = perrinfo;
    if (old)
        old->Release(); // after the swap: the old object's release may set a new error itself
    return S_OK;
}

HRESULT GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo)
{
    if (!pperrinfo)
        return E_INVALIDARG;
    *pperrinfo = nullptr;
    if (dwReserved != 0)
        return E_INVALIDARG;
    *pperrinfo = t_errorSlot.info;
    // The slot's reference passes to the caller without an AddRef, so a second call finds nothing
    // and returns S_FALSE.
    t_errorSlot.info = nullptr;
    return *pperrinfo ? S_OK : S_FALSE;
}

HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo)
{
    if (!pperrinfo)
        return E_INVALIDARG;
    auto* obj = new (std::nothrow) ErrorObject;
    *pperrinfo = obj;
    return obj ? S_OK : E_OUTOFMEMORY;
}

#pragma once
// A stand-in for the driver class, built on the real driver core: it supplies
// what the core asks of the driver class (identity, error reporter, hooks,
// session, class name, child collections) so the core can be tested on its own,
// with every hook observable.
//
//     CComPtr<CFakeDriver> driver;
//     ASSERT_EQ(CFakeDriver::Create(&driver), S_OK);
//     CFakeCall call(*driver, kSomeContext);  // as a member wrapper would
//     driver->get_Simulate(&flag);

#include "com/identity/DorvexIds.h"
#include "core/driver/DriverObject.h"
#include "com/errors/DorvexErrorReporter.h"

#include <comlib/comlib.h>
#include <comrt/com.h>

#include <map>
#include <vector>
#include <string>

class CFakeDriver : public CDriverObject<CFakeDriver, &CLSID_Dorvex> {
public:
    BEGIN_COM_MAP(CFakeDriver)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    // A new object through CComObject; *pp holds its one reference
    // (CComPtr<CFakeDriver> p; CFakeDriver::Create(&p)). A class derived from
    // this one is made the same way: CComPtr<Derived> d; Derived::Create(&d).
    template <class T>
    static HRESULT Create(T** pp)
    {
        if (pp == nullptr)
            return E_POINTER;
        *pp = nullptr;
        CComObject<T>* object = nullptr;
        const HRESULT hr = CComObject<T>::CreateInstance(&object);
        if (FAILED(hr))
            return hr;
        object->AddRef();
        *pp = object;
        return S_OK;
    }

    CFakeDriver();
    ~CFakeDriver() override;

    // Final construction and release as the driver class does them.
    HRESULT FinalConstruct() override;
    void FinalRelease() override;

    // Hooks of the driver class; each counts its calls.
    HRESULT InitializeState() override;
    HRESULT CloseState() override;
    HRESULT ResetState() override;
    HRESULT OnFinalConstruct() override;
    void OnFinalRelease() override;

    HRESULT GetExtraPhysicalNames(const std::string& collectionName, std::vector<std::string>& names) override;
    IIoSession* GetIoSession() override { return m_ioSession; }
    IErrorReporter* GetErrorReporter() override { return m_reporter; }
    const std::string& GetDriverClassName() override;
    const CChildCollectionDescriptor* const* GetChildCollectionDescriptors() override { return m_descriptors; }

    // --- test controls ---
    void SetIoSession(IIoSession* session) { m_ioSession = session; }
    CDorvexErrorReporter* Reporter() { return m_reporter; }
    // Null-terminated; must outlive the driver's use of it (default: none).
    void SetChildCollectionDescriptors(const CChildCollectionDescriptor* const* descriptors)
    {
        m_descriptors = descriptors;
    }
    // Names added to a child collection beyond its defaults, and the result of asking.
    std::map<std::string, std::vector<std::string>> extraPhysicalNames;
    HRESULT extraPhysicalNamesResult = S_OK;
    void SetInitializeStateResult(HRESULT hr) { m_initializeStateResult = hr; }
    // The four fields of the identity reply, as the identity query stores them.
    void SetIdentityReply(const std::string& manufacturer, const std::string& model, const std::string& serial,
                          const std::string& firmware);
    void SetOnFinalConstructResult(HRESULT hr) { m_onFinalConstructResult = hr; }

    // Puts the driver in the state a successful Initialize leaves: flags at
    // the given values, the same values recorded as the initial flags,
    // Initialized true and the node tree set up.
    // Defaults to the values Initialize starts from.
    using InitialFlags = SInherentFlags;
    HRESULT MarkInitialized(const InitialFlags& flags, const std::string& model = "7452P");
    HRESULT MarkInitialized() { return MarkInitialized(InitialFlags{}); }
    // Undoes MarkInitialized as far as the node tree and the flag go.
    void MarkClosed();

    int initializeStateCalls = 0;
    int closeStateCalls = 0;
    int resetStateCalls = 0;
    int onFinalConstructCalls = 0;
    int onFinalReleaseCalls = 0;

private:
    CDorvexErrorReporter* m_reporter = nullptr;
    IIoSession* m_ioSession = nullptr;
    const CChildCollectionDescriptor* const* m_descriptors;
    HRESULT m_initializeStateResult = S_OK;
    HRESULT m_onFinalConstructResult = S_OK;
};

// What a member wrapper does around one call: the object lock for the whole
// call and the member's descriptor on the call-context list.
class CFakeCall {
public:
    CFakeCall(CFakeDriver& driver, const CCallContext& context)
        : m_lock(&driver), m_context(*driver.GetDriver(), context)
    {}

private:
    CComObjectRootEx<CComMultiThreadModel>::ObjectLock m_lock;
    CCallContextScope m_context;
};

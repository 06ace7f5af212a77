/*
 * Registers a hand-written class factory for CLSID_Dorvex for the lifetime of a
 * ClassObjectRegistration. CoCreateInstance reaches the factory through the class table, and the
 * factory passes the request to the Creator function it was given.
 */
#include "fakes/dorvexclass/DorvexClassObject.h"

#include "fakes/driver/DorvexRegistration.h"

#include <stdexcept>

class ClassObjectRegistration::Factory final : public IClassFactory {
public:
    explicit Factory(Creator creator) : m_creator(creator) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory)
            return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        // The count is kept in a local because the member is gone after delete.
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        *ppv = nullptr;
        return outer != nullptr ? CLASS_E_NOAGGREGATION : m_creator(riid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    Creator m_creator;
    std::atomic<ULONG> m_references{1};
};

ClassObjectRegistration::ClassObjectRegistration(Creator creator) : m_factory(new Factory(creator))
{
    UseTemporaryRegistryWithDorvexProgId();
    if (FAILED(CoRegisterClassObject(CLSID_Dorvex, m_factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie))) {
        // The destructor does not run when the constructor throws, so the factory's initial
        // reference is released here.
        m_factory->Release();
        throw std::runtime_error("cannot register the Dorvex class object");
    }
}

ClassObjectRegistration::~ClassObjectRegistration()
{
    // Revoking drops the class table's reference; the release after it gives up the one held since
    // construction.
    CoRevokeClassObject(m_cookie);
    m_factory->Release();
}

/*
 * Construction first fetches the process's own table and only then registers Factory under the
 * same CLSID, so that later activations reach Factory, which hands out Table. Table passes calls
 * on to m_real unless the fault chosen through Inject names the call at hand. Both read m_fault
 * through their owner at the moment of the call, so a fault can be set or cleared between two
 * calls.
 */
#include "fakes/dorvexclass/FaultyInterfaceTable.h"

#include <stdexcept>

// Both objects live exactly as long as their FaultyInterfaceTable; references are not counted.
class FaultyInterfaceTable::Table final : public IGlobalInterfaceTable {
public:
    explicit Table(FaultyInterfaceTable& owner) : m_owner(owner) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = riid == IID_IUnknown || riid == IID_IGlobalInterfaceTable ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    // Constant counts: a client's last Release deletes nothing, since the owner's destructor
    // deletes both objects.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT RegisterInterfaceInGlobal(IUnknown* unknown, REFIID riid, DWORD* cookie) override
    {
        // The real table is not asked, so no entry is made and *cookie keeps the caller's value.
        if (m_owner.m_fault == Fault::Register)
            return E_OUTOFMEMORY;
        return m_owner.m_real->RegisterInterfaceInGlobal(unknown, riid, cookie);
    }
    HRESULT RevokeInterfaceFromGlobal(DWORD cookie) override
    {
        // The entry still goes, so that the object it holds dies as it would have.
        const HRESULT hr = m_owner.m_real->RevokeInterfaceFromGlobal(cookie);
        return m_owner.m_fault == Fault::Revoke ? E_INVALIDARG : hr;
    }
    HRESULT GetInterfaceFromGlobal(DWORD cookie, REFIID riid, void** ppv) override
    {
        if (m_owner.m_fault == Fault::Get) {
            *ppv = nullptr;
            // The entry stays in the real table: once the fault is cleared, the same cookie can be
            // used again.
            return E_INVALIDARG;
        }
        return m_owner.m_real->GetInterfaceFromGlobal(cookie, riid, ppv);
    }

private:
    FaultyInterfaceTable& m_owner;
};

class FaultyInterfaceTable::Factory final : public IClassFactory {
public:
    explicit Factory(FaultyInterfaceTable& owner) : m_owner(owner) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = riid == IID_IUnknown || riid == IID_IClassFactory ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown*, REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        if (m_owner.m_fault == Fault::Create)
            return E_OUTOFMEMORY;
        // Every successful call gives out the same Table; an interface it lacks gives
        // E_NOINTERFACE and a null *ppv.
        return m_owner.m_table->QueryInterface(riid, ppv);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    FaultyInterfaceTable& m_owner;
};

FaultyInterfaceTable::FaultyInterfaceTable() : m_table(new Table(*this)), m_factory(new Factory(*this))
{
    // The order matters: with Factory registered first, this activation could return our own Table
    // as m_real, and its calls would then forward to themselves without end.
    if (FAILED(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_ALL, IID_IGlobalInterfaceTable,
                                reinterpret_cast<void**>(&m_real))) ||
        FAILED(CoRegisterClassObject(CLSID_StdGlobalInterfaceTable, m_factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                     &m_cookie)))
        throw std::runtime_error("cannot put a global interface table in front of the process's own");
}

FaultyInterfaceTable::~FaultyInterfaceTable()
{
    // The registration still refers to m_factory, so it has to go before the deletes.
    CoRevokeClassObject(m_cookie);
    if (m_real != nullptr)
        m_real->Release();
    delete m_factory;
    delete m_table;
}

#include "com/module/DorvexObjectMap.h"

#include "com/driver/Dorvex.h"

#include <comlib/comlib.h>

namespace {

// The standard class factory, cached: the module's reference does not count as a lock, a client's does.
using CachedFactoryCreator = CComCreator<CComObjectCached<CComClassFactory>>;

} // namespace

HRESULT CDorvexObjectMap::GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) noexcept
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualCLSID(rclsid, CLSID_Dorvex))
        return CLASS_E_CLASSNOTAVAILABLE;
    if (m_factory == nullptr) {
        HRESULT hr =
            CachedFactoryCreator::CreateInstance(reinterpret_cast<void*>(&Dorvex::_CreatorClass::CreateInstance),
                                                 IID_IUnknown, reinterpret_cast<void**>(&m_factory));
        if (FAILED(hr))
            return hr;
    }
    return m_factory->QueryInterface(riid, ppv);
}

void CDorvexObjectMap::Term() noexcept
{
    if (m_factory != nullptr)
        m_factory->Release();
    m_factory = nullptr;
}

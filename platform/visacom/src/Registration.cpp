// Loading the library makes its classes creatable: the class objects are registered with the COM runtime under
// both resource-manager identifiers and the formatted-I/O identifier, and revoked when the library unloads.
#include "FormattedIO.h"
#include "ResourceManager.h"

#include <array>

namespace {

class CVisaComRegistrar {
public:
    CVisaComRegistrar()
    {
        Register(CLSID_ResourceManager, &CVisaResourceManager::GetClassObject, 0);
        Register(CLSID_ResourceManagerAlt, &CVisaResourceManager::GetClassObject, 1);
        Register(CLSID_FormattedIO488, &CVisaFormattedIO::GetClassObject, 2);
    }
    ~CVisaComRegistrar()
    {
        for (DWORD cookie : m_cookies)
            if (cookie != 0)
                CoRevokeClassObject(cookie);
    }
    CVisaComRegistrar(const CVisaComRegistrar&) = delete;
    CVisaComRegistrar& operator=(const CVisaComRegistrar&) = delete;

private:
    void Register(REFCLSID clsid, HRESULT (*getClassObject)(REFIID, void**), size_t slot)
    {
        IUnknown* factory = nullptr;
        if (SUCCEEDED(getClassObject(IID_IUnknown, reinterpret_cast<void**>(&factory))) && factory) {
            CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookies[slot]);
            factory->Release();
        }
    }
    std::array<DWORD, 3> m_cookies{};
};

CVisaComRegistrar g_registrar;

} // namespace

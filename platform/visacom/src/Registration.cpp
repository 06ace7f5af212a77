// Loading the library makes its classes creatable: the class objects are registered with the COM runtime under
// both resource-manager identifiers and the formatted-I/O identifier, and revoked when the library unloads.
#include "FormattedIO.h"
#include "ResourceManager.h"

#include <visacom/server.h>

#include <array>
#include <mutex>

namespace {

struct ClassRow {
    const CLSID* clsid;
    HRESULT (*getClassObject)(REFIID, void**);
};

constexpr std::array<ClassRow, 3> kClasses{{
    {&CLSID_ResourceManager, &CVisaResourceManager::GetClassObject},
    {&CLSID_ResourceManagerAlt, &CVisaResourceManager::GetClassObject},
    {&CLSID_FormattedIO488, &CVisaFormattedIO::GetClassObject},
}};

struct Registration {
    std::mutex mutex;
    std::array<DWORD, kClasses.size()> cookies{};
};

Registration& TheRegistration()
{
    static Registration registration;
    return registration;
}

void Revoke()
{
    Registration& registration = TheRegistration();
    std::lock_guard lock(registration.mutex);
    for (DWORD& cookie : registration.cookies) {
        if (cookie != 0)
            CoRevokeClassObject(cookie);
        cookie = 0;
    }
}

// The classes are there as soon as the library is loaded, and gone before its code is unloaded.
__attribute__((constructor)) void RegisterAtLoad()
{
    VisaComServerRegister();
}
__attribute__((destructor)) void RevokeAtUnload()
{
    Revoke();
}

} // namespace

HRESULT VisaComServerRegister()
{
    Registration& registration = TheRegistration();
    std::lock_guard lock(registration.mutex);
    HRESULT result = S_OK;
    for (std::size_t slot = 0; slot < kClasses.size(); ++slot) {
        if (registration.cookies[slot] != 0)
            continue;
        IUnknown* factory = nullptr;
        HRESULT hr = kClasses[slot].getClassObject(IID_IUnknown, reinterpret_cast<void**>(&factory));
        if (SUCCEEDED(hr) && factory) {
            hr = CoRegisterClassObject(*kClasses[slot].clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                       &registration.cookies[slot]);
            factory->Release();
        }
        if (FAILED(hr) && SUCCEEDED(result))
            result = hr;
    }
    return result;
}

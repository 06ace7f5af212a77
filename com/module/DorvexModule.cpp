#include "com/module/DorvexModule.h"

#include "com/interfaces/DorvexLibrary.h"

#include <comlib/module.h>
#include <comrt/module.h>

CDorvexModule::CDorvexModule() noexcept : m_libid(LIBID_DorvexLib)
{
    m_initialized = SUCCEEDED(m_lock.Init());
}

CDorvexModule::~CDorvexModule()
{
    m_objectMap.Term();
    if (m_initialized)
        m_lock.Term();
}

LONG CDorvexModule::Lock() noexcept
{
    return _pAtlModule->Lock();
}

LONG CDorvexModule::Unlock() noexcept
{
    return _pAtlModule->Unlock();
}

LONG CDorvexModule::GetLockCount() const noexcept
{
    return _pAtlModule->GetLockCount();
}

void CDorvexModule::AddCommonRGSReplacements(RegistryReplacements& replacements) const
{
    replacements["APPID"] = RegistryGuidText(AppId());
}

HRESULT CDorvexModule::GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) noexcept
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    // Without its lock the module cannot make the factory safely; Windows would not have loaded it at all.
    if (!m_initialized)
        return E_OUTOFMEMORY;
    m_lock.Lock();
    HRESULT hr = m_objectMap.GetClassObject(rclsid, riid, ppv);
    m_lock.Unlock();
    return hr;
}

CDorvexModule& DorvexModule()
{
    static CDorvexModule module;
    return module;
}

std::string DorvexRegistrationPath()
{
    return COMRT_THIS_MODULE_REGISTRATION_PATH();
}

namespace {

// The load work: the module object exists before any export is called.
__attribute__((constructor)) void LoadDorvexModule()
{
    DorvexModule();
}

} // namespace

// Utility and operation members, and the instrument-status check.

#include "core/driver/Driver.h"

HRESULT CDriver::Disable()
{
    return E_NOTIMPL;
}

HRESULT CDriver::ErrorQuery(LONG* errorCode, BSTR* errorMessage)
{
    return E_NOTIMPL;
}

HRESULT CDriver::LockObject()
{
    return E_NOTIMPL;
}

HRESULT CDriver::Reset()
{
    return E_NOTIMPL;
}

HRESULT CDriver::ResetWithDefaults()
{
    return E_NOTIMPL;
}

HRESULT CDriver::SelfTest(LONG* testResult, BSTR* testMessage)
{
    return E_NOTIMPL;
}

HRESULT CDriver::UnlockObject()
{
    return E_NOTIMPL;
}

HRESULT CDriver::InvalidateAllAttributes()
{
    if (GetRoot() != nullptr)
        GetRoot()->InvalidateCache();
    return S_OK;
}

HRESULT CDriver::ClearInterchangeWarnings()
{
    return E_NOTIMPL;
}

HRESULT CDriver::GetNextInterchangeWarning(BSTR* val)
{
    return E_NOTIMPL;
}

HRESULT CDriver::ResetInterchangeCheck()
{
    return E_NOTIMPL;
}

HRESULT CDriver::GetNextCoercionRecord(BSTR* val)
{
    return E_NOTIMPL;
}

HRESULT CDriver::AttachToExistingCSession()
{
    return E_NOTIMPL;
}

HRESULT CDriver::ApplyInitialSettings()
{
    return E_NOTIMPL;
}

HRESULT CDriver::CheckInstrumentStatus()
{
    if (!m_queryInstrumentStatus)
        return S_OK;
    return E_NOTIMPL;
}

// Initialize and Close, and the four I/O steps they use.

#include "core/driver/Driver.h"

HRESULT CDriver::Initialize(BSTR resourceName, VARIANT_BOOL idQuery, VARIANT_BOOL reset, BSTR optionString)
{
    return E_NOTIMPL;
}

HRESULT CDriver::ProcessInitializeArguments(BSTR resourceName, BSTR optionString)
{
    return E_NOTIMPL;
}

HRESULT CDriver::Close()
{
    return E_NOTIMPL;
}

HRESULT CDriver::QueryIdentity()
{
    return E_NOTIMPL;
}

HRESULT CDriver::OpenIo()
{
    return E_NOTIMPL;
}

HRESULT CDriver::ClearStatus()
{
    return E_NOTIMPL;
}

HRESULT CDriver::CloseIo()
{
    return E_NOTIMPL;
}

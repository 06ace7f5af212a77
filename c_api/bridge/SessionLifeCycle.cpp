// init and close: the driver object created, initialised and registered under a new session; closed and revoked.
#include "c_api/bridge/SessionBridge.h"

#include "c_api/bridge/KeptRecords.h"
#include "c_api/status/DorvexStatus.h"

#include <ivi/driver.h>

#include <new>

namespace {

VARIANT_BOOL ToVariantBool(ViBoolean value)
{
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

ViStatus Initialize(IIviDriver& driver, ViConstString resourceName, ViBoolean idQuery, ViBoolean reset,
                    ViConstString optionString, HRESULT& result)
{
    try {
        // A null resource name stays null for the driver to refuse; a null option string is the empty one.
        const CComBSTR resource(resourceName);
        const CComBSTR options(optionString ? optionString : "");
        ClearThreadErrorInfo();
        result = driver.Initialize(resource, ToVariantBool(idQuery), ToVariantBool(reset), options);
        return VI_SUCCESS;
    } catch (const std::bad_alloc&) {
        return SetSessionError(VI_NULL, IVI_ERROR_OUT_OF_MEMORY, "Could not allocate necessary memory.");
    }
}

} // namespace

ViStatus InitWithOptionsImpl(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset, ViConstString optionString,
                             ViSession* vi) noexcept
{
    if (vi == nullptr)
        return IVI_ERROR_NULL_POINTER; // recording nothing: the thread's record is the caller's last failure
    *vi = VI_NULL;
    CComPtr<IUnknown> object;
    const HRESULT created = CreateDriverInstance(&object);
    if (FAILED(created) || !object)
        return CreationFailure(VI_NULL, created);
    CComQIPtr<IIviDriver> driver(object);
    if (!driver)
        return CreationFailure(VI_NULL, E_NOINTERFACE);
    HRESULT hr = S_OK;
    ViStatus status = Initialize(*driver, resourceName, idQuery, reset, optionString, hr);
    if (status != VI_SUCCESS)
        return status;
    if (FAILED(hr))
        return HResultToStatus(VI_NULL, hr); // the object dies with the local references
    ViSession session = VI_NULL;
    status = RegisterDriverSession(object, &session);
    if (status != VI_SUCCESS) {
        // The driver was opened for a session that could not be made: close it again, keeping the recorded failure.
        driver->Close();
        ClearThreadErrorInfo();
        return status;
    }
    *vi = session;
    return HResultToStatus(session, hr);
}

ViStatus CloseImpl(ViSession vi) noexcept
{
    CComPtr<IUnknown> object;
    const ViStatus status = GetSessionDriver(vi, &object);
    if (status != VI_SUCCESS)
        return status;
    CComQIPtr<IIviDriver> driver(object);
    MarkSessionClosing(vi);
    ClearThreadErrorInfo();
    const ViStatus closed = HResultToStatus(vi, driver ? driver->Close() : E_NOINTERFACE);
    const ViStatus disposed = DisposeDriverSession(vi);
    ForgetSessionClosing(vi);
    DropKeptRecords(vi);
    return closed != VI_SUCCESS ? closed : disposed;
}

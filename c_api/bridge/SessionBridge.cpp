#include "c_api/bridge/SessionBridge.h"

#include "c_api/bridge/ComApartment.h"
#include "c_api/status/DorvexStatus.h"
#include "com/identity/DorvexIds.h"

#include <comrt/git.h>
#include <comrt/hresult_names.h>
#include <comrt/registry.h>

#include <cstdint>
#include <new>
#include <string>

namespace {

// The session's data value holds the table cookie, zero-extended.
ViAddr CookieToData(DWORD cookie)
{
    return reinterpret_cast<ViAddr>(static_cast<std::uintptr_t>(cookie));
}

DWORD DataToCookie(ViAddr data)
{
    return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(data) & 0xFFFFFFFFu);
}

// The process's global interface table, made afresh for each step that needs it.
HRESULT OpenTable(CComPtr<IGlobalInterfaceTable>& table) noexcept
{
    return CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_ALL, IID_IGlobalInterfaceTable,
                            reinterpret_cast<void**>(&table));
}

} // namespace

HRESULT CreateDriverInstance(IUnknown** driver) noexcept
{
    *driver = nullptr;
    const HRESULT hr = EnsureComInitialized();
    if (FAILED(hr))
        return hr;
    SetErrorInfo(0, nullptr); // what CreationFailure finds there is this creation's
    return CoCreateInstance(CLSID_Dorvex, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(driver));
}

ViStatus CreationFailure(ViSession vi, HRESULT hr) noexcept
{
    const HRESULT result = FAILED(hr) ? hr : E_NOINTERFACE;
    try {
        // What the COM runtime or the registry said about the failure: the file, folder or library, and the cause.
        const std::string described = TakeErrorDescription();
        std::string text = "Could not create the IVI-COM driver (result " + ComRtHresultText(result) + ")";
        if (result == REGDB_E_CLASSNOTREG)
            text += ": the class Dorvex.Dorvex is not registered in " + ComRtRegistryFolders() +
                    ". Register libdorvex.so there with 'comrt-regsvr register libdorvex.so', or set "
                    "COMRT_REGISTRY_DIR to the folder where it is registered.";
        else if (!described.empty())
            text += ": " + described;
        else
            text += ".";
        return SetSessionError(vi, DORVEX_ERROR_UNMAPPED_HRESULT, text);
    } catch (const std::bad_alloc&) {
        return SetSessionError(vi, DORVEX_ERROR_UNMAPPED_HRESULT, "Could not create the IVI-COM driver.");
    }
}

ViStatus RegisterDriverSession(IUnknown* driver, ViSession* vi) noexcept
{
    *vi = VI_NULL;
    ViSession session = VI_NULL;
    ViStatus status = IviSession_New(&session);
    if (status != VI_SUCCESS)
        return status;
    CComPtr<IGlobalInterfaceTable> table;
    DWORD cookie = 0;
    bool registered = false;
    if (FAILED(OpenTable(table))) {
        status = SetSessionError(VI_NULL, IVI_ERROR_CANNOT_RECOVER, kTextNoTable);
    } else if (FAILED(table->RegisterInterfaceInGlobal(driver, IID_IUnknown, &cookie))) {
        status = SetSessionError(VI_NULL, IVI_ERROR_CANNOT_RECOVER, kTextCannotRegister);
    } else {
        registered = true;
        status = IviSession_SetDataPtr(session, CookieToData(cookie));
    }
    if (status == VI_SUCCESS) {
        *vi = session;
        return VI_SUCCESS;
    }
    // Nothing half-made stays behind: the session would hold no driver that anyone could close.
    if (registered)
        table->RevokeInterfaceFromGlobal(cookie);
    IviSession_Dispose(session);
    return status;
}

ViStatus GetSessionDriver(ViSession vi, IUnknown** driver) noexcept
{
    *driver = nullptr;
    const CIviSessionLock lock(vi);
    if (FAILED(EnsureComInitialized()))
        return SetSessionError(vi, IVI_ERROR_CANNOT_RECOVER, kTextNoCom);
    ViAddr data = nullptr;
    // A handle that names no session: the library's status as it is, with nothing recorded, so that what the
    // caller's last failure recorded (an init's, say) stays for GetError.
    const ViStatus status = IviSession_GetDataPtr(vi, &data);
    if (status != VI_SUCCESS)
        return status;
    CComPtr<IGlobalInterfaceTable> table;
    if (FAILED(OpenTable(table)))
        return SetSessionError(vi, IVI_ERROR_CANNOT_RECOVER, kTextNoTable);
    if (FAILED(table->GetInterfaceFromGlobal(DataToCookie(data), IID_IUnknown, reinterpret_cast<void**>(driver))) ||
        *driver == nullptr)
        return SetSessionError(vi, IVI_ERROR_CANNOT_RECOVER, kTextCannotRetrieve);
    return VI_SUCCESS;
}

ViStatus DisposeDriverSession(ViSession vi) noexcept
{
    ViAddr data = nullptr;
    const ViStatus status = IviSession_GetDataPtr(vi, &data);
    if (status != VI_SUCCESS)
        return status;
    ViStatus tableStatus = VI_SUCCESS;
    CComPtr<IGlobalInterfaceTable> table;
    if (FAILED(OpenTable(table)))
        tableStatus = SetSessionError(vi, IVI_ERROR_CANNOT_RECOVER, kTextNoTable);
    else if (FAILED(table->RevokeInterfaceFromGlobal(DataToCookie(data))))
        tableStatus = SetSessionError(vi, IVI_ERROR_CANNOT_RECOVER, kTextCannotRevoke);
    const ViStatus disposed = IviSession_Dispose(vi);
    return tableStatus != VI_SUCCESS ? tableStatus : disposed;
}

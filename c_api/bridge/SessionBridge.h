#pragma once
// One IVI-C session bound to one driver object: the object lives in the process's global interface table, the
// session's data value holds its cookie. Every call fetches the object under the session lock and calls it with the
// lock released, so calls on one session may overlap; the driver object serialises them.

#include <comlib/comlib.h>
#include <comrt/com.h>
#include <ivicshared/ivisession.h>

#include "c_api/status/SessionError.h"

// The texts recorded for failures of the global interface table and of joining COM.
inline constexpr const char* kTextNoTable = "Could not access global interface table.";
inline constexpr const char* kTextCannotRegister =
    "Could not register IVI-COM driver pointer in global interface table.";
inline constexpr const char* kTextCannotRetrieve =
    "Could not retrieve pointer to IVI-COM driver from global interface table.";
inline constexpr const char* kTextCannotRevoke = "Could not remove IVI-COM driver pointer from global interface table.";
inline constexpr const char* kTextNoCom = "Could not initialize COM.";

// Holds the lock of a non-zero session until the end of the scope.
class CIviSessionLock {
public:
    explicit CIviSessionLock(ViSession vi) noexcept : m_vi(vi)
    {
        if (m_vi != VI_NULL)
            IviSession_Lock(m_vi, nullptr); // status ignored: the lookup reports a bad handle itself
    }
    ~CIviSessionLock()
    {
        if (m_vi != VI_NULL)
            IviSession_Unlock(m_vi, nullptr);
    }
    CIviSessionLock(const CIviSessionLock&) = delete;
    CIviSessionLock& operator=(const CIviSessionLock&) = delete;

private:
    ViSession m_vi;
};

// Takes stale error information off the thread, so that what a call records is what that call left.
inline void ClearThreadErrorInfo() noexcept
{
    SetErrorInfo(0, nullptr);
}

// A new driver object (IUnknown) through CoCreateInstance of the coclass, after joining COM.
HRESULT CreateDriverInstance(IUnknown** driver) noexcept;
// DORVEX_ERROR_UNMAPPED_HRESULT for a driver object that could not be created, recorded with a text naming hr.
ViStatus CreationFailure(ViSession vi, HRESULT hr) noexcept;

// A new session holding the driver in the global interface table. On failure nothing of it is left: the table entry
// is revoked, the session disposed, *vi is VI_NULL and the table's texts are recorded with VI_NULL.
ViStatus RegisterDriverSession(IUnknown* driver, ViSession* vi) noexcept;

// The session's driver object, with a reference for the caller.
ViStatus GetSessionDriver(ViSession vi, IUnknown** driver) noexcept;

// Revokes the session's table entry and disposes of the session.
ViStatus DisposeDriverSession(ViSession vi) noexcept;

// The session's driver as interface I, with a reference for the caller; a failed query is mapped and recorded.
template <class I>
ViStatus GetSessionInterface(ViSession vi, I** out) noexcept
{
    *out = nullptr;
    CComPtr<IUnknown> driver;
    const ViStatus status = GetSessionDriver(vi, &driver);
    if (status != VI_SUCCESS)
        return status;
    ClearThreadErrorInfo();
    return HResultToStatus(vi, driver->QueryInterface(uuidof<I>(), reinterpret_cast<void**>(out)));
}

// The bodies of init and close.
ViStatus InitWithOptionsImpl(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset, ViConstString optionString,
                             ViSession* vi) noexcept;
ViStatus CloseImpl(ViSession vi) noexcept;

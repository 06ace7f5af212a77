#include "c_api/status/SessionError.h"

#include "c_api/status/DorvexStatus.h"
#include "c_api/status/StatusMaps.h"

#include <comlib/comlib.h>
#include <ivicshared/ivisession.h>

#include <new>
#include <string>

ViStatus SetSessionError(ViSession vi, ViStatus status, std::string_view text) noexcept
{
    try {
        const std::string copy(text);
        IviSession_SetError(vi, status, copy.c_str());
    } catch (const std::bad_alloc&) {
        // Recording is best effort; the caller still gets its status.
    }
    return status;
}

ViStatus SetSessionErrorFromErrorInfo(ViSession vi, ViStatus status) noexcept
{
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return status;
    std::string text;
    try {
        CComBSTR description;
        if (SUCCEEDED(info->GetDescription(&description)))
            text = NarrowFromBstr(description);
    } catch (const std::bad_alloc&) {
        text.clear(); // an unreadable description counts as empty
    }
    return SetSessionError(vi, status, text);
}

ViStatus SetUnmappedSessionError(ViSession vi) noexcept
{
    return SetSessionErrorFromErrorInfo(vi, DORVEX_ERROR_UNMAPPED_HRESULT);
}

ViStatus HResultToStatus(ViSession vi, HRESULT hr) noexcept
{
    if (hr == S_OK)
        return VI_SUCCESS;
    ViStatus status = VI_SUCCESS;
    bool mapped = false;
    try {
        mapped = FindHResultStatus(hr, status);
    } catch (const std::bad_alloc&) {
        // The map could not be built: the result stays unmapped.
    }
    return mapped ? SetSessionErrorFromErrorInfo(vi, status) : SetUnmappedSessionError(vi);
}

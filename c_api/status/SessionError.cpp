#include "c_api/status/SessionError.h"

#include "c_api/status/DorvexStatus.h"
#include "c_api/status/StatusMaps.h"

#include <comlib/comlib.h>
#include <comrt/hresult_names.h>
#include <ivicshared/ivisession.h>

#include <mutex>
#include <new>
#include <string>
#include <unordered_set>

namespace {

struct ClosingSessions {
    std::mutex mutex;
    std::unordered_set<ViSession> sessions;
};

ClosingSessions& Closing()
{
    static ClosingSessions closing;
    return closing;
}

bool IsClosing(ViSession vi)
{
    ClosingSessions& closing = Closing();
    const std::lock_guard lock(closing.mutex);
    return closing.sessions.count(vi) != 0;
}

} // namespace

void MarkSessionClosing(ViSession vi) noexcept
{
    try {
        ClosingSessions& closing = Closing();
        const std::lock_guard lock(closing.mutex);
        closing.sessions.insert(vi);
    } catch (const std::bad_alloc&) {
        // Unmarked, a racing call's text stays on the session only.
    }
}

void ForgetSessionClosing(ViSession vi) noexcept
{
    ClosingSessions& closing = Closing();
    const std::lock_guard lock(closing.mutex);
    closing.sessions.erase(vi);
}

ViStatus SetSessionError(ViSession vi, ViStatus status, std::string_view text) noexcept
{
    try {
        const std::string copy(text);
        // A call that fails because its session is closing (the mark is set before the driver closes, so such a
        // failure always sees it) keeps its text on the thread too: the session may be gone, or another caller may
        // have taken its record, before this caller asks. A session already gone takes no record at all.
        const bool closing = vi != VI_NULL && IsClosing(vi);
        if ((IviSession_SetError(vi, status, copy.c_str()) == IVI_ERROR_INVALID_SESSION_HANDLE || closing) &&
            vi != VI_NULL)
            IviSession_SetError(VI_NULL, status, copy.c_str());
    } catch (const std::bad_alloc&) {
        // Recording is best effort; the caller still gets its status.
    }
    return status;
}

namespace {

// The description of the thread's error information, taking it off the thread; false when there was none.
bool TakeDescription(std::string& text) noexcept
{
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return false;
    try {
        CComBSTR description;
        if (SUCCEEDED(info->GetDescription(&description)))
            text = NarrowFromBstr(description);
    } catch (const std::bad_alloc&) {
        text.clear(); // an unreadable description counts as empty
    }
    return true;
}

// Records the description of the thread's error information under status, taking it off the thread; false when
// there was none.
bool RecordErrorInfo(ViSession vi, ViStatus status) noexcept
{
    std::string text;
    if (!TakeDescription(text))
        return false;
    SetSessionError(vi, status, text);
    return true;
}

} // namespace

std::string TakeErrorDescription() noexcept
{
    std::string text;
    TakeDescription(text);
    return text;
}

ViStatus SetSessionErrorFromErrorInfo(ViSession vi, ViStatus status) noexcept
{
    RecordErrorInfo(vi, status);
    return status;
}

ViStatus SetUnmappedSessionError(ViSession vi) noexcept
{
    return SetSessionErrorFromErrorInfo(vi, DORVEX_ERROR_UNMAPPED_HRESULT);
}

std::string UnmappedResultText(HRESULT hr)
{
    return "Unexpected result " + ComRtHresultText(hr) + " from the driver.";
}

ViStatus HResultToStatus(ViSession vi, HRESULT hr) noexcept
{
    if (hr == S_OK)
        return VI_SUCCESS;
    ViStatus status = DORVEX_ERROR_UNMAPPED_HRESULT;
    bool mapped = false;
    try {
        mapped = FindHResultStatus(hr, status);
    } catch (const std::bad_alloc&) {
        // The map could not be built: the result stays unmapped.
    }
    if (RecordErrorInfo(vi, status))
        return status;
    // Bare warnings, E_NOTIMPL, S_FALSE and the like: the status's own text, so that GetError describes every
    // non-zero status.
    try {
        if (mapped)
            return SetSessionError(vi, status, GetStatusMessage(status));
        return SetSessionError(vi, status, UnmappedResultText(hr));
    } catch (const std::bad_alloc&) {
        return status;
    }
}

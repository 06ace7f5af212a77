#pragma once
// Turning a COM member's result into an IVI-C status, with the member's error description recorded on the
// IVI-C session (or, for VI_NULL or a session closed meanwhile, on the calling thread) for GetError to return.

#include <comrt/com.h>
#include <ivicshared/visatype.h>

#include <string>
#include <string_view>

// Records text under status; returns status whatever the recording does. While vi is being closed the text goes to
// the calling thread as well, since the session and what it holds may be gone before the caller asks for it.

ViStatus SetSessionError(ViSession vi, ViStatus status, std::string_view text) noexcept;

// Brackets the close of vi: from Mark (before the driver closes) to Forget (after the session is disposed of).
void MarkSessionClosing(ViSession vi) noexcept;
void ForgetSessionClosing(ViSession vi) noexcept;

// Records the description of the thread's COM error information under status, taking the information off
// the thread; records nothing when there is none. Returns status.
ViStatus SetSessionErrorFromErrorInfo(ViSession vi, ViStatus status) noexcept;

// The description of the thread's COM error information, taking the information off the thread; empty when there
// is none.
std::string TakeErrorDescription() noexcept;

// SetSessionErrorFromErrorInfo with DORVEX_ERROR_UNMAPPED_HRESULT.
ViStatus SetUnmappedSessionError(ViSession vi) noexcept;

// The text recorded for a result outside the status map that left no error information.
std::string UnmappedResultText(HRESULT hr);

// S_OK gives 0 and leaves the thread's error information alone; every other result is mapped and, warnings
// included, recorded from the error information, or with the status's own text when the member left none.
ViStatus HResultToStatus(ViSession vi, HRESULT hr) noexcept;

// Failures of the stand-in leave a description on the calling thread (IErrorInfo), as VISA-COM does.
#pragma once

#include <comrt/com.h>

#include <string>

// Sets the thread's error object (source "VISA-COM", the interface, the description) and returns hr.
HRESULT VisaComFail(HRESULT hr, REFIID iid, const std::string& description);
// E_POINTER with "A required pointer argument is null." on the thread.
HRESULT VisaComNullPointer();

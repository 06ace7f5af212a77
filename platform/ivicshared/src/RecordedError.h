#pragma once
// One recorded error (status and text) and its delivery through a caller's buffer.

#include <ivicshared/visatype.h>

#include <string>

struct CRecordedError {
    ViStatus code = VI_SUCCESS;
    std::string text;

    void Set(ViStatus status, const ViChar* description) // may throw std::bad_alloc
    {
        text = description ? description : "";
        code = status;
    }
    void Clear() noexcept
    {
        code = VI_SUCCESS;
        text.clear();
    }

    // The get-error buffer rule; clears the record once its whole text has been delivered.
    ViStatus Deliver(ViInt32 bufferSize, ViStatus* errorCode, ViChar* description);
};

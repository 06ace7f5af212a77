/*
 * Consumes the calling thread's pending COM error and yields its narrow text.
 */
#include "core/errors/ThreadErrorText.h"

#include <comrt/com.h>

std::string TakeThreadErrorText()
{
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || info == nullptr)
        return {};
    std::string description;
    BSTR text = nullptr;
    if (SUCCEEDED(info->GetDescription(&text)))
        description = NarrowFromBstr(text);
    // Still null if GetDescription stored nothing; SysFreeString ignores null.
    SysFreeString(text);
    info->Release();
    return description;
}

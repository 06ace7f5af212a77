#pragma once
// The description of the thread's error object, which is taken (released and cleared); `none` when there is none.

#include <comrt/com.h>
#include <comrt/errorinfo.h>

#include <string>

inline std::string TakeThreadErrorText(const char* none = "")
{
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK)
        return none;
    BSTR text = nullptr;
    info->GetDescription(&text);
    std::string description = NarrowFromOleStr(text);
    SysFreeString(text);
    info->Release();
    return description;
}

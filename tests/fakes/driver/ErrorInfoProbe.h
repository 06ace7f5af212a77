/*
 * Take moves the thread's error object into plain values a test can compare, and SetThreadError
 * puts one in place. GetErrorInfo clears the thread's slot, so a second Take with no new error in
 * between returns present false and the other fields at their defaults.
 */
#pragma once
// Reads (and takes) the thread's error object into plain fields.

#include <comlib/comlib.h>
#include <comrt/com.h>

#include <string>

struct ErrorInfoProbe {
    bool present = false;
    std::string description;
    std::string source;
    std::string helpFile;
    DWORD helpContext = 0;
    GUID iid = GUID_NULL;

    static ErrorInfoProbe Take()
    {
        ErrorInfoProbe probe;
        CComPtr<IErrorInfo> info;
        if (GetErrorInfo(0, &info) != S_OK || !info)
            return probe;
        probe.present = true;
        CComBSTR text;
        info->GetDescription(&text);
        probe.description = NarrowFromBstr(text);
        // The next getter overwrites the pointer without freeing the old string, so it is released
        // first.
        text.Empty();
        info->GetSource(&text);
        probe.source = NarrowFromBstr(text);
        text.Empty();
        info->GetHelpFile(&text);
        probe.helpFile = NarrowFromBstr(text);
        info->GetHelpContext(&probe.helpContext);
        info->GetGUID(&probe.iid);
        return probe;
    }
};

// Leaves an error object with the given description on the thread.
inline void SetThreadError(const std::string& description)
{
    CComPtr<ICreateErrorInfo> create;
    CreateErrorInfo(&create);
    CComBSTR text(description);
    create->SetDescription(text);
    // The object is filled through ICreateErrorInfo, but the thread's slot takes an IErrorInfo.
    CComQIPtr<IErrorInfo> info(create);
    SetErrorInfo(0, info);
}

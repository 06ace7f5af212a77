/*
 * Puts a description on the calling thread's COM error object and hands the failure code back, so
 * that a method can report and return in one statement.
 */
#include "ErrorDescription.h"

#include <comlib/comlib.h>

HRESULT VisaComFail(HRESULT hr, REFIID iid, const std::string& description)
{
    CComPtr<ICreateErrorInfo> create;
    // Without an error object the caller still gets its code.
    if (FAILED(CreateErrorInfo(&create)) || !create)
        return hr;
    std::u16string source = WidenLatin1("VISA-COM");
    std::u16string text = WidenLatin1(description);
    create->SetGUID(iid);
    create->SetSource(source.data());
    create->SetDescription(text.data());
    CComPtr<IErrorInfo> info;
    if (SUCCEEDED(create->QueryInterface(&info)))
        SetErrorInfo(0, info);
    return hr;
}

HRESULT VisaComNullPointer()
{
    return VisaComFail(E_POINTER, GUID_NULL, "A required pointer argument is null.");
}

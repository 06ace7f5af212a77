/*
 * Builds an error object from a text, with "comrt" as its source, and places it in the thread's
 * error slot; if the object cannot be created, the slot keeps what it held.
 */
#include "error_description.h"

#include <comrt/bstr.h>
#include <comrt/errorinfo.h>

void ComRtSetErrorDescription(const std::string& text)
{
    ICreateErrorInfo* create = nullptr;
    if (FAILED(CreateErrorInfo(&create)) || !create)
        return;
    std::u16string description = WidenLatin1(text);
    std::u16string source = u"comrt";
    create->SetSource(source.data());
    create->SetDescription(description.data());
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info))) && info) {
        SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
}

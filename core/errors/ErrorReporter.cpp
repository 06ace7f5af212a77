/*
 * Turns a message id and its inserts into text, leaves that text as the calling thread's COM error
 * object and returns a failure code to pass on. ReportV leads into ReportExV, which formats the
 * message, appends the extra text and then sets the error. An id missing from the table sets a
 * fallback text instead and ends the report there.
 */
#include "core/errors/ErrorReporter.h"

#include <comlib/comlib.h>
#include <comrt/inproc.h>

#include <cstdio>
#include <new>

namespace {

// Space, tab, CR, LF, VT, FF.
constexpr const char* kWhiteSpace = " \t\r\n\v\f";

std::string Trim(std::string_view text)
{
    // Text of nothing but white space has no first character to keep and gives an empty string.
    const auto first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos)
        return std::string();
    const auto last = text.find_last_not_of(kWhiteSpace);
    return std::string(text.substr(first, last - first + 1));
}

// One pass over the stored text: %1..%9 take their insert (missing ones are
// empty), inserted text is never scanned again.
std::string SubstituteInserts(std::string_view stored, const CMessageInserts& inserts)
{
    std::string out;
    out.reserve(stored.size() + 64);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const char c = stored[i];
        // "%1 of %2%" with A and B becomes "A of B%": a '%' without a digit from 1 to 9 stays.
        // "%10" is insert 1 followed by a 0.
        if (c == '%' && i + 1 < stored.size() && stored[i + 1] >= '1' && stored[i + 1] <= '9') {
            out.append(inserts.Get(static_cast<std::size_t>(stored[i + 1] - '0')));
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The system's own text for a message that the module's table lacks, as the
// platform gives it: untrimmed and without its inserts.
constexpr const char* kMessageNotFoundText =
    "The system cannot find message text for message number 0x%1 in the message file for %2.\r\n";

} // namespace

CErrorReporter::CErrorReporter(const CLSID& clsid, ICallContextProvider* provider)
    : m_clsid(clsid), m_provider(provider)
{}

HRESULT CErrorReporter::ReportText(HRESULT status, const std::string& text)
{
    const HRESULT hr = SetThreadErrorInfo(GUID_NULL, text, 0);
    if (FAILED(hr))
        return hr;
    // A report must not look like success, so S_OK becomes DISP_E_EXCEPTION.
    return status == S_OK ? DISP_E_EXCEPTION : status;
}

HRESULT CErrorReporter::ReportV(ULONG messageId, const CMessageInserts& inserts)
{
    return ReportExV(messageId, std::string(), inserts);
}

HRESULT CErrorReporter::ReportExV(ULONG messageId, const std::string& extra, const CMessageInserts& inserts)
{
    // Building the strings can throw; the exception is turned into a code here because callers
    // expect an HRESULT.
    try {
        std::string text;
        const HRESULT hr = FormatMessageText(messageId, inserts, text);
        if (FAILED(hr))
            return hr;
        // Added after formatting, so a "%1" in the extra text stays as it is.
        if (!extra.empty()) {
            text += "\r\n";
            text += extra;
        }
        return SetErrorInfoFromMessage(messageId, text);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CErrorReporter::FormatMessageText(ULONG messageId, const CMessageInserts& inserts, std::string& text)
{
    if (const CMessageTableEntry* entry = FindMessageEntry(messageId)) {
        text = Trim(SubstituteInserts(entry->text, inserts));
        return S_OK;
    }

    // The fallback names the id; it is composed without a fixed-size buffer.
    char head[160];
    std::snprintf(head, sizeof head,
                  "Internal Error: Unable to retrieve and format error message from message table.\n"
                  "Resource ID = %lu\nLanguage ID = %d\nReason = '",
                  static_cast<unsigned long>(messageId), 0);
    std::string fallback = head;
    fallback += kMessageNotFoundText;
    fallback += "'";
    // Gives a failure code, so ReportExV stops without setting the error again.
    return ReportText(S_OK, fallback);
}

HRESULT CErrorReporter::SetThreadErrorInfo(const IID& iid, const std::string& text, DWORD helpContext) noexcept
{
    CComPtr<ICreateErrorInfo> create;
    // Without an error object the description is lost, but S_OK lets the caller still return its
    // own status.
    if (FAILED(CreateErrorInfo(&create)) || !create)
        return S_OK;

    create->SetGUID(iid);

    // The source is optional: an unregistered class leaves it unset. The string comes from the COM
    // allocator and is freed with CoTaskMemFree.
    LPOLESTR progId = nullptr;
    if (SUCCEEDED(ProgIDFromCLSID(m_clsid, &progId)) && progId != nullptr) {
        create->SetSource(progId);
        CoTaskMemFree(progId);
    }

    // Zero means no help topic, so neither context nor file is set.
    if (helpContext != 0) {
        CComBSTR helpFile;
        helpFile.Attach(SysAllocStringFromNarrow(HelpFile()));
        if (!helpFile)
            return E_OUTOFMEMORY;
        create->SetHelpContext(helpContext);
        create->SetHelpFile(helpFile);
    }

    CComBSTR description;
    description.Attach(SysAllocStringFromNarrow(text));
    if (!description)
        return E_OUTOFMEMORY;
    create->SetDescription(description);

    // SetErrorInfo needs the IErrorInfo side of the object and takes its own reference, so the
    // smart pointers may release theirs.
    CComQIPtr<IErrorInfo> info(create);
    if (info)
        SetErrorInfo(0, info);
    return S_OK;
}

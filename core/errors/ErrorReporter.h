#pragma once
// The generic half of the error reporter: reports by message id, plain-text
// reports and the message-table lookup.

#include "contracts/ICallContextProvider.h"
#include "contracts/IErrorReporter.h"
#include "core/errors/MessageTableEntry.h"

#include <comrt/com.h>

#include <string>

class CErrorReporter : public IErrorReporter {
public:
    // clsid: the coclass, whose registered ProgID becomes the error source.
    // provider: the driver's call-context provider; not owned.
    CErrorReporter(const CLSID& clsid, ICallContextProvider* provider);
    virtual ~CErrorReporter() = default;
    CErrorReporter(const CErrorReporter&) = delete;
    CErrorReporter& operator=(const CErrorReporter&) = delete;

    HRESULT ReportText(HRESULT status, const std::string& text) override;
    HRESULT ReportV(ULONG messageId, const CMessageInserts& inserts) override;
    HRESULT ReportExV(ULONG messageId, const std::string& extra, const CMessageInserts& inserts) override;
    HRESULT FormatMessageText(ULONG messageId, const CMessageInserts& inserts, std::string& text) override;
    bool Opening() const override { return m_opening; }
    void SetOpening(bool opening) override { m_opening = opening; }

protected:
    // Fills and sets the thread's error object. When no object can be created
    // the thread is left without one (S_OK); a text that cannot be allocated
    // gives E_OUTOFMEMORY.
    HRESULT SetThreadErrorInfo(const IID& iid, const std::string& text, DWORD helpContext) noexcept;

    // The driver's message table: the entry of id, or null when it has none; and the help file that the
    // table's help contexts refer to.
    virtual const CMessageTableEntry* FindMessageEntry(ULONG messageId) const = 0;
    virtual const char* HelpFile() const = 0;

    const CLSID m_clsid;
    ICallContextProvider* const m_provider;

private:
    bool m_opening = false;
};

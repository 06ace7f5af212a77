// The formatted-I/O component: buffered string output and whole-message string input over a bound IMessage.
#pragma once

#include <visacom/VisaCom.h>

#include <comlib/comlib.h>

#include <mutex>
#include <string>

class CVisaFormattedIO : public CComObjectRootEx<CComMultiThreadModel>,
                         public CComCoClass<CVisaFormattedIO, &CLSID_FormattedIO488>,
                         public IFormattedIO488,
                         public ISupportErrorInfoImpl<&IID_IFormattedIO488> {
public:
    DECLARE_NOT_AGGREGATABLE(CVisaFormattedIO)
    BEGIN_COM_MAP(CVisaFormattedIO)
    COM_INTERFACE_ENTRY(IFormattedIO488)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    HRESULT get_IO(IMessage** pVal) override;
    HRESULT putref_IO(IMessage* newVal) override;
    HRESULT WriteString(BSTR data, VARIANT_BOOL flushAndEND) override;
    HRESULT ReadString(BSTR* pString) override;
    HRESULT FlushWrite(VARIANT_BOOL sendEND) override;
    HRESULT FlushRead() override;

private:
    HRESULT NotBound();
    // The caller must hold m_mutex. std::mutex is not recursive, so locking again in here would
    // deadlock.
    HRESULT FlushLocked();

    std::mutex m_mutex;
    // Null until putref_IO binds a session; until then reads, writes and flushes answer through
    // NotBound.
    CComPtr<IMessage> m_io;
    // Narrow text waiting for a flush; dropped when putref_IO sets another session.
    std::string m_output;
};

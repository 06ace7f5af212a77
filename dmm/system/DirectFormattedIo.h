#pragma once
// The formatted-I/O object IDorvexSystem DirectIO hands out. Its transfers are the session's direct ones, each under
// the driver's lock with the refusals of the driver's direct-I/O members, within one deadline for the whole call,
// under the bound of a direct read, and through the session's exchange, which keeps it in step; a connection the
// meter closed fails each at once. Its IO is the driver's message object (CDirectMessage) for the driver's current
// session, never VISA-COM's, whose transfers and Close would pass the driver by. It keeps the driver alive while a
// client holds it.

#include <comlib/comlib.h>
#include <visacom/VisaCom.h>

#include <mutex>
#include <string>

class Dorvex;
struct IDorvexSystem;

class CDirectFormattedIo : public CComObjectRootEx<CComMultiThreadModel>,
                           public IFormattedIO488,
                           public ISupportErrorInfoImpl<&IID_IFormattedIO488> {
public:
    BEGIN_COM_MAP(CDirectFormattedIo)
    COM_INTERFACE_ENTRY(IFormattedIO488)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    // A new object over the driver, with one reference for the caller.
    static HRESULT Create(Dorvex& driver, IFormattedIO488** out);

    // The driver's message object for its current session (CDirectMessage); the object stays bound to it.
    HRESULT get_IO(IMessage** pVal) override;
    HRESULT putref_IO(IMessage* newVal) override;
    HRESULT WriteString(BSTR data, VARIANT_BOOL flushAndEND) override;
    HRESULT ReadString(BSTR* pString) override;
    HRESULT FlushWrite(VARIANT_BOOL sendEND) override;
    HRESULT FlushRead() override;

private:
    // Runs `call` on the driver's session under the driver's lock.
    template <class Call>
    HRESULT OnSession(Call&& call);
    // Runs `call` on the driver's session under the driver's lock with the refusals of IDorvexSystem's direct members.
    template <class Call>
    HRESULT Direct(Call&& call);
    HRESULT Flush();

    Dorvex* m_driver = nullptr;
    CComPtr<IDorvexSystem> m_keepAlive; // holds the driver; no call goes through it
    std::mutex m_mutex;
    std::u16string m_output; // written and not yet flushed
    CComPtr<IMessage> m_io;  // the IO handed out last, under the driver's lock
};

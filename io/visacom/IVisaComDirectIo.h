#pragma once

#include <string>

#include <visacom/VisaCom.h>

// Straight access to the session's VISA-COM objects, for callers that do their own I/O. The pointer getters add a
// reference (null when the session holds none; the caller releases). The *Direct transfers go straight to the
// message interface through the exchange, one whole response per read and nothing added to a write; the *Buffered*
// ones go through the session's buffer with its terminators and poll the instrument's status afterwards.
class IVisaComDirectIo {
public:
    virtual HRESULT GetIVisaSessionPointer(IVisaSession** visaSession) = 0;
    virtual HRESULT GetIFormattedIO488Pointer(IFormattedIO488** formatted) = 0;
    virtual HRESULT GetIMessagePointer(IMessage** message) = 0;
    virtual HRESULT GetIAsyncMessagePointer(IAsyncMessage** asyncMessage) = 0;
    virtual HRESULT GetIRegisterPointer(IRegister** registers) = 0;
    virtual HRESULT GetISharedRegisterPointer(ISharedRegister** sharedRegister) = 0;
    virtual HRESULT GetIEventManagerPointer(IEventManager** eventManager) = 0;

    virtual HRESULT ReadWholeBytesDirect(SAFEARRAY** data) = 0;
    virtual HRESULT ReadWholeStringDirect(BSTR* data) = 0; // null when the response was empty
    virtual HRESULT ReadBufferedPolled(std::string& data) = 0;
    // Sends every element of a one-dimensional byte array; the count sent comes back.
    virtual HRESULT WriteBytesDirect(SAFEARRAY** data, LONGLONG* count) = 0;
    virtual HRESULT WriteStringDirect(BSTR data) = 0;
    virtual HRESULT WriteBufferedPolled(const std::string& data) = 0;

protected:
    ~IVisaComDirectIo() = default;
};

#pragma once

#include <string>

#include <comrt/com.h>

#include "io/session/IIoSession.h"

// The session's I/O-protocol codes (SetProtocol, GetProtocol).
enum VisaIoProtocolCode : LONG {
    kVisaProtocolNormal = 0,
    kVisaProtocolFastDataChannel = 1,
    kVisaProtocolHs488 = 2,
    kVisaProtocol4882Strings = 3,
    kVisaProtocolUsbtmcVendor = 4
};

// The VISA-specific side of the message session: the I/O protocol and typed VISA attributes.
// Attribute identifiers are VISA's numbers, passed on unchanged.
class IVisaIoSession : public virtual IIoSession {
public:
    virtual HRESULT SetProtocol(LONG protocol) = 0; // a VisaIoProtocolCode
    virtual HRESULT GetProtocol(LONG* protocol) = 0;

    virtual HRESULT SetAttribute(ULONG id, const std::string& value) = 0;
    virtual HRESULT SetAttribute(ULONG id, bool value) = 0;
    virtual HRESULT SetAttribute(ULONG id, ULONGLONG value) = 0;
    virtual HRESULT SetAttribute(ULONG id, ULONG value) = 0;
    virtual HRESULT SetAttribute(ULONG id, USHORT value) = 0;
    virtual HRESULT SetAttribute(ULONG id, BYTE value) = 0;
    // A literal would otherwise pick the bool form.
    HRESULT SetAttribute(ULONG id, const char* value) = delete;

    virtual HRESULT GetAttribute(ULONG id, std::string& value) = 0;
    virtual HRESULT GetAttribute(ULONG id, bool* value) = 0;
    virtual HRESULT GetAttribute(ULONG id, ULONGLONG* value) = 0;
    virtual HRESULT GetAttribute(ULONG id, ULONG* value) = 0;
    virtual HRESULT GetAttribute(ULONG id, USHORT* value) = 0;
    virtual HRESULT GetAttribute(ULONG id, BYTE* value) = 0;

protected:
    ~IVisaIoSession() = default;
};

// The direct-I/O members of IDorvexSystem: whole messages through the session's exchange, beside the session's
// buffers and without the status poll, so that the exchange knows what was sent and may still be answered. While
// simulating no session is open, so each of them refuses.

#include "com/driver/Dorvex.h"
#include "dmm/system/DirectFormattedIo.h"
#include "dmm/system/DirectPointers.h"
#include "dmm/system/DirectTransfers.h"

HRESULT Dorvex::IDorvexSystem_ReadBytes(SAFEARRAY** val)
{
    return WithDirectIo(*this, [&](CVisaComSession& session) { return session.ReadWholeBytesDirect(val); });
}

HRESULT Dorvex::IDorvexSystem_ReadString(BSTR* val)
{
    return WithDirectIo(*this, [&](CVisaComSession& session) { return session.ReadWholeStringDirect(val); });
}

HRESULT Dorvex::IDorvexSystem_WriteBytes(SAFEARRAY** Buffer, LONGLONG* val)
{
    // The frame has checked Buffer itself; an array it does not point at is refused by this member's name too.
    if (const HRESULT refused = CheckDirectPointer(*GetErrorReporter(), *Buffer, "WriteBytes", "Buffer");
        FAILED(refused)) {
        return refused;
    }
    // The session sends exactly the array's elements and refuses any array that is not one-dimensional bytes.
    return WithDirectIo(*this, [&](CVisaComSession& session) { return session.WriteBytesDirect(Buffer, val); });
}

HRESULT Dorvex::IDorvexSystem_WriteString(BSTR Data)
{
    if (const HRESULT refused = CheckDirectPointer(*GetErrorReporter(), Data, "WriteString", "Data"); FAILED(refused)) {
        return refused;
    }
    return WithDirectIo(*this, [&](CVisaComSession& session) { return session.WriteStringDirect(Data); });
}

HRESULT Dorvex::IDorvexSystem_get_IOTimeout(LONG* val)
{
    return WithDirectIo(*this, [&](CVisaComSession& session) { return session.GetTimeout(val); });
}

HRESULT Dorvex::IDorvexSystem_get_DirectIO(IFormattedIO488** val)
{
    // Not the session's own formatted-I/O object, whose transfers would pass the driver by: one over the driver's
    // direct-I/O members, for as long as the session holds one.
    return WithDirectIo(*this, [&](CVisaComSession& session) {
        CComPtr<IFormattedIO488> own;
        const HRESULT hr = session.get_DirectIo()->GetIFormattedIO488Pointer(&own);
        if (FAILED(hr) || !own) {
            *val = nullptr;
            return hr;
        }
        return CDirectFormattedIo::Create(*this, val);
    });
}

HRESULT Dorvex::ReadPart(LONG count, BYTE* buffer, LONG* read)
{
    *read = 0;
    const ObjectLock lock(this);
    SetErrorInfo(0, nullptr);
    return DirectOutsideFrame(*this, [&](CVisaComSession& session) {
        // Nothing asked, nothing read: the checks alone.
        return count == 0 ? S_OK : session.ReadPart(buffer, count, read);
    });
}

/*
 * Collects the text a COM client writes and sends it as one direct write when flushed, and reads
 * whole replies back. WriteString appends to m_output under m_mutex, and Flush empties that buffer
 * and sends it through Direct. OnSession takes the driver's lock alone, for work that transfers
 * nothing. get_IO keeps one message object per driver session in m_io, and putref_IO accepts only
 * such an object. Create has to set the driver pointer before any member runs.
 */
#include "dmm/system/DirectFormattedIo.h"

#include "com/driver/Dorvex.h"
#include "dmm/system/DirectMessage.h"
#include "dmm/system/DirectPointers.h"
#include "dmm/system/DirectTransfers.h"

#include <string_view>
#include <utility>

HRESULT CDirectFormattedIo::Create(Dorvex& driver, IFormattedIO488** out)
{
    *out = nullptr;
    CComObject<CDirectFormattedIo>* made = nullptr;
    const HRESULT hr = CComObject<CDirectFormattedIo>::CreateInstance(&made);
    if (FAILED(hr)) {
        return hr;
    }
    CComPtr<IFormattedIO488> held(made);
    // m_driver is a raw pointer; the reference taken by m_keepAlive is what keeps it valid for the
    // life of this object.
    made->m_driver = &driver;
    made->m_keepAlive = static_cast<IDorvexSystem*>(&driver);
    *out = held.Detach();
    return S_OK;
}

template <class Call>
HRESULT CDirectFormattedIo::OnSession(Call&& call)
{
    const Dorvex::ObjectLock lock(m_driver);
    // Clears the thread's error object, so that a text left by an earlier call is not taken for
    // this one's.
    SetErrorInfo(0, nullptr);
    return std::forward<Call>(call)(*m_driver->GetVisaComSession());
}

template <class Call>
HRESULT CDirectFormattedIo::Direct(Call&& call)
{
    const Dorvex::ObjectLock lock(m_driver);
    SetErrorInfo(0, nullptr);
    return DirectOutsideFrame(*m_driver, std::forward<Call>(call));
}

HRESULT CDirectFormattedIo::get_IO(IMessage** pVal)
{
    if (const HRESULT refused = CheckDirectPointer(*m_driver->GetErrorReporter(), pVal, "get_IO", "pVal");
        FAILED(refused)) {
        return refused;
    }
    *pVal = nullptr;
    return OnSession([&](CVisaComSession& session) {
        CComPtr<IMessage> own;
        session.GetIMessagePointer(&own);
        if (!own) {
            return m_driver->GetErrorReporter()->ReportNotInitialized("");
        }
        // One IO per session of the driver: a new one once the driver has opened another.
        if (!CDirectMessage::HandedOutFor(m_io, own)) {
            // Released before its address is passed on: Create overwrites the pointer it is given,
            // and a reference still in it would leak.
            m_io = nullptr;
            if (const HRESULT hr = CDirectMessage::Create(*m_driver, own, &m_io); FAILED(hr)) {
                return hr;
            }
        }
        *pVal = CComPtr<IMessage>(m_io).Detach();
        return S_OK;
    });
}

HRESULT CDirectFormattedIo::putref_IO(IMessage* newVal)
{
    return OnSession([&](CVisaComSession& session) {
        CComPtr<IMessage> own;
        session.GetIMessagePointer(&own);
        // Putting back the object that get_IO gave out succeeds; null and any foreign message
        // session fall through to the refusal.
        if (CDirectMessage::HandedOutFor(newVal, own)) {
            m_io = newVal;
            return S_OK;
        }
        return m_driver->GetErrorReporter()->ReportText(
            E_INVALIDARG, "The driver's formatted-I/O object stays bound to the driver's own session; for another "
                          "message session, create a FormattedIO488 object of your own.");
    });
}

HRESULT CDirectFormattedIo::WriteString(BSTR data, VARIANT_BOOL flushAndEND)
{
    {
        const HRESULT lost = OnSession([](CVisaComSession& session) { return session.RefuseWhenLost(); });
        if (FAILED(lost)) {
            return lost;
        }
        // The guard ends with this block, because Flush locks the same non-recursive mutex and
        // would deadlock under it.
        const std::lock_guard guard(m_mutex);
        const std::u16string_view text = BstrView(data);
        m_output.append(text.begin(), text.end());
    }
    return flushAndEND != VARIANT_FALSE ? Flush() : S_OK;
}

HRESULT CDirectFormattedIo::FlushWrite(VARIANT_BOOL)
{
    // The argument has no effect: true and false flush alike.
    return Flush();
}

HRESULT CDirectFormattedIo::Flush()
{
    std::u16string output;
    {
        const std::lock_guard guard(m_mutex);
        // Taking the text out under the mutex leaves the buffer empty for other writers during the
        // send; a failed send does not put the text back.
        output = std::exchange(m_output, {});
    }
    // With nothing to send, the flush still reports a lost connection.
    if (output.empty()) {
        return OnSession([](CVisaComSession& session) { return session.RefuseWhenLost(); });
    }
    CComBSTR text;
    text.Attach(SysAllocStringLen(output.data(), static_cast<UINT>(output.size())));
    if (!text) {
        return E_OUTOFMEMORY;
    }
    return Direct([&](CVisaComSession& session) { return session.WriteStringDirect(text); });
}

HRESULT CDirectFormattedIo::ReadString(BSTR* pString)
{
    // Refused by this member's name: the session's read would give its own.
    if (const HRESULT refused = CheckDirectPointer(*m_driver->GetErrorReporter(), pString, "ReadString", "pString");
        FAILED(refused)) {
        return refused;
    }
    *pString = nullptr;
    return Direct([&](CVisaComSession& session) { return session.ReadWholeStringDirect(pString); });
}

// Reads take whole messages, so no input is ever left buffered here.
HRESULT CDirectFormattedIo::FlushRead()
{
    return OnSession([](CVisaComSession& session) { return session.RefuseWhenLost(); });
}

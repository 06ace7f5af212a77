/*
 * Collects text for a bound message session and reads whole replies from it. WriteString gathers
 * text in m_output until a flush sends it in one call, while ReadString goes straight to the
 * session and joins pieces until the message ends. FlushLocked relies on its caller to hold
 * m_mutex.
 */
#include "FormattedIO.h"

#include "ErrorDescription.h"

HRESULT CVisaFormattedIO::NotBound()
{
    return VisaComFail(VISA_E_INV_SETUP, IID_IFormattedIO488, "The IO property is not set to a message session.");
}

HRESULT CVisaFormattedIO::get_IO(IMessage** pVal)
{
    if (!pVal)
        return VisaComNullPointer();
    std::lock_guard lock(m_mutex);
    return m_io.CopyTo(pVal);
}

HRESULT CVisaFormattedIO::putref_IO(IMessage* newVal)
{
    std::lock_guard lock(m_mutex);
    m_io = newVal;
    // Text not yet flushed was meant for the previous session and must not reach the new one.
    m_output.clear();
    return S_OK;
}

HRESULT CVisaFormattedIO::FlushLocked()
{
    if (!m_io)
        return NotBound();
    if (m_output.empty())
        return S_OK;
    CComBSTR text(m_output);
    LONG written = 0;
    HRESULT hr = m_io->WriteString(text, &written);
    // Emptied on failure too, so the next flush does not send the same text again.
    m_output.clear();
    return hr;
}

HRESULT CVisaFormattedIO::WriteString(BSTR data, VARIANT_BOOL flushAndEND)
{
    std::lock_guard lock(m_mutex);
    if (!m_io)
        return NotBound();
    m_output += NarrowFromBstr(data);
    return flushAndEND != VARIANT_FALSE ? FlushLocked() : S_OK;
}

HRESULT CVisaFormattedIO::FlushWrite(VARIANT_BOOL)
{
    std::lock_guard lock(m_mutex);
    return FlushLocked();
}

HRESULT CVisaFormattedIO::ReadString(BSTR* pString)
{
    if (!pString)
        return VisaComNullPointer();
    *pString = nullptr;
    std::lock_guard lock(m_mutex);
    if (!m_io)
        return NotBound();
    std::u16string text;
    for (;;) {
        CComBSTR chunk;
        HRESULT hr = m_io->ReadString(4096, &chunk);
        if (FAILED(hr))
            return hr;
        text += BstrView(chunk);
        // VISA_S_MAX_CNT means the piece was filled before the message ended: a reply of 5000
        // characters takes two rounds, 4096 and 904.
        if (hr != VISA_S_MAX_CNT)
            break;
    }
    *pString = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *pString ? S_OK : VisaComFail(E_OUTOFMEMORY, IID_IFormattedIO488, "Out of memory for the response.");
}

// Reads take whole messages, so no input is ever left buffered here.
HRESULT CVisaFormattedIO::FlushRead()
{
    std::lock_guard lock(m_mutex);
    return m_io ? S_OK : NotBound();
}

/*
 * Carries message I/O for one VISA session over a transport that Connect opens, either a socket or
 * a serial line. Calls that touch the session's state take m_mutex, and the transfers then ask
 * Usable, which refuses a closed session or one shut out by another session's lock in
 * CVisaLockTable. Reads meet in ReadMessage and writes in WriteMessage. Bytes received beyond the
 * message asked for stay in m_pending, which is served before the transport is asked again. A
 * close seen while receiving is kept in m_peerClosed for later calls, and Fail records the status
 * and describes the error on the thread.
 */
#include "MessageSession.h"

#include "ErrorDescription.h"
#include "LockTable.h"

#include <algorithm>
#include <chrono>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

// What a meter may leave behind a reply: no input anybody asked for.
constexpr std::string_view kBlanks = " \t\r\n";

constexpr SHORT kManufacturerId = 0x0FFF; // "no registered manufacturer"
constexpr const char* kManufacturerName = "Dorvex VISA-COM";

HRESULT PutBstr(BSTR* out, const std::string& text)
{
    if (!out)
        return VisaComNullPointer();
    *out = SysAllocStringFromNarrow(text);
    return *out ? S_OK : VisaComFail(E_OUTOFMEMORY, IID_IVisaSession, "Out of memory for a text property.");
}

std::string Hex(LONG value)
{
    // Sixteen characters are enough: 0x, eight digits and the terminator take 11. The cast makes a
    // negative attribute print its bit pattern, so -1 becomes 0xFFFFFFFF and 26 becomes
    // 0x0000001A.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

} // namespace

// Stores the resource before opening, since the lock table and the error texts use its canonical
// name from then on. openTimeout reaches only the socket opener. A failure is described under
// IID_IResourceManager and bypasses Fail, so m_lastStatus is left as it was.
HRESULT CVisaMessageSession::Connect(const CVisaResource& resource, LONG openTimeout)
{
    Guard lock(m_mutex);
    m_resource = resource;
    std::string error;
    HRESULT hr = resource.kind == CVisaResource::Kind::Socket
                     ? VisaOpenSocket(resource, openTimeout, m_transport, error)
                     : VisaOpenSerial(resource, m_transport, error);
    if (FAILED(hr))
        return VisaComFail(hr, IID_IResourceManager, error);
    return S_OK;
}

// COM calls this when the last reference goes. A client that never called Close still gives up its
// transport and its locks here, so no other session waits for one that is gone.
void CVisaMessageSession::FinalRelease()
{
    Guard lock(m_mutex);
    Shutdown();
}

// A null m_transport is the mark of a closed session, so a second call, such as FinalRelease after
// Close, does nothing. The transport goes before the locks: a session waiting for the resource
// gets it only when this one can no longer transfer. The caller holds m_mutex.
void CVisaMessageSession::Shutdown()
{
    if (!m_transport)
        return;
    m_transport.reset();
    m_pending.clear();
    CVisaLockTable::Instance().ReleaseAll(m_resource.canonical, this);
}

HRESULT CVisaMessageSession::Fail(HRESULT hr, REFIID iid, const std::string& description)
{
    m_lastStatus = hr;
    return VisaComFail(hr, iid, description);
}

// Asked before each transfer, since another session can take a lock between two calls. The closed
// state is tested first; after S_OK the caller may dereference m_transport while it keeps m_mutex.
HRESULT CVisaMessageSession::Usable(REFIID iid)
{
    if (!m_transport)
        return Fail(VISA_E_INV_OBJECT, iid, "The VISA session is closed.");
    if (FAILED(CVisaLockTable::Instance().CheckAccess(m_resource.canonical, this)))
        return Fail(VISA_E_RSRC_LOCKED, iid, m_resource.canonical + " is locked by another session.");
    return S_OK;
}

// A plain property read: the value under the lock, converted; a successful read sets LastStatus.
#define VISACOM_PROPERTY(Name, Type, field, Convert)    \
    HRESULT CVisaMessageSession::get_##Name(Type* pVal) \
    {                                                   \
        if (!pVal)                                      \
            return VisaComNullPointer();                \
        Guard lock(m_mutex);                            \
        *pVal = Convert(field);                         \
        return Done(S_OK);                              \
    }
#define VISACOM_AS_IS(x) (x)
#define VISACOM_TO_VB(x) ((x) ? VARIANT_TRUE : VARIANT_FALSE)

// ---- IVisaSession ----

HRESULT CVisaMessageSession::get_ResourceName(BSTR* pVal)
{
    Guard lock(m_mutex);
    return Done(PutBstr(pVal, m_resource.canonical));
}

HRESULT CVisaMessageSession::get_SessionType(BSTR* pVal)
{
    Guard lock(m_mutex);
    return Done(PutBstr(pVal, m_resource.resourceClass));
}

HRESULT CVisaMessageSession::get_HardwareInterfaceName(BSTR* pVal)
{
    Guard lock(m_mutex);
    return Done(PutBstr(pVal, m_resource.interfaceName));
}

VISACOM_PROPERTY(HardwareInterfaceType, SHORT, m_resource.kind == CVisaResource::Kind::Socket ? INTF_TCPIP : INTF_ASRL,
                 VISACOM_AS_IS)
VISACOM_PROPERTY(HardwareInterfaceNumber, SHORT, m_resource.board, static_cast<SHORT>)

HRESULT CVisaMessageSession::get_ResourceManufacturerName(BSTR* pVal)
{
    Guard lock(m_mutex);
    return Done(PutBstr(pVal, kManufacturerName));
}

VISACOM_PROPERTY(ResourceManufacturerID, SHORT, kManufacturerId, VISACOM_AS_IS)
VISACOM_PROPERTY(Timeout, LONG, m_timeout, VISACOM_AS_IS)

HRESULT CVisaMessageSession::put_Timeout(LONG newVal)
{
    Guard lock(m_mutex);
    if (newVal < VISA_TMO_INFINITE)
        return Fail(VISA_E_NSUP_ATTR_STATE, IID_IVisaSession,
                    "The time-out must be 0 or more milliseconds, or -1 for no time limit.");
    m_timeout = newVal;
    return Done(S_OK);
}

HRESULT CVisaMessageSession::get_LastStatus(HRESULT* pVal)
{
    if (!pVal)
        return VisaComNullPointer();
    Guard lock(m_mutex);
    *pVal = m_lastStatus;
    // Returned without Done, so that asking for the last status does not overwrite it.
    return S_OK;
}

HRESULT CVisaMessageSession::GetAttribute(LONG attribute, VARIANT* pAttrState)
{
    if (!pAttrState)
        return VisaComNullPointer();
    Guard lock(m_mutex);
    // Frees what the caller's variant holds, so it must come in initialized. It also leaves
    // VT_EMPTY behind for an attribute that turns out to be unsupported.
    VariantClear(pAttrState);
    VARIANT& v = *pAttrState;
    auto text = [&](const std::string& s) {
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocStringFromNarrow(s);
        return v.bstrVal ? Done(S_OK) : Fail(E_OUTOFMEMORY, IID_IVisaSession, "Out of memory for a text attribute.");
    };
    switch (attribute) {
    case VISA_ATTR_TMO_VALUE:
        v.vt = VT_I4;
        v.lVal = m_timeout;
        return Done(S_OK);
    case VISA_ATTR_TERMCHAR:
        v.vt = VT_UI1;
        v.bVal = m_termChar;
        return Done(S_OK);
    case VISA_ATTR_TERMCHAR_EN:
        v.vt = VT_BOOL;
        v.boolVal = m_termCharEnabled ? VARIANT_TRUE : VARIANT_FALSE;
        return Done(S_OK);
    case VISA_ATTR_SEND_END_EN:
        v.vt = VT_BOOL;
        v.boolVal = m_sendEnd ? VARIANT_TRUE : VARIANT_FALSE;
        return Done(S_OK);
    case VISA_ATTR_IO_PROT:
        v.vt = VT_UI2;
        v.uiVal = static_cast<USHORT>(m_protocol);
        return Done(S_OK);
    case VISA_ATTR_INTF_TYPE:
        v.vt = VT_UI2;
        v.uiVal = m_resource.kind == CVisaResource::Kind::Socket ? INTF_TCPIP : INTF_ASRL;
        return Done(S_OK);
    case VISA_ATTR_INTF_NUM:
        v.vt = VT_UI2;
        v.uiVal = static_cast<USHORT>(m_resource.board);
        return Done(S_OK);
    case VISA_ATTR_RSRC_NAME:
        return text(m_resource.canonical);
    case VISA_ATTR_RSRC_CLASS:
        return text(m_resource.resourceClass);
    case VISA_ATTR_INTF_INST_NAME:
        return text(m_resource.interfaceName);
    case VISA_ATTR_ASRL_BAUD:
        // The rate is written into the union before the type is set: if the transport gives no
        // baud rate or the session is closed, the variant stays VT_EMPTY and the attribute is
        // reported as unsupported.
        if (m_transport && SUCCEEDED(m_transport->GetBaudRate(v.lVal))) {
            v.vt = VT_UI4;
            return Done(S_OK);
        }
        break;
    default:
        break;
    }
    return Fail(VISA_E_NSUP_ATTR, IID_IVisaSession, "Attribute " + Hex(attribute) + " is not supported.");
}

HRESULT CVisaMessageSession::SetAttribute(LONG attribute, VARIANT attrState)
{
    Guard lock(m_mutex);
    // Converts the caller's variant to the type an attribute needs, so a time-out passed as a
    // 16-bit integer or as the text 5000 is accepted. The targets are plain numbers and booleans,
    // so out owns nothing that would need clearing.
    auto as = [&](VARTYPE vt, VARIANT& out) {
        VariantInit(&out);
        return VariantChangeType(&out, &attrState, 0, vt);
    };
    auto badValue = [&]() {
        return Fail(VISA_E_NSUP_ATTR_STATE, IID_IVisaSession,
                    "The value is not valid for attribute " + Hex(attribute) + ".");
    };
    VARIANT v;
    switch (attribute) {
    case VISA_ATTR_TMO_VALUE:
        if (FAILED(as(VT_I4, v)) || v.lVal < VISA_TMO_INFINITE)
            return badValue();
        m_timeout = v.lVal;
        return Done(S_OK);
    case VISA_ATTR_TERMCHAR:
        if (FAILED(as(VT_UI1, v)))
            return badValue();
        m_termChar = v.bVal;
        return Done(S_OK);
    case VISA_ATTR_TERMCHAR_EN:
    case VISA_ATTR_SEND_END_EN:
        if (FAILED(as(VT_BOOL, v)))
            return badValue();
        (attribute == VISA_ATTR_TERMCHAR_EN ? m_termCharEnabled : m_sendEnd) = v.boolVal != VARIANT_FALSE;
        return Done(S_OK);
    case VISA_ATTR_IO_PROT:
        if (FAILED(as(VT_I4, v)) || (v.lVal != P_NORMAL && v.lVal != P_4882_STRS))
            return badValue();
        m_protocol = static_cast<IOProtocol>(v.lVal);
        return Done(S_OK);
    case VISA_ATTR_ASRL_BAUD: {
        if (!m_transport)
            return Fail(VISA_E_INV_OBJECT, IID_IVisaSession, "The VISA session is closed.");
        if (FAILED(as(VT_I4, v)))
            return badValue();
        std::string error;
        HRESULT hr = m_transport->SetBaudRate(v.lVal, error);
        return FAILED(hr) ? Fail(hr, IID_IVisaSession, error) : Done(hr);
    }
    case VISA_ATTR_INTF_TYPE:
    case VISA_ATTR_INTF_NUM:
    case VISA_ATTR_RSRC_NAME:
    case VISA_ATTR_RSRC_CLASS:
    case VISA_ATTR_INTF_INST_NAME:
        return Fail(VISA_E_ATTR_READONLY, IID_IVisaSession, "Attribute " + Hex(attribute) + " is read-only.");
    default:
        return Fail(VISA_E_NSUP_ATTR, IID_IVisaSession, "Attribute " + Hex(attribute) + " is not supported.");
    }
}

HRESULT CVisaMessageSession::LockRsrc(AccessMode type, LONG lockTimeout, BSTR requestedKey, BSTR* accessKey)
{
    if (!accessKey)
        return VisaComNullPointer();
    *accessKey = nullptr;
    Guard lock(m_mutex);
    if (!m_transport)
        return Fail(VISA_E_INV_OBJECT, IID_IVisaSession, "The VISA session is closed.");
    std::string key;
    // Waits with the session's m_mutex held, so other calls on this session block until the lock
    // is granted or the time is up, while calls on other sessions go on and can release theirs.
    // The order is the session's mutex, then the table's; the table never calls back into a
    // session.
    HRESULT hr = CVisaLockTable::Instance().Acquire(m_resource.canonical, this, type, lockTimeout,
                                                    NarrowFromBstr(requestedKey), key);
    if (hr == VISA_E_INV_ACC_MODE)
        return Fail(hr, IID_IVisaSession, "A lock is either EXCLUSIVE_LOCK or SHARED_LOCK.");
    if (FAILED(hr))
        return Fail(hr, IID_IVisaSession,
                    m_resource.canonical + " is still locked by another session after " + std::to_string(lockTimeout) +
                        " ms.");
    *accessKey = SysAllocStringFromNarrow(key);
    return Done(hr);
}

HRESULT CVisaMessageSession::UnlockRsrc()
{
    Guard lock(m_mutex);
    // Usable is not asked: a session without a lock must hear that it holds none, not that another
    // one has the resource.
    if (!m_transport)
        return Fail(VISA_E_INV_OBJECT, IID_IVisaSession, "The VISA session is closed.");
    HRESULT hr = CVisaLockTable::Instance().Release(m_resource.canonical, this);
    return FAILED(hr) ? Fail(hr, IID_IVisaSession, "This session holds no lock on " + m_resource.canonical + ".")
                      : Done(hr);
}

HRESULT CVisaMessageSession::Close()
{
    Guard lock(m_mutex);
    if (!m_transport)
        return Fail(VISA_E_INV_OBJECT, IID_IVisaSession, "The VISA session is already closed.");
    Shutdown();
    return Done(S_OK);
}

// ---- IMessage ----

bool CVisaMessageSession::TakeFromPending(size_t count, bool stopAtTermChar, CVisaReceiveBuffer& data,
                                          HRESULT& status)
{
    // Moves bytes from m_pending to data and returns true when the message is complete, with the
    // reason in status. data may already hold part of the count: 10 asked and 4 taken leave 6
    // wanted. False means that more must be received; m_pending is then empty unless data could
    // not reserve room.
    const size_t wanted = count - data.Size();
    size_t n = std::min(wanted, m_pending.size());
    bool complete = false;
    if (stopAtTermChar && n > 0) {
        // Only the first n bytes are searched, so a terminator beyond the count stays for a later
        // read. With 1.5, a line feed and 2 pending and the line feed as terminator, the hit at
        // index 3 gives n = 4 and the 2 remains.
        if (const void* hit = std::memchr(m_pending.data(), m_termChar, n)) {
            n = static_cast<size_t>(static_cast<const char*>(hit) - m_pending.data()) + 1;
            status = VISA_S_TERM_CHAR;
            complete = true;
        }
    }
    // Tested after the terminator, so one that is the last byte wanted reports VISA_S_TERM_CHAR. A
    // count of 0 is complete here at once, without receiving anything.
    if (!complete && n == wanted) {
        status = VISA_S_MAX_CNT;
        complete = true;
    }
    if (n == 0)
        return complete;
    if (!data.Reserve(n))
        return false; // the receive loop reports the exhaustion
    data.Append(m_pending.data(), n);
    m_pending.erase_front(n);
    return complete;
}

HRESULT CVisaMessageSession::ReadMessage(LONG count, bool stopAtTermChar, CVisaReceiveBuffer& data, REFIID iid,
                                         LONG timeout)
{
    // Cleared before the first check, so that an early failure leaves a size of 0, which
    // ReadIntoLocked reports as its count.
    data.Clear();
    // The peer may close while this read runs, so the next write must look for a close again.
    m_openSeen = false;
    HRESULT hr = Usable(iid);
    if (FAILED(hr))
        return hr;
    if (count < 0)
        return Fail(E_INVALIDARG, iid, "The read count must not be negative.");
    HRESULT status = S_OK;
    // Bytes already received come first, even after the peer has closed: a complete message in
    // m_pending is still delivered.
    if (TakeFromPending(static_cast<size_t>(count), stopAtTermChar, data, status))
        return Done(status);
    // A short read receives into m_pending, where one receive can bring in more than was asked for
    // and the surplus waits for the next read. A longer one receives straight into data, which
    // saves a copy.
    const bool fromPending = static_cast<size_t>(count) <= CVisaPendingInput::kPiece;
    const LONG waitMs = timeout == kSessionTimeout ? m_timeout : timeout;
    // Set once for the whole message. Pieces that trickle in do not extend it: with 2000 ms, all
    // of them together have 2000 ms.
    const VisaDeadline deadline = VisaDeadlineAfter(waitMs);
    for (;;) {
        // m_peerClosed stays set, so after a last message that ended with the stream, the next
        // read finds nothing left and reports the lost connection.
        if (m_peerClosed) {
            // Without a termination character the end of the stream is the message's END. With one, a close
            // before it cuts the reply: the caller gets the connection loss, never the fragment as a message.
            if (data.Size() > 0 && !stopAtTermChar)
                return Done(S_OK);
            data.Clear();
            m_pending.clear();
            return Fail(VISA_E_CONN_LOST, iid, "The instrument closed the connection.");
        }
        size_t room = 0;
        char* into = nullptr;
        // into stays null when m_pending still has bytes. That happens only when TakeFromPending
        // could not reserve room, so the check below reports it as out of memory, just like a
        // failed allocation here.
        if (m_pending.empty())
            into = fromPending ? m_pending.Room(room) : data.Reserve() ? data.End() : nullptr;
        if (into == nullptr) {
            data.Clear();
            return Fail(E_OUTOFMEMORY, iid, "Out of memory for the read data; the bytes received were dropped.");
        }
        // A long read never receives past its count: what the instrument sends beyond it stays in the socket.
        size_t got = 0;
        std::string error;
        hr = m_transport->ReadSome(into, fromPending ? room : data.Room(), deadline, got, error);
        if (hr == S_OK && fromPending) {
            m_pending.Added(got);
            if (TakeFromPending(static_cast<size_t>(count), stopAtTermChar, data, status))
                return Done(status);
        } else if (hr == S_OK) {
            const size_t before = data.Size();
            const char* fresh = data.Data() + before;
            data.Added(got);
            if (stopAtTermChar) {
                if (const void* hit = std::memchr(fresh, m_termChar, got)) {
                    // n counts from the start of data. With 100 bytes there before, 50 new and the
                    // hit on the tenth new byte, n is 110; the 40 bytes behind it go to m_pending
                    // before data is cut back to 110.
                    const size_t n = static_cast<size_t>(static_cast<const char*>(hit) - data.Data()) + 1;
                    m_pending.insert_front(data.Data() + n, data.Size() - n);
                    data.Truncate(n);
                    return Done(VISA_S_TERM_CHAR);
                }
            }
            if (data.Full())
                return Done(VISA_S_MAX_CNT);
        } else if (hr == S_FALSE) {
            m_peerClosed = true;
        } else {
            // A read that fails hands nothing over as a message; the caller's own memory keeps what it received, and
            // its count is told (as VISA's count of a failed read), so that the caller knows part of a message is
            // gone. What comes after it is the next read's, as the bytes come.
            const size_t dropped = data.Size();
            if (hr != VISA_E_TMO)
                return Fail(hr, iid, error);
            const std::string received =
                dropped == 0 ? std::string("nothing received")
                             : std::to_string(dropped) + (dropped == 1 ? " byte" : " bytes") + " received and dropped";
            return Fail(hr, iid,
                        "Timeout expired before the read completed (" + std::to_string(waitMs) + " ms; " + received +
                            ").");
        }
    }
}

// Sends data and leaves in written what went out, also on failure. m_openSeen, set by DropArrived,
// lets one write skip the PeerClosed probe; std::exchange spends it, so of two writes after a
// DropArrived the second probes again.
HRESULT CVisaMessageSession::WriteMessage(std::string_view data, LONG& written, REFIID iid, LONG timeout)
{
    written = 0;
    HRESULT hr = Usable(iid);
    if (FAILED(hr))
        return hr;
    // A socket takes the first write after the peer's close without complaint: the close is looked for first, so
    // that no command is taken for sent to an instrument that is gone.
    if (m_peerClosed || (!std::exchange(m_openSeen, false) && m_transport->PeerClosed()))
        return Fail(VISA_E_CONN_LOST, iid, "The instrument closed the connection.");
    size_t sent = 0;
    std::string error;
    hr = m_transport->WriteAll(data.data(), data.size(),
                               VisaDeadlineAfter(timeout == kSessionTimeout ? m_timeout : timeout), sent, error);
    // Stored before the result is judged: a write that times out after 3 of 8 bytes reports 3.
    written = static_cast<LONG>(sent);
    if (hr == VISA_E_TMO)
        return Fail(hr, iid,
                    "Timeout expired before the write completed (" + std::to_string(sent) + " of " +
                        std::to_string(data.size()) + " bytes sent).");
    return FAILED(hr) ? Fail(hr, iid, error) : Done(S_OK);
}

HRESULT CVisaMessageSession::Read(LONG count, SAFEARRAY** pBuffer)
{
    if (!pBuffer)
        return VisaComNullPointer();
    *pBuffer = nullptr;
    Guard lock(m_mutex);
    CVisaReceiveBuffer data(count > 0 ? static_cast<size_t>(count) : 0);
    HRESULT hr = ReadMessage(count, m_termCharEnabled, data, IID_IMessage);
    if (FAILED(hr))
        return hr;
    // The array takes the received bytes over as they are.
    SAFEARRAY* psa = SafeArrayCreateVectorFromBytes(VT_UI1, 0, data.Data(), static_cast<ULONG>(data.Size()));
    if (!psa)
        return Fail(E_OUTOFMEMORY, IID_IMessage, "Out of memory for the read data; the bytes received were dropped.");
    // Let go only once the array exists, or both would free the same memory.
    data.Release();
    *pBuffer = psa;
    return hr;
}

HRESULT CVisaMessageSession::ReadInto(LONG count, BYTE* buffer, LONG* pRetCount)
{
    return ReadIntoLocked(count, buffer, kSessionTimeout, pRetCount);
}

HRESULT CVisaMessageSession::ReadIntoWithin(LONG count, BYTE* buffer, LONG timeout, LONG* pRetCount)
{
    if (timeout < VISA_TMO_INFINITE) {
        if (pRetCount)
            *pRetCount = 0;
        Guard lock(m_mutex);
        return Fail(E_INVALIDARG, IID_IMessage, "The time-out must be 0 or more milliseconds, or -1 for no limit.");
    }
    return ReadIntoLocked(count, buffer, timeout, pRetCount);
}

// Takes m_mutex itself, so ReadInto and ReadIntoWithin call it without the lock. A null buffer is
// accepted only when count is not positive.
HRESULT CVisaMessageSession::ReadIntoLocked(LONG count, BYTE* buffer, LONG timeout, LONG* pRetCount)
{
    if (!pRetCount || (!buffer && count > 0))
        return VisaComNullPointer();
    *pRetCount = 0;
    Guard lock(m_mutex);
    // data works in the caller's own memory. Its size is reported on failure too, so a timed-out
    // read tells how many bytes had come.
    CVisaReceiveBuffer data(reinterpret_cast<char*>(buffer), count > 0 ? static_cast<size_t>(count) : 0);
    const HRESULT hr = ReadMessage(count, m_termCharEnabled, data, IID_IMessage, timeout);
    *pRetCount = static_cast<LONG>(data.Size());
    return hr;
}

// Empties m_pending and then the transport of input that has already arrived, keeping up to
// headSize of the first bytes in head. If at least one dropped byte is not a blank, all of them
// are counted: CR, LF and 1.5 give 5, while CR and LF alone give 0.
HRESULT CVisaMessageSession::DropArrived(LONG headSize, BYTE* head, LONG* pHeadCount, LONG* pDropped)
{
    if (!pDropped || !pHeadCount || (!head && headSize > 0))
        return VisaComNullPointer();
    *pDropped = 0;
    *pHeadCount = 0;
    Guard lock(m_mutex);
    HRESULT hr = Usable(IID_IMessage);
    if (FAILED(hr))
        return hr;
    // Blanks and line ends a meter leaves behind a reply are no input: only the other bytes count.
    size_t dropped = 0;
    bool meaningful = false;
    const auto scan = [&](const char* bytes, size_t n) {
        if (n == 0)
            return;
        // Fills head across several pieces: with headSize 4 and pieces of 3 bytes, the first
        // copies 3 and the second 1. std::max keeps a negative headSize from becoming a huge
        // size_t.
        const size_t kept = std::min(n, static_cast<size_t>(std::max<LONG>(headSize - *pHeadCount, 0)));
        if (kept > 0) {
            std::memcpy(head + *pHeadCount, bytes, kept);
            *pHeadCount += static_cast<LONG>(kept);
        }
        dropped += n;
        meaningful = meaningful || std::string_view(bytes, n).find_first_not_of(kBlanks) != std::string_view::npos;
    };
    scan(m_pending.data(), m_pending.size());
    m_pending.clear();
    // One receive finds the system's queue empty in the usual case; a full one is followed by more, up to a bound,
    // since a peer that never stops sending could otherwise hold the call.
    constexpr int kMostPieces = 64;
    for (int piece = 0; piece < kMostPieces && !m_peerClosed; ++piece) {
        size_t room = 0;
        // The free room of m_pending serves as scratch space. Added is not called, so these bytes
        // never become pending input.
        char* sink = m_pending.Room(room);
        if (sink == nullptr)
            return Fail(E_OUTOFMEMORY, IID_IMessage, "Out of memory for dropping the input that has arrived.");
        size_t got = 0;
        std::string error;
        hr = m_transport->TakeArrived(sink, room, got, error);
        if (hr == S_FALSE) {
            m_peerClosed = true;
            break;
        }
        if (FAILED(hr))
            return Fail(hr, IID_IMessage, error);
        scan(sink, got);
        if (got < room)
            break;
    }
    m_pending.clear();
    *pDropped = meaningful ? static_cast<LONG>(std::min<size_t>(dropped, 0x7FFFFFFF)) : 0;
    // Tested after the counts are stored, so a caller who loses the connection still learns what
    // arrived before the close.
    if (m_peerClosed)
        return Fail(VISA_E_CONN_LOST, IID_IMessage, "The instrument closed the connection.");
    // This call has just looked for the close, so a write that comes next need not probe again.
    m_openSeen = true;
    return Done(S_OK);
}

HRESULT CVisaMessageSession::get_Arrived(LONG* pCount)
{
    if (!pCount)
        return VisaComNullPointer();
    Guard lock(m_mutex);
    *pCount = MeaningfulPending();
    return S_OK;
}

// Counts only the bytes that are not blanks: CR, LF and 1.5 give 3, where DropArrived would report
// 5.
LONG CVisaMessageSession::MeaningfulPending() const
{
    const char* bytes = m_pending.data();
    const size_t meaningful = static_cast<size_t>(
        std::count_if(bytes, bytes + m_pending.size(), [](char c) { return kBlanks.find(c) == std::string_view::npos; }));
    return static_cast<LONG>(std::min<size_t>(meaningful, 0x7FFFFFFF));
}

HRESULT CVisaMessageSession::AwaitArrived(LONG* pCount)
{
    if (!pCount)
        return VisaComNullPointer();
    *pCount = 0;
    Guard lock(m_mutex);
    HRESULT hr = Usable(IID_IMessage);
    if (FAILED(hr))
        return hr;
    // A serial line carries a reply byte by byte: one sent right behind the last is still on the wire. Ten
    // characters' time (10 bits each) covers the gap a meter leaves between two replies.
    constexpr LONG kCharacters = 10;
    LONG baud = 0;
    // The wait applies only to a line with a baud rate and with nothing but blanks pending;
    // otherwise the count is returned at once.
    if (MeaningfulPending() == 0 && !m_peerClosed && SUCCEEDED(m_transport->GetBaudRate(baud)) && baud > 0) {
        // Rounded up to whole milliseconds: at 9600 baud, (100000 + 9599) / 9600 gives 11 for the
        // 10.4 ms that 100 bits take.
        const LONG waitMs = std::max<LONG>(1, (kCharacters * 10 * 1000 + baud - 1) / baud);
        const VisaDeadline deadline = VisaDeadlineAfter(waitMs);
        // Blanks do not end the wait, so a late line end of the last reply is not mistaken for the
        // next one.
        while (MeaningfulPending() == 0 && std::chrono::steady_clock::now() < *deadline) {
            size_t room = 0;
            char* sink = m_pending.Room(room);
            if (sink == nullptr)
                break;
            size_t got = 0;
            std::string error;
            hr = m_transport->ReadSome(sink, room, deadline, got, error);
            if (hr != S_OK)
                break; // nothing came, or the line failed: the next transfer tells
            m_pending.Added(got);
        }
    }
    *pCount = MeaningfulPending();
    return S_OK;
}

HRESULT CVisaMessageSession::ReadString(LONG count, BSTR* pBuffer)
{
    if (!pBuffer)
        return VisaComNullPointer();
    *pBuffer = nullptr;
    Guard lock(m_mutex);
    CVisaReceiveBuffer data(count > 0 ? static_cast<size_t>(count) : 0);
    HRESULT hr = ReadMessage(count, m_termCharEnabled, data, IID_IMessage);
    if (FAILED(hr))
        return hr;
    *pBuffer = SysAllocStringFromNarrow(std::string_view(data.Data() ? data.Data() : "", data.Size()));
    if (!*pBuffer)
        return Fail(E_OUTOFMEMORY, IID_IMessage, "Out of memory for the read data; the bytes received were dropped.");
    // VISA_S_MAX_CNT must get through: CVisaFormattedIO::ReadString goes on reading as long as it
    // sees that code.
    return hr;
}

HRESULT CVisaMessageSession::Write(SAFEARRAY** buffer, LONG count, LONG* pRetCount)
{
    if (pRetCount)
        *pRetCount = 0;
    Guard lock(m_mutex);
    VARTYPE vt = VT_EMPTY;
    if (!buffer || !*buffer || SafeArrayGetDim(*buffer) != 1 || FAILED(SafeArrayGetVartype(*buffer, &vt)) ||
        (vt != VT_UI1 && vt != VT_I1))
        return Fail(E_INVALIDARG, IID_IMessage, "Write needs a one-dimensional array of bytes.");
    if (count < 0 || static_cast<ULONG>(count) > (*buffer)->rgsabound[0].cElements)
        return Fail(E_INVALIDARG, IID_IMessage, "The write count is larger than the array.");
    void* raw = nullptr;
    HRESULT hr = SafeArrayAccessData(*buffer, &raw);
    if (FAILED(hr))
        return Fail(hr, IID_IMessage, "The array data cannot be accessed.");
    LONG written = 0;
    hr = WriteMessage(std::string_view(static_cast<const char*>(raw), static_cast<size_t>(count)), written,
                      IID_IMessage);
    // Runs whether or not the write worked, because the array stays locked until the access is
    // ended.
    SafeArrayUnaccessData(*buffer);
    if (pRetCount)
        *pRetCount = written;
    return hr;
}

HRESULT CVisaMessageSession::WriteFrom(const BYTE* buffer, LONG count, LONG* pRetCount)
{
    return WriteFromLocked(buffer, count, kSessionTimeout, pRetCount);
}

HRESULT CVisaMessageSession::WriteFromWithin(const BYTE* buffer, LONG count, LONG timeout, LONG* pRetCount)
{
    if (timeout < VISA_TMO_INFINITE) {
        if (pRetCount)
            *pRetCount = 0;
        Guard lock(m_mutex);
        return Fail(E_INVALIDARG, IID_IMessage, "The time-out must be 0 or more milliseconds, or -1 for no limit.");
    }
    return WriteFromLocked(buffer, count, timeout, pRetCount);
}

HRESULT CVisaMessageSession::WriteFromLocked(const BYTE* buffer, LONG count, LONG timeout, LONG* pRetCount)
{
    if (pRetCount)
        *pRetCount = 0;
    if (!buffer && count > 0)
        return VisaComNullPointer();
    Guard lock(m_mutex);
    // Without this test, the cast below would turn -1 into an enormous length.
    if (count < 0)
        return Fail(E_INVALIDARG, IID_IMessage, "The write count must not be negative.");
    LONG written = 0;
    const HRESULT hr = WriteMessage(std::string_view(reinterpret_cast<const char*>(buffer), static_cast<size_t>(count)),
                                    written, IID_IMessage, timeout);
    if (pRetCount)
        *pRetCount = written;
    return hr;
}

HRESULT CVisaMessageSession::WriteString(BSTR buffer, LONG* pRetCount)
{
    if (pRetCount)
        *pRetCount = 0;
    Guard lock(m_mutex);
    LONG written = 0;
    // The narrowed text is a temporary that lives until this call returns, long enough for the
    // view WriteMessage takes. No termination character is added.
    HRESULT hr = WriteMessage(NarrowFromBstr(buffer), written, IID_IMessage);
    if (pRetCount)
        *pRetCount = written;
    return hr;
}

HRESULT CVisaMessageSession::Refuse4882(const char* operation, REFIID iid)
{
    return Fail(VISA_E_NSUP_OPER, iid,
                std::string(operation) + " needs the IEEE 488.2 strings protocol (IOProtocol P_4882_STRS) on " +
                    m_resource.canonical + ".");
}

HRESULT CVisaMessageSession::ReadSTB(SHORT* pStatusByte)
{
    if (!pStatusByte)
        return VisaComNullPointer();
    Guard lock(m_mutex);
    HRESULT hr = Usable(IID_IMessage);
    if (FAILED(hr))
        return hr;
    if (m_protocol != P_4882_STRS)
        return Refuse4882("ReadSTB", IID_IMessage);
    LONG written = 0;
    hr = WriteMessage("*STB?\n", written, IID_IMessage);
    if (FAILED(hr))
        return hr;
    const BYTE savedTermChar = m_termChar;
    // The reply is expected to end with a line feed whatever the session's own terminator is, and
    // the read below stops at it even when m_termCharEnabled is off.
    m_termChar = '\n';
    CVisaReceiveBuffer received(64);
    hr = ReadMessage(64, true, received, IID_IMessage);
    // Restored before hr is looked at, so a failed read does not leave the line feed in the
    // caller's setting.
    m_termChar = savedTermChar;
    if (FAILED(hr))
        return hr;
    std::string reply(received.Data() ? received.Data() : "", received.Size());
    while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r'))
        reply.pop_back();
    int value = -1;
    auto [end, ec] = std::from_chars(reply.data(), reply.data() + reply.size(), value);
    // The whole text must be a number from 0 to 255: 16 passes, while 256, 16A and an empty reply
    // fail, the last because from_chars finds no digits.
    if (ec != std::errc() || end != reply.data() + reply.size() || value < 0 || value > 255)
        return Fail(VISA_E_IO, IID_IMessage, "The reply to *STB? is not a status byte.");
    *pStatusByte = static_cast<SHORT>(value);
    return Done(S_OK);
}

HRESULT CVisaMessageSession::Clear()
{
    Guard lock(m_mutex);
    HRESULT hr = Usable(IID_IMessage);
    if (FAILED(hr))
        return hr;
    // Input can wait in two places, here and in the transport. Leaving either would give an old
    // reply to the next read.
    m_pending.clear();
    m_transport->DiscardInput();
    return Done(S_OK);
}

HRESULT CVisaMessageSession::AssertTrigger(TriggerProtocol protocol)
{
    Guard lock(m_mutex);
    HRESULT hr = Usable(IID_IMessage);
    if (FAILED(hr))
        return hr;
    if (protocol != TRIG_PROT_DEFAULT)
        return Fail(VISA_E_NSUP_OPER, IID_IMessage, "Only the default trigger protocol is supported here.");
    if (m_protocol != P_4882_STRS)
        return Refuse4882("AssertTrigger", IID_IMessage);
    LONG written = 0;
    return WriteMessage("*TRG\n", written, IID_IMessage);
}

VISACOM_PROPERTY(TerminationCharacter, BYTE, m_termChar, VISACOM_AS_IS)
VISACOM_PROPERTY(TerminationCharacterEnabled, VARIANT_BOOL, m_termCharEnabled, VISACOM_TO_VB)
VISACOM_PROPERTY(SendEndEnabled, VARIANT_BOOL, m_sendEnd, VISACOM_TO_VB)
VISACOM_PROPERTY(IOProtocol, IOProtocol, m_protocol, VISACOM_AS_IS)
VISACOM_PROPERTY(MaximumQueueLength, LONG, m_maxQueueLength, VISACOM_AS_IS)
#undef VISACOM_PROPERTY
#undef VISACOM_AS_IS
#undef VISACOM_TO_VB

HRESULT CVisaMessageSession::put_TerminationCharacter(BYTE newVal)
{
    Guard lock(m_mutex);
    // Reads look for this byte only when m_termCharEnabled is set. The next such read also
    // searches what is already in m_pending for the new character.
    m_termChar = newVal;
    return Done(S_OK);
}

HRESULT CVisaMessageSession::put_TerminationCharacterEnabled(VARIANT_BOOL newVal)
{
    Guard lock(m_mutex);
    // Any nonzero value counts as true, so a caller passing 1 in place of VARIANT_TRUE is
    // understood.
    m_termCharEnabled = newVal != VARIANT_FALSE;
    return Done(S_OK);
}

HRESULT CVisaMessageSession::put_SendEndEnabled(VARIANT_BOOL newVal)
{
    Guard lock(m_mutex);
    m_sendEnd = newVal != VARIANT_FALSE;
    return Done(S_OK);
}

HRESULT CVisaMessageSession::put_IOProtocol(IOProtocol newVal)
{
    Guard lock(m_mutex);
    if (newVal != P_NORMAL && newVal != P_4882_STRS)
        return Fail(VISA_E_NSUP_ATTR_STATE, IID_IMessage,
                    "Socket and serial resources speak P_NORMAL or P_4882_STRS only.");
    m_protocol = newVal;
    return Done(S_OK);
}

// ---- IEventManager: these resources raise no events ----

HRESULT CVisaMessageSession::put_MaximumQueueLength(LONG newVal)
{
    Guard lock(m_mutex);
    if (newVal < 1)
        return Fail(VISA_E_NSUP_ATTR_STATE, IID_IEventManager, "The event queue holds at least one event.");
    m_maxQueueLength = newVal;
    return Done(S_OK);
}

HRESULT CVisaMessageSession::EventNotSupported(EventType type)
{
    return Fail(VISA_E_INV_EVENT, IID_IEventManager,
                "Event type " + Hex(type) + " is not raised by " + m_resource.canonical + ".");
}

HRESULT CVisaMessageSession::EnableEvent(EventType type, EventMechanism, LONG)
{
    Guard lock(m_mutex);
    return EventNotSupported(type);
}

HRESULT CVisaMessageSession::DisableEvent(EventType type, EventMechanism, LONG)
{
    Guard lock(m_mutex);
    // Nothing can be enabled, so disabling everything succeeds, and shutdown code that does so
    // passes. A single event type is refused.
    return type == ALL_ENABLED_EVENTS ? Done(S_OK) : EventNotSupported(type);
}

HRESULT CVisaMessageSession::DiscardEvents(EventType type, EventMechanism, LONG)
{
    Guard lock(m_mutex);
    return type == ALL_ENABLED_EVENTS ? Done(S_OK) : EventNotSupported(type);
}

HRESULT CVisaMessageSession::WaitOnEvent(LONG, EventType type, LONG, IEvent** pEvent)
{
    // Set to null before the refusal, so that the caller has no stray pointer to release.
    if (pEvent)
        *pEvent = nullptr;
    Guard lock(m_mutex);
    return EventNotSupported(type);
}

HRESULT CVisaMessageSession::InstallHandler(EventType type, IEventHandler*, LONG, LONG)
{
    Guard lock(m_mutex);
    return EventNotSupported(type);
}

HRESULT CVisaMessageSession::UninstallHandler(EventType type, LONG, LONG)
{
    Guard lock(m_mutex);
    return EventNotSupported(type);
}

HRESULT CVisaMessageSession::InterfaceSupportsErrorInfo(REFIID riid)
{
    return (riid == IID_IVisaSession || riid == IID_IMessage || riid == IID_IEventManager) ? S_OK : S_FALSE;
}

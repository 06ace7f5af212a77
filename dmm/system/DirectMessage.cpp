/*
 * Stands between a COM client and the driver's VISA-COM message session, and turns calls away once
 * the driver has moved on to another session. Calls go through Run, which takes the driver's lock
 * and has Serving compare the driver's current session with m_session, the one given to Create.
 * From there they part: reads, writes, Clear and the 488.2 status query use the driver's session
 * wrapper, while settings, resource locks and resource information go through Pass straight to
 * m_session. Create has to fill the driver and session pointers before any other member is called.
 */
#include "dmm/system/DirectMessage.h"

#include "com/driver/Dorvex.h"
#include "contracts/ReplyQuote.h"
#include "dmm/system/DirectPointers.h"
#include "dmm/system/DirectTransfers.h"
#include "io/format/ScanNumbers.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

namespace {

// The most one read takes, as a whole direct read keeps at most 16 MiB of data: a larger count is not allocated,
// and the read stops there with VISA_S_MAX_CNT, the rest left for the next read.
constexpr LONG kLargestPart = LONG{16} << 20;

// The status byte a reply to "*STB?" holds (NR1, 0 to 255, the whole reply), or -1.
LONG StatusByte(std::string_view reply)
{
    // -1 lies outside the valid range, so it can mark a failure: "16" gives 16, while "256", "-3"
    // and text that is no integer give -1.
    LONG value = -1;
    return SUCCEEDED(WholeTextToInteger(reply, value)) && value >= 0 && value <= 255 ? value : -1;
}

} // namespace

HRESULT CDirectMessage::Create(Dorvex& driver, IMessage* session, IMessage** out)
{
    *out = nullptr;
    CComObject<CDirectMessage>* made = nullptr;
    const HRESULT hr = CComObject<CDirectMessage>::CreateInstance(&made);
    if (FAILED(hr)) {
        return hr;
    }
    CComPtr<IMessage> held(made);
    // The raw m_driver is used for the calls and m_keepAlive keeps it valid. Holding m_session
    // keeps the VISA-COM object in memory even after the driver has let go of it, which the
    // comparison by address in Serving and BoundTo relies on.
    made->m_driver = &driver;
    made->m_keepAlive = static_cast<IDorvexSystem*>(&driver);
    made->m_session = session;
    *out = held.Detach();
    return S_OK;
}

bool CDirectMessage::HandedOutFor(IMessage* candidate, IMessage* session)
{
    // Only this driver's message objects answer for the private interface, so a failed
    // QueryInterface means a foreign object. The answer is compared with S_OK, not tested with
    // SUCCEEDED, because S_FALSE is a success code too. A null candidate or session gives false.
    CComPtr<IDirectMessageBinding> binding;
    return candidate != nullptr && session != nullptr &&
           SUCCEEDED(candidate->QueryInterface(uuidof<IDirectMessageBinding>(), reinterpret_cast<void**>(&binding))) &&
           binding && binding->BoundTo(session) == S_OK;
}

HRESULT CDirectMessage::BoundTo(IMessage* session)
{
    // The object keeps its session referenced, so no later session can take its address.
    return session != nullptr && session == m_session ? S_OK : S_FALSE;
}

HRESULT CDirectMessage::InterfaceSupportsErrorInfo(REFIID riid)
{
    // The COM map exposes the object under both interfaces, so error texts have to be announced
    // for both.
    return IsEqualIID(riid, IID_IMessage) || IsEqualIID(riid, IID_IVisaSession) ? S_OK : S_FALSE;
}

HRESULT CDirectMessage::Serving()
{
    // Clears the thread's error object first, so that a text found after the call cannot come from
    // an earlier one. Run calls this with the driver's lock held.
    SetErrorInfo(0, nullptr);
    CComPtr<IMessage> current;
    m_driver->GetVisaComSession()->GetIMessagePointer(&current);
    if (current && current == m_session) {
        return S_OK;
    }
    IErrorReporter* reporter = m_driver->GetErrorReporter();
    // Two refusals are told apart: no current session or an uninitialized driver is reported as
    // not initialized, while an initialized driver with a different session means that this object
    // has outlived its own.
    if (!current || !m_driver->GetDriver()->IsInitialized()) {
        return reporter->ReportNotInitialized("");
    }
    return reporter->ReportText(VISA_E_INV_OBJECT,
                                "This IO object belongs to a session of the driver that has been closed since; the "
                                "driver's formatted-I/O object (DirectIO) hands out the IO of its current session.");
}

template <class Call>
HRESULT CDirectMessage::Run(Call&& call)
{
    // The lock spans both the check and the call, so the session that Serving approved is still
    // the one in use when the call runs.
    const Dorvex::ObjectLock lock(m_driver);
    if (const HRESULT refused = Serving(); FAILED(refused)) {
        return refused;
    }
    return std::forward<Call>(call)();
}

template <class Call>
HRESULT CDirectMessage::Send(Call&& call)
{
    // The refusals the driver's direct writes give: an uninitialized driver, and simulation.
    return DirectOutsideFrame(*m_driver, std::forward<Call>(call));
}

template <class C, class... P>
HRESULT CDirectMessage::Pass(HRESULT (C::*member)(P...), std::type_identity_t<P>... args)
{
    // C and P are deduced from the member pointer alone, since type_identity_t keeps the arguments
    // out of deduction; &IVisaSession::get_Timeout gives C = IVisaSession and P = LONG*. The cast
    // then views m_session as the interface that declares the member. Capturing the arguments by
    // reference works because Run finishes the call before it returns.
    return Run([&] { return (static_cast<C*>(m_session.p)->*member)(args...); });
}

HRESULT CDirectMessage::CheckPointer(const void* pointer, const char* method, const char* parameter)
{
    return CheckDirectPointer(*m_driver->GetErrorReporter(), pointer, method, parameter);
}

// ---- the transfers ----

HRESULT CDirectMessage::ReadPart(const char* method, LONG count, std::string& bytes)
{
    // Refused before the allocation, where a negative count cast to size_t would become an
    // enormous size.
    if (count < 0) {
        return m_driver->GetErrorReporter()->ReportText(
            E_INVALIDARG, std::string(method) + ": the count " + std::to_string(count) + " is less than 0.");
    }
    // A count of 20,000,000 is cut to 16,777,216; a count of 100 stays 100.
    const LONG size = std::min(count, kLargestPart);
    // The nothrow form turns a failed allocation into a reported error instead of an exception
    // leaving a COM method.
    const std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[static_cast<std::size_t>(size) + 1]);
    if (!buffer) {
        return m_driver->GetErrorReporter()->ReportOutOfMemory(std::string(method) + ": no memory for a read of " +
                                                               std::to_string(size) + " bytes.");
    }
    LONG read = 0;
    const HRESULT hr = m_driver->GetVisaComSession()->ReadPart(buffer.get(), size, &read);
    if (SUCCEEDED(hr)) {
        bytes.assign(reinterpret_cast<const char*>(buffer.get()), static_cast<std::size_t>(read));
    }
    // VISA's success codes, such as the one for a full count, are handed on unchanged, so the
    // callers return this hr and not S_OK.
    return hr;
}

HRESULT CDirectMessage::Read(LONG count, SAFEARRAY** pBuffer)
{
    if (const HRESULT refused = CheckPointer(pBuffer, "Read", "pBuffer"); FAILED(refused)) {
        return refused;
    }
    *pBuffer = nullptr;
    return Run([&] {
        std::string bytes;
        const HRESULT hr = ReadPart("Read", count, bytes);
        if (FAILED(hr)) {
            return hr;
        }
        // The holder owns the array until Detach, so the early returns below free it and leave the
        // caller's pointer null.
        CComSafeArrayHolder array;
        if (!array.CreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()))) {
            return m_driver->GetErrorReporter()->ReportOutOfMemory("Read: no memory for the bytes read; they were "
                                                                   "dropped.");
        }
        // An empty read still gives the caller an array, one of zero elements; there is just
        // nothing to copy.
        if (!bytes.empty()) {
            CComSafeArrayAccess<BYTE> data(array);
            if (!data.Succeeded()) {
                return data.hr();
            }
            std::memcpy(data.Data(), bytes.data(), bytes.size());
        }
        *pBuffer = array.Detach();
        return hr;
    });
}

HRESULT CDirectMessage::ReadString(LONG count, BSTR* pBuffer)
{
    if (const HRESULT refused = CheckPointer(pBuffer, "ReadString", "pBuffer"); FAILED(refused)) {
        return refused;
    }
    *pBuffer = nullptr;
    return Run([&] {
        std::string bytes;
        const HRESULT hr = ReadPart("ReadString", count, bytes);
        if (FAILED(hr)) {
            return hr;
        }
        *pBuffer = SysAllocStringFromNarrow(bytes);
        // By now the bytes have been taken from the session, so a failed allocation loses them and
        // a repeated call reads what follows.
        if (*pBuffer == nullptr) {
            return m_driver->GetErrorReporter()->ReportOutOfMemory("ReadString: no memory for the text read; it "
                                                                   "was dropped.");
        }
        return hr;
    });
}

HRESULT CDirectMessage::Write(SAFEARRAY** buffer, LONG count, LONG* pRetCount)
{
    // The returned count is optional. It is zeroed before the checks, so a refused or failed write
    // reports 0.
    if (pRetCount != nullptr) {
        *pRetCount = 0;
    }
    // No array is refused here, by this member's name: the session's write would give its own.
    if (const HRESULT refused = CheckPointer(buffer != nullptr ? *buffer : nullptr, "Write", "buffer");
        FAILED(refused)) {
        return refused;
    }
    return Run([&] {
        SAFEARRAY* sent = *buffer;
        CComSafeArrayHolder head; // the first `count` bytes of a longer array
        LONG lower = 0;
        LONG upper = -1;
        // The count is checked only for a one-dimensional array with readable bounds; anything
        // else goes on to the session's write as it is.
        if (sent != nullptr && SafeArrayGetDim(sent) == 1 && SUCCEEDED(SafeArrayGetLBound(sent, 1, &lower)) &&
            SUCCEEDED(SafeArrayGetUBound(sent, 1, &upper))) {
            // Computed in 64 bits, since the difference of two LONG bounds can overflow a LONG.
            // Bounds 0 and 9 give 10 elements, so a count of 10 sends the caller's array itself
            // and a count of 4 sends a copy of the first 4 bytes.
            const LONGLONG elements = static_cast<LONGLONG>(upper) - lower + 1;
            if (count < 0 || count > elements) {
                return m_driver->GetErrorReporter()->ReportText(
                    E_INVALIDARG, "Write: the count " + std::to_string(count) + " is not between 0 and the " +
                                      std::to_string(elements) + " elements of the array.");
            }
            VARTYPE type = VT_EMPTY;
            if (count < elements && SUCCEEDED(SafeArrayGetVartype(sent, &type)) && type == VT_UI1) {
                if (!head.CreateVector(VT_UI1, 0, static_cast<ULONG>(count))) {
                    return m_driver->GetErrorReporter()->ReportOutOfMemory("Write: no memory for the bytes to send.");
                }
                if (count > 0) {
                    CComSafeArrayAccess<BYTE> from(sent);
                    CComSafeArrayAccess<BYTE> to(head);
                    if (!from.Succeeded() || !to.Succeeded()) {
                        return FAILED(from.hr()) ? from.hr() : to.hr();
                    }
                    std::memcpy(to.Data(), from.Data(), static_cast<std::size_t>(count));
                }
                // head is declared outside this block because the copy has to live until the send
                // below has finished.
                sent = head;
            }
        }
        LONGLONG written = 0;
        const HRESULT hr = Send([&](CVisaComSession& session) { return session.WriteBytesDirect(&sent, &written); });
        if (SUCCEEDED(hr) && pRetCount != nullptr) {
            *pRetCount = static_cast<LONG>(written);
        }
        return hr;
    });
}

HRESULT CDirectMessage::WriteString(BSTR buffer, LONG* pRetCount)
{
    if (pRetCount != nullptr) {
        *pRetCount = 0;
    }
    // A null BSTR goes to the null-pointer rule here and is not taken for an empty string.
    if (const HRESULT refused = CheckPointer(buffer, "WriteString", "buffer"); FAILED(refused)) {
        return refused;
    }
    return Run([&] {
        const HRESULT hr = Send([&](CVisaComSession& session) { return session.WriteStringDirect(buffer); });
        if (SUCCEEDED(hr) && pRetCount != nullptr) {
            *pRetCount = static_cast<LONG>(NarrowFromBstr(buffer).size()); // what VISA-COM sends of the text
        }
        return hr;
    });
}

HRESULT CDirectMessage::ReadSTB(SHORT* pStatusByte)
{
    if (const HRESULT refused = CheckPointer(pStatusByte, "ReadSTB", "pStatusByte"); FAILED(refused)) {
        return refused;
    }
    return Run([&] {
        // The protocol is asked on each call, not remembered, because a client can change it
        // through put_IOProtocol. If it cannot be read, VISA-COM's own ReadSTB is used, as for the
        // other protocols.
        IOProtocol protocol = P_NORMAL;
        if (FAILED(m_session->get_IOProtocol(&protocol)) || protocol != P_4882_STRS) {
            return m_session->ReadSTB(pStatusByte);
        }
        return StatusByteQuery(pStatusByte);
    });
}

// Under the 488.2 strings protocol the status byte is the reply to a query on the line, so it is asked and read
// through the driver, like any direct query: VISA-COM's own would take whatever reply comes first.
HRESULT CDirectMessage::StatusByteQuery(SHORT* statusByte)
{
    LONG value = -1;
    // Stores the parsed value and judges the reply in one step; a reply that gives -1 is refused.
    const auto parse = [&](std::string_view text) { return (value = StatusByte(text)) >= 0; };
    std::string reply;
    ReplyFailure failure;
    const HRESULT hr = m_driver->GetVisaComSession()->QueryJudged("*STB?", reply, parse, kKeepSessionTimeout, &failure);
    // Tested before the general failure check, because a refused reply gets its own code and a
    // text quoting it, while other failures keep the code they came with.
    if (failure.fault == ReplyFault::Refused) {
        // The session is out of step already; a direct call keeps VISA's own code.
        SetErrorInfo(0, nullptr);
        return m_driver->GetErrorReporter()->ReportText(
            VISA_E_IO, "ReadSTB: the reply to *STB? is not a status byte: \"" + ShownReply(reply) + "\".");
    }
    if (FAILED(hr)) {
        return hr;
    }
    *statusByte = static_cast<SHORT>(value);
    return S_OK;
}

HRESULT CDirectMessage::Clear()
{
    // Goes to the driver's session object and not to m_session, unlike the passed members below.
    return Run([&] { return m_driver->GetVisaComSession()->Clear(); });
}

HRESULT CDirectMessage::Close()
{
    // Run comes first here too, so an object whose session is gone reports that and not this
    // refusal.
    return Run([&] {
        return m_driver->GetErrorReporter()->ReportText(
            VISA_E_NSUP_OPER, "The driver's session is closed with the driver's Close (IIviDriver::Close, or "
                              "dorvex_close); this IO object leaves it open.");
    });
}

// ---- passed to the session's own VISA-COM objects ----

HRESULT CDirectMessage::get_ResourceName(BSTR* pVal)
{
    return Pass(&IVisaSession::get_ResourceName, pVal);
}
HRESULT CDirectMessage::get_SessionType(BSTR* pVal)
{
    return Pass(&IVisaSession::get_SessionType, pVal);
}
HRESULT CDirectMessage::get_HardwareInterfaceName(BSTR* pVal)
{
    return Pass(&IVisaSession::get_HardwareInterfaceName, pVal);
}
HRESULT CDirectMessage::get_HardwareInterfaceType(SHORT* pVal)
{
    return Pass(&IVisaSession::get_HardwareInterfaceType, pVal);
}
HRESULT CDirectMessage::get_HardwareInterfaceNumber(SHORT* pVal)
{
    return Pass(&IVisaSession::get_HardwareInterfaceNumber, pVal);
}
HRESULT CDirectMessage::get_ResourceManufacturerName(BSTR* pVal)
{
    return Pass(&IVisaSession::get_ResourceManufacturerName, pVal);
}
HRESULT CDirectMessage::get_ResourceManufacturerID(SHORT* pVal)
{
    return Pass(&IVisaSession::get_ResourceManufacturerID, pVal);
}
HRESULT CDirectMessage::get_Timeout(LONG* pVal)
{
    return Pass(&IVisaSession::get_Timeout, pVal);
}
HRESULT CDirectMessage::put_Timeout(LONG newVal)
{
    // Nothing is recorded in this object: the time-out is set on the VISA-COM session, and
    // get_Timeout reads it back from there.
    return Pass(&IVisaSession::put_Timeout, newVal);
}
HRESULT CDirectMessage::get_LastStatus(HRESULT* pVal)
{
    return Pass(&IVisaSession::get_LastStatus, pVal);
}
HRESULT CDirectMessage::GetAttribute(LONG attribute, VARIANT* pAttrState)
{
    return Pass(&IVisaSession::GetAttribute, attribute, pAttrState);
}
HRESULT CDirectMessage::SetAttribute(LONG attribute, VARIANT attrState)
{
    return Pass(&IVisaSession::SetAttribute, attribute, attrState);
}
HRESULT CDirectMessage::LockRsrc(AccessMode type, LONG lockTimeout, BSTR requestedKey, BSTR* accessKey)
{
    // Run holds the driver's lock for the whole call, so a request that waits for the resource
    // keeps other users of that lock waiting as well.
    return Pass(&IVisaSession::LockRsrc, type, lockTimeout, requestedKey, accessKey);
}
HRESULT CDirectMessage::UnlockRsrc()
{
    return Pass(&IVisaSession::UnlockRsrc);
}
HRESULT CDirectMessage::AssertTrigger(TriggerProtocol protocol)
{
    // From here on the members are declared by IMessage itself, so Pass deduces C = IMessage and
    // its cast changes nothing.
    return Pass(&IMessage::AssertTrigger, protocol);
}
HRESULT CDirectMessage::get_TerminationCharacter(BYTE* pVal)
{
    return Pass(&IMessage::get_TerminationCharacter, pVal);
}
HRESULT CDirectMessage::put_TerminationCharacter(BYTE newVal)
{
    return Pass(&IMessage::put_TerminationCharacter, newVal);
}
HRESULT CDirectMessage::get_TerminationCharacterEnabled(VARIANT_BOOL* pVal)
{
    return Pass(&IMessage::get_TerminationCharacterEnabled, pVal);
}
HRESULT CDirectMessage::put_TerminationCharacterEnabled(VARIANT_BOOL newVal)
{
    return Pass(&IMessage::put_TerminationCharacterEnabled, newVal);
}
HRESULT CDirectMessage::get_SendEndEnabled(VARIANT_BOOL* pVal)
{
    return Pass(&IMessage::get_SendEndEnabled, pVal);
}
HRESULT CDirectMessage::put_SendEndEnabled(VARIANT_BOOL newVal)
{
    return Pass(&IMessage::put_SendEndEnabled, newVal);
}
HRESULT CDirectMessage::get_IOProtocol(IOProtocol* pVal)
{
    return Pass(&IMessage::get_IOProtocol, pVal);
}
HRESULT CDirectMessage::put_IOProtocol(IOProtocol newVal)
{
    // The value set here also steers ReadSTB: after P_4882_STRS it sends the driver's own status
    // query, and after another protocol it calls VISA-COM.
    return Pass(&IMessage::put_IOProtocol, newVal);
}

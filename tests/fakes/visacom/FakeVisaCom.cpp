/*
 * Plays an instrument session, its resource manager and its class factories from plain fields that
 * a test sets up and reads back. Session members mostly begin with Enter, which logs the call and
 * may return a scripted failure before any state is touched. Reads draw from one reply queue
 * through NextReply, where `timeout` and `arrivedReplies` decide whether a reply is there yet;
 * writes are logged and may put a reply into that same queue through AnswerMarkers. Register,
 * event and asynchronous members log their arguments and answer from fields.
 * ScopedClassRegistration puts a factory in the class table, so that code creating objects by
 * class id receives these fakes.
 */
#include "FakeVisaCom.h"

#include <thread>

#include "ErrorDescription.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include <comlib/comlib.h>

namespace {

// Failures leave their description on the thread as the stand-in's own do.
HRESULT Describe(HRESULT hr, const std::string& text)
{
    return VisaComFail(hr, GUID_NULL, text);
}

HRESULT PutText(BSTR* out, const std::string& text)
{
    *out = SysAllocStringFromNarrow(text);
    return S_OK;
}

} // namespace

// ---- FakeVisaSession ----

bool FakeVisaSession::Called(const std::string& member) const
{
    return std::find(calls.begin(), calls.end(), member) != calls.end();
}

// The call is logged before the failure lookup, so a member scripted to fail still shows up in
// `calls`. The same string is the key in both places.
HRESULT FakeVisaSession::Enter(const char* member)
{
    calls.emplace_back(member);
    auto f = failures.find(member);
    if (f == failures.end())
        return S_OK;
    return Describe(f->second, std::string("Fake ") + member + " failed.");
}

// IUnknown, IVisaSession and IMessage share one pointer, since COM identity needs the same
// IUnknown address on every query. The other interfaces are separate bases with their own
// addresses, hence a cast for each. A flag that is off gives E_NOINTERFACE with *ppv null and no
// reference added.
HRESULT FakeVisaSession::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IVisaSession || riid == IID_IMessage)
        *ppv = static_cast<IMessage*>(this);
    else if (riid == IID_IMessageMemory && offerMessageMemory)
        *ppv = static_cast<IMessageMemory*>(this);
    else if (riid == IID_IEventManager && offerEventManager)
        *ppv = static_cast<IEventManager*>(this);
    else if (riid == IID_IAsyncMessage && offerAsyncMessage)
        *ppv = static_cast<IAsyncMessage*>(this);
    else if (riid == IID_IRegister && offerRegister)
        *ppv = static_cast<IRegister*>(this);
    else if (riid == IID_ISharedRegister && offerSharedRegister)
        *ppv = static_cast<ISharedRegister*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

// Returns from the surrounding method on a scripted failure, so it has to stand before anything
// the failure must not change. Methods that null an output do so above it, which leaves the output
// defined on failure too. The do/while makes it one statement that takes a semicolon.
#define FAKE_ENTER(member)                \
    do {                                  \
        HRESULT failure_ = Enter(member); \
        if (FAILED(failure_))             \
            return failure_;              \
    } while (0)

// The logged name carries the prefix, so a test scripts or looks up "get_ResourceName", not
// "ResourceName".
#define FAKE_TEXT_GETTER(Name, field)               \
    HRESULT FakeVisaSession::get_##Name(BSTR* pVal) \
    {                                               \
        FAKE_ENTER("get_" #Name);                   \
        return PutText(pVal, field);                \
    }
#define FAKE_PROPERTY(Name, Type, field)            \
    HRESULT FakeVisaSession::get_##Name(Type* pVal) \
    {                                               \
        FAKE_ENTER("get_" #Name);                   \
        *pVal = field;                              \
        return S_OK;                                \
    }
// A scripted failure returns before the assignment, so the field keeps its old value.
#define FAKE_SETTER(Name, Type, field)               \
    HRESULT FakeVisaSession::put_##Name(Type newVal) \
    {                                                \
        FAKE_ENTER("put_" #Name);                    \
        field = newVal;                              \
        return S_OK;                                 \
    }

// `timeout` is the very field NextReply consults: after put_Timeout(0), reads find only replies
// counted in `arrivedReplies`.
FAKE_TEXT_GETTER(ResourceName, resourceName)
FAKE_TEXT_GETTER(SessionType, sessionType)
FAKE_TEXT_GETTER(HardwareInterfaceName, interfaceName)
FAKE_TEXT_GETTER(ResourceManufacturerName, manufacturerName)
FAKE_PROPERTY(HardwareInterfaceType, SHORT, interfaceType)
FAKE_PROPERTY(HardwareInterfaceNumber, SHORT, interfaceNumber)
FAKE_PROPERTY(ResourceManufacturerID, SHORT, manufacturerId)
FAKE_PROPERTY(Timeout, LONG, timeout)
FAKE_SETTER(Timeout, LONG, timeout)
FAKE_PROPERTY(LastStatus, HRESULT, lastStatus)
FAKE_PROPERTY(TerminationCharacter, BYTE, termChar)
FAKE_SETTER(TerminationCharacter, BYTE, termChar)
FAKE_PROPERTY(TerminationCharacterEnabled, VARIANT_BOOL, termCharEnabled)
FAKE_SETTER(TerminationCharacterEnabled, VARIANT_BOOL, termCharEnabled)
FAKE_PROPERTY(SendEndEnabled, VARIANT_BOOL, sendEndEnabled)
FAKE_SETTER(SendEndEnabled, VARIANT_BOOL, sendEndEnabled)
FAKE_PROPERTY(IOProtocol, IOProtocol, ioProtocol)
FAKE_SETTER(IOProtocol, IOProtocol, ioProtocol)
FAKE_PROPERTY(MaximumQueueLength, LONG, maximumQueueLength)
FAKE_SETTER(MaximumQueueLength, LONG, maximumQueueLength)

HRESULT FakeVisaSession::GetAttribute(LONG attribute, VARIANT* pAttrState)
{
    FAKE_ENTER("GetAttribute");
    auto found = attributes.find(attribute);
    // Unlike a scripted failure, a missing attribute returns its status without leaving a
    // description on the thread.
    if (found == attributes.end())
        return VISA_E_NSUP_ATTR;
    return VariantCopy(pAttrState, &found->second);
}

HRESULT FakeVisaSession::SetAttribute(LONG attribute, VARIANT attrState)
{
    FAKE_ENTER("SetAttribute");
    // The log keeps every write in order while the map keeps the last value: setting one attribute
    // twice gives two log entries and one map entry.
    attributeWrites.emplace_back(attribute, CComVariant(attrState));
    attributes[attribute] = CComVariant(attrState);
    return S_OK;
}

// Grants the lock whatever mode, time-out or key is asked for; no lock state is kept, so
// UnlockRsrc needs no earlier lock.
HRESULT FakeVisaSession::LockRsrc(AccessMode, LONG, BSTR, BSTR* accessKey)
{
    FAKE_ENTER("LockRsrc");
    return PutText(accessKey, lockKey);
}

HRESULT FakeVisaSession::UnlockRsrc()
{
    FAKE_ENTER("UnlockRsrc");
    return S_OK;
}

HRESULT FakeVisaSession::Close()
{
    FAKE_ENTER("Close");
    // Only a flag for tests to look at: the other members do not consult it and go on answering
    // after Close.
    closed = true;
    return S_OK;
}

// Takes the next reply off the queue for the three read members. `count` is only logged here: Read
// and ReadString hand out the whole reply however long it is, and ReadInto does its own cutting.
HRESULT FakeVisaSession::NextReply(LONG count, std::string& data)
{
    if (timeout == 0 && arrivedReplies == 0)
        return Describe(VISA_E_TMO, "Fake read timed out.");
    // Logged ahead of the empty check, so a read that times out under a non-zero time-out leaves a
    // record, while the zero time-out case above leaves none.
    readCounts.push_back(count);
    timeoutsAtTransfer.push_back(timeout);
    if (replies.empty())
        return Describe(VISA_E_TMO, "Fake read timed out.");
    Reply reply = replies.front();
    replies.pop_front();
    // The arrived replies are the first ones in the queue, so taking the front one uses up one of
    // them. At zero the count stays put, as it is unsigned and would wrap.
    if (arrivedReplies > 0)
        --arrivedReplies;
    std::this_thread::sleep_for(reply.late);
    data = reply.data;
    // The scripted status may itself be a failure; the reply is used up all the same, and the
    // callers then hand out no data.
    return reply.status;
}

HRESULT FakeVisaSession::Read(LONG count, SAFEARRAY** pBuffer)
{
    *pBuffer = nullptr;
    FAKE_ENTER("Read");
    std::string data;
    HRESULT hr = NextReply(count, data);
    if (FAILED(hr))
        return hr;
    *pBuffer = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(data.size()));
    // An empty reply still yields an array, with zero elements, but there is nothing to copy into
    // it.
    if (!data.empty())
        std::memcpy((*pBuffer)->pvData, data.data(), data.size());
    // Passes on the reply's own status rather than S_OK, so a scripted success code reaches the
    // caller.
    return hr;
}

HRESULT FakeVisaSession::ReadString(LONG count, BSTR* pBuffer)
{
    *pBuffer = nullptr;
    FAKE_ENTER("ReadString");
    std::string data;
    HRESULT hr = NextReply(count, data);
    if (SUCCEEDED(hr))
        PutText(pBuffer, data);
    return hr;
}

HRESULT FakeVisaSession::ReadInto(LONG count, BYTE* buffer, LONG* pRetCount)
{
    *pRetCount = 0;
    FAKE_ENTER("ReadInto");
    // Has to be sampled before NextReply, which lowers the count; it tells whether a remainder put
    // back below still belongs to the arrived replies.
    const bool arrived = arrivedReplies > 0;
    std::string data;
    HRESULT hr = NextReply(count, data);
    if (FAILED(hr))
        return hr;
    // A negative count is raised to 0 before the cast, as it would otherwise become a huge
    // unsigned size and let the whole reply through.
    const std::size_t n = std::min(data.size(), static_cast<std::size_t>(std::max<LONG>(count, 0)));
    if (n > 0)
        std::memcpy(buffer, data.data(), n);
    *pRetCount = static_cast<LONG>(n);
    // With "12345\n" and a count of 4, the caller gets "1234" and "5\n" returns to the front with
    // the reply's status, which the read that finishes it will report. The remainder has no `late`
    // delay, so the wait is not repeated. If the reply had arrived, `arrivedReplies` goes from 1
    // to 0 in NextReply and back to 1 here.
    if (n < data.size()) {
        replies.push_front({data.substr(n), hr});
        arrivedReplies += arrived ? 1 : 0;
        return VISA_S_MAX_CNT;
    }
    return hr;
}

// Swaps the time-out in for one call, so NextReply both obeys and logs `within`. ReadInto's result
// is held until the old value is back, which restores it on failure too. The call is logged as
// "ReadInto", and failures are scripted under that name.
HRESULT FakeVisaSession::ReadIntoWithin(LONG count, BYTE* buffer, LONG within, LONG* pRetCount)
{
    const LONG kept = timeout;
    timeout = within;
    const HRESULT hr = ReadInto(count, buffer, pRetCount);
    timeout = kept;
    return hr;
}

HRESULT FakeVisaSession::WriteFrom(const BYTE* buffer, LONG count, LONG* pRetCount)
{
    FAKE_ENTER("WriteFrom");
    timeoutsAtTransfer.push_back(timeout);
    writes.emplace_back(reinterpret_cast<const char*>(buffer), static_cast<size_t>(std::max<LONG>(count, 0)));
    *pRetCount = count;
    // The reference into `writes` stays valid because AnswerMarkers changes only `replies`.
    AnswerMarkers(writes.back());
    return S_OK;
}

// Same swap as ReadIntoWithin: `timeoutsAtTransfer` shows `within`, and the call is logged as
// "WriteFrom".
HRESULT FakeVisaSession::WriteFromWithin(const BYTE* buffer, LONG count, LONG within, LONG* pRetCount)
{
    const LONG kept = timeout;
    timeout = within;
    const HRESULT hr = WriteFrom(buffer, count, pRetCount);
    timeout = kept;
    return hr;
}

// Queues an answer only if the whole line is the marker at least twice, joined by semicolons.
// "*OPC?;*OPC?\n" gives two repeats and the reply "1;1\n"; a single "*OPC?", or a line with
// another command in it, gets nothing and is left to the test's script.
void FakeVisaSession::AnswerMarkers(const std::string& sent)
{
    constexpr std::string_view kMarker = "*OPC?";
    std::string_view line = sent;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    int repeats = 0;
    // With `answersMarkers` off the loop never runs, so `repeats` stays 0 and the check below
    // returns.
    while (answersMarkers && line.starts_with(kMarker)) {
        ++repeats;
        line.remove_prefix(kMarker.size());
        // Text directly after the marker, as in "*OPC?X", makes it a different command.
        if (!line.empty() && line.front() != ';')
            return;
        if (!line.empty())
            line.remove_prefix(1);
    }
    if (repeats < 2 || !line.empty())
        return;
    std::string reply = "1";
    for (int i = 1; i < repeats; ++i)
        reply += ";1";
    // Goes behind the arrived replies and ahead of those still to come: with one of three arrived,
    // it lands at index 1. `arrivedReplies` is not raised, so the answer itself counts as still to
    // come. The clamp covers a count larger than the queue.
    const auto at = replies.begin() + static_cast<std::ptrdiff_t>(std::min(arrivedReplies, replies.size()));
    replies.insert(at, {reply + "\n", S_OK});
}

namespace {
// Counts the bytes other than blanks, tabs and line ends, so "1;1\n" counts 3 and a leftover
// terminator counts 0.
LONG Meaningful(const std::string& bytes)
{
    return static_cast<LONG>(std::count_if(bytes.begin(), bytes.end(), [](char c) {
        return c != ' ' && c != '\t' && c != '\r' && c != '\n';
    }));
}
} // namespace

// Empties the arrived part of the queue, keeping its first `headSize` bytes as a sample. The two
// counts differ: the head takes raw bytes, while `pDropped` leaves out whitespace. With "12\n" and
// "34\n" arrived and a head of 4, the head is "12\n3" and the dropped count is 4.
HRESULT FakeVisaSession::DropArrived(LONG headSize, BYTE* head, LONG* pHeadCount, LONG* pDropped)
{
    *pDropped = 0;
    *pHeadCount = 0;
    FAKE_ENTER("DropArrived");
    for (; arrivedReplies > 0 && !replies.empty(); --arrivedReplies) {
        const std::string& data = replies.front().data;
        // Once the head is full this is 0, and later replies are only counted.
        const LONG kept = std::min(static_cast<LONG>(data.size()), headSize - *pHeadCount);
        std::copy_n(data.data(), kept, head + *pHeadCount);
        *pHeadCount += kept;
        *pDropped += Meaningful(data);
        // Must come last in the loop, as `data` refers into the reply being removed.
        replies.pop_front();
    }
    // The loop also ends when the queue runs out first; what is left of the count would otherwise
    // apply to replies queued later.
    arrivedReplies = 0;
    return S_OK;
}

HRESULT FakeVisaSession::get_Arrived(LONG* pCount)
{
    *pCount = 0;
    // Looks without consuming and without calling Enter, so asking leaves no trace in `calls`.
    for (std::size_t i = 0; i < arrivedReplies && i < replies.size(); ++i)
        *pCount += Meaningful(replies[i].data);
    return S_OK;
}

HRESULT FakeVisaSession::AwaitArrived(LONG* pCount)
{
    // Answers at once: replies do not arrive by themselves here, so waiting would change nothing.
    return get_Arrived(pCount);
}

HRESULT FakeVisaSession::Write(SAFEARRAY** buffer, LONG count, LONG* pRetCount)
{
    FAKE_ENTER("Write");
    timeoutsAtTransfer.push_back(timeout);
    // Copies `count` bytes from the start of the array without consulting its bounds, so the count
    // must be neither negative nor larger than the array.
    writes.emplace_back(static_cast<const char*>((*buffer)->pvData), static_cast<size_t>(count));
    *pRetCount = count;
    AnswerMarkers(writes.back());
    return S_OK;
}

HRESULT FakeVisaSession::WriteString(BSTR buffer, LONG* pRetCount)
{
    FAKE_ENTER("WriteString");
    timeoutsAtTransfer.push_back(timeout);
    writes.push_back(NarrowFromBstr(buffer));
    *pRetCount = static_cast<LONG>(writes.back().size());
    AnswerMarkers(writes.back());
    return S_OK;
}

HRESULT FakeVisaSession::ReadSTB(SHORT* pStatusByte)
{
    FAKE_ENTER("ReadSTB");
    *pStatusByte = statusByte;
    return S_OK;
}

HRESULT FakeVisaSession::Clear()
{
    FAKE_ENTER("Clear");
    replies.clear();
    return S_OK;
}

HRESULT FakeVisaSession::AssertTrigger(TriggerProtocol protocol)
{
    FAKE_ENTER("AssertTrigger");
    triggers.push_back(protocol);
    return S_OK;
}

// Logs the request and changes nothing else; WaitOnEvent does not depend on an event having been
// enabled.
#define FAKE_EVENT(Member)                                                                     \
    HRESULT FakeVisaSession::Member(EventType type, EventMechanism mech, LONG customEventType) \
    {                                                                                          \
        FAKE_ENTER(#Member);                                                                   \
        eventCalls.push_back({#Member, type, mech, customEventType});                          \
        return S_OK;                                                                           \
    }
FAKE_EVENT(EnableEvent)
FAKE_EVENT(DisableEvent)
FAKE_EVENT(DiscardEvents)

HRESULT FakeVisaSession::WaitOnEvent(LONG timeout, EventType type, LONG customEventType, IEvent** pEvent)
{
    *pEvent = nullptr;
    FAKE_ENTER("WaitOnEvent");
    // `timeout` is the parameter here, not the session's field; it is stored in the `mechanism`
    // slot of EventCall.
    eventCalls.push_back({"WaitOnEvent", type, timeout, customEventType});
    // Reports the time-out immediately, without sleeping for the time asked.
    if (!pendingEvent)
        return VISA_E_TMO;
    // The event stays pending, so each further wait hands out the same object.
    return pendingEvent.CopyTo(pEvent);
}

HRESULT FakeVisaSession::InstallHandler(EventType type, IEventHandler*, LONG userHandle, LONG customEventType)
{
    FAKE_ENTER("InstallHandler");
    // The handler is not kept and so is never called back. The user handle takes the `mechanism`
    // slot.
    eventCalls.push_back({"InstallHandler", type, userHandle, customEventType});
    return S_OK;
}

HRESULT FakeVisaSession::UninstallHandler(EventType type, LONG userHandle, LONG customEventType)
{
    FAKE_ENTER("UninstallHandler");
    eventCalls.push_back({"UninstallHandler", type, userHandle, customEventType});
    return S_OK;
}

// ---- IAsyncMessage ----

HRESULT FakeVisaSession::ReadAsync(LONG count, LONG* pJobId)
{
    FAKE_ENTER("ReadAsync");
    // Starts no transfer: `replies` is untouched and no completion is signalled, so a test has to
    // supply that itself.
    asyncReadCounts.push_back(count);
    *pJobId = nextJobId++;
    return S_OK;
}

HRESULT FakeVisaSession::WriteAsync(SAFEARRAY** buffer, LONG count, LONG* pJobId)
{
    FAKE_ENTER("WriteAsync");
    const SAFEARRAY* psa = *buffer;
    asyncWriteCounts.push_back(count);
    // Keeps the whole array whatever `count` says, unlike Write, so a test can compare the count
    // with the buffer passed. The element count serves as the length, which presumes one-byte
    // elements.
    asyncWrites.emplace_back(static_cast<const char*>(psa->pvData), psa->rgsabound[0].cElements);
    *pJobId = nextJobId++;
    return S_OK;
}

HRESULT FakeVisaSession::Terminate(LONG)
{
    FAKE_ENTER("Terminate");
    return S_OK;
}

// ---- IRegister ----

void FakeVisaSession::RecordRegister(const char* member, std::vector<LONGLONG> args)
{
    registerCalls.push_back({member, std::move(args)});
}

// The cast keeps the low bits: from the default 0x12345678, In8 answers 0x78 and In16 answers
// 0x5678.
#define FAKE_REGISTER_IN(Member, Type)                                           \
    HRESULT FakeVisaSession::Member(AddressSpace space, LONG offset, Type* pVal) \
    {                                                                            \
        FAKE_ENTER(#Member);                                                     \
        RecordRegister(#Member, {space, offset});                                \
        *pVal = static_cast<Type>(registerValue);                                \
        return S_OK;                                                             \
    }
// The value is only logged, widened to LONGLONG with its sign; a later In call still answers
// `registerValue`.
#define FAKE_REGISTER_OUT(Member, Type)                                        \
    HRESULT FakeVisaSession::Member(AddressSpace space, LONG offset, Type val) \
    {                                                                          \
        FAKE_ENTER(#Member);                                                   \
        RecordRegister(#Member, {space, offset, val});                         \
        return S_OK;                                                           \
    }
FAKE_REGISTER_IN(In8, BYTE)
FAKE_REGISTER_IN(In16, SHORT)
FAKE_REGISTER_IN(In32, LONG)
FAKE_REGISTER_OUT(Out8, BYTE)
FAKE_REGISTER_OUT(Out16, SHORT)
FAKE_REGISTER_OUT(Out32, LONG)

HRESULT FakeVisaSession::MoveIn(const char* member, VARTYPE type, AddressSpace space, LONG offset, LONG length,
                                SAFEARRAY** out)
{
    *out = nullptr;
    FAKE_ENTER(member);
    RecordRegister(member, {space, offset, length});
    // The log above holds the length asked for, while the array may be shorter: a length of 4 with
    // `moveInShortBy` 1 gives elements 1, 2, 3. The clamp turns an excessive shortfall into an
    // empty array.
    const LONG elements = std::max<LONG>(0, length - moveInShortBy);
    SAFEARRAY* psa = SafeArrayCreateVector(moveInType != VT_EMPTY ? moveInType : type, 0, static_cast<ULONG>(elements));
    if (!psa)
        return E_OUTOFMEMORY;
    // Asked of the array rather than derived from `type`, because `moveInType` may have changed
    // the element width.
    const UINT size = SafeArrayGetElemsize(psa);
    for (LONG i = 0; i < elements; ++i) {
        const ULONG value = static_cast<ULONG>(i + 1);
        // Copies the low bytes on a little-endian machine, so one-byte elements wrap: the 256th
        // holds 0.
        std::memcpy(static_cast<char*>(psa->pvData) + static_cast<size_t>(i) * size, &value, std::min<UINT>(size, 4));
    }
    *out = psa;
    return S_OK;
}

HRESULT FakeVisaSession::MoveOut(const char* member, AddressSpace space, LONG offset, LONG length, SAFEARRAY** in)
{
    FAKE_ENTER(member);
    RecordRegister(member, {space, offset, length});
    // Logs every element the array holds, while `length` goes only to `registerCalls`, so a
    // mismatch between them stays visible.
    const SAFEARRAY* psa = *in;
    const UINT size = psa->cbElements;
    std::vector<ULONG> elements;
    for (ULONG i = 0; i < psa->rgsabound[0].cElements; ++i) {
        // Zeroed for each element because a narrow one fills only the low bytes: a 16-bit 0xFFFF
        // is logged as 65535.
        ULONG value = 0;
        std::memcpy(&value, static_cast<const char*>(psa->pvData) + static_cast<size_t>(i) * size,
                    std::min<UINT>(size, 4));
        elements.push_back(value);
    }
    moveOuts.push_back(std::move(elements));
    return S_OK;
}

// The six wrappers below differ in the name, which is the key for `calls` and `failures`, and for
// MoveIn in the element type. MoveOut needs no type, as it takes the width from the caller's
// array.
HRESULT FakeVisaSession::MoveIn8(AddressSpace space, LONG offset, LONG length, SAFEARRAY** pBuf8)
{
    return MoveIn("MoveIn8", VT_UI1, space, offset, length, pBuf8);
}
HRESULT FakeVisaSession::MoveIn16(AddressSpace space, LONG offset, LONG length, SAFEARRAY** pBuf16)
{
    return MoveIn("MoveIn16", VT_UI2, space, offset, length, pBuf16);
}
HRESULT FakeVisaSession::MoveIn32(AddressSpace space, LONG offset, LONG length, SAFEARRAY** pBuf32)
{
    return MoveIn("MoveIn32", VT_UI4, space, offset, length, pBuf32);
}
HRESULT FakeVisaSession::MoveOut8(AddressSpace space, LONG offset, LONG length, SAFEARRAY** buf8)
{
    return MoveOut("MoveOut8", space, offset, length, buf8);
}
HRESULT FakeVisaSession::MoveOut16(AddressSpace space, LONG offset, LONG length, SAFEARRAY** buf16)
{
    return MoveOut("MoveOut16", space, offset, length, buf16);
}
HRESULT FakeVisaSession::MoveOut32(AddressSpace space, LONG offset, LONG length, SAFEARRAY** buf32)
{
    return MoveOut("MoveOut32", space, offset, length, buf32);
}

HRESULT FakeVisaSession::Move(AddressSpace srcSpace, LONG srcOffset, DataWidth srcWidth, AddressSpace destSpace,
                              LONG destOffset, DataWidth destWidth, LONG srcLength)
{
    FAKE_ENTER("Move");
    RecordRegister("Move", {srcSpace, srcOffset, srcWidth, destSpace, destOffset, destWidth, srcLength});
    return S_OK;
}

// Stored and read back only: byte order and increments have no effect on what MoveIn, MoveOut or
// Move do.
FAKE_PROPERTY(SourceBigEndian, VARIANT_BOOL, sourceBigEndian)
FAKE_SETTER(SourceBigEndian, VARIANT_BOOL, sourceBigEndian)
FAKE_PROPERTY(DestinationBigEndian, VARIANT_BOOL, destinationBigEndian)
FAKE_SETTER(DestinationBigEndian, VARIANT_BOOL, destinationBigEndian)
FAKE_PROPERTY(SourceIncrement, LONG, sourceIncrement)
FAKE_SETTER(SourceIncrement, LONG, sourceIncrement)
FAKE_PROPERTY(DestinationIncrement, LONG, destinationIncrement)
FAKE_SETTER(DestinationIncrement, LONG, destinationIncrement)

// ---- ISharedRegister ----

HRESULT FakeVisaSession::AllocateMemory(LONG size, LONG* pOffset)
{
    FAKE_ENTER("AllocateMemory");
    // Every allocation answers the same `allocatedOffset`, whatever the size, and FreeMemory
    // accepts any offset.
    RecordRegister("AllocateMemory", {size});
    *pOffset = allocatedOffset;
    return S_OK;
}

HRESULT FakeVisaSession::FreeMemory(LONG offset)
{
    FAKE_ENTER("FreeMemory");
    RecordRegister("FreeMemory", {offset});
    return S_OK;
}

// ---- FakeVisaEvent ----

HRESULT FakeVisaEvent::get_Type(EventType* pVal)
{
    *pVal = m_type;
    return S_OK;
}

// Answers the same number as get_Type, the only one the event holds.
HRESULT FakeVisaEvent::get_CustomEventType(LONG* pVal)
{
    *pVal = m_type;
    return S_OK;
}

// ---- FakeResourceManager ----

HRESULT FakeResourceManager::Open(BSTR resourceName, AccessMode mode, LONG openTimeout, BSTR optionString,
                                  IVisaSession** vi)
{
    *vi = nullptr;
    // Logged first, so attempts that fail or go to the delegate are recorded too.
    opens.push_back({NarrowFromBstr(resourceName), mode, openTimeout, NarrowFromBstr(optionString)});
    // A delegate takes precedence: `openStatus` and `session` are then ignored.
    if (delegate)
        return delegate->Open(resourceName, mode, openTimeout, optionString, vi);
    if (FAILED(openStatus))
        return Describe(openStatus, openDescription);
    return session.CopyTo(vi);
}

// ---- ScopedClassRegistration ----

namespace {

// Turns a Creator function into the class object COM asks for instances. It holds the
// registration's `creations` counter by reference, so it must not be asked to create anything once
// that ScopedClassRegistration is gone.
class FakeClassFactory : public IClassFactory, public FakeComObject<FakeClassFactory> {
public:
    FakeClassFactory(ScopedClassRegistration::Creator create, int& creations)
        : m_create(std::move(create)), m_creations(creations)
    {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return QueryOne<IClassFactory>(riid, ppv); }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // Counts attempts, not successes: refused aggregation and failing creators are included.
        ++m_creations;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return m_create ? m_create(riid, ppv) : REGDB_E_CLASSNOTREG;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

protected:
    virtual ~FakeClassFactory() = default;

private:
    // ReleaseImpl in the base deletes the object, and the protected destructor is reachable from
    // there only through this friendship.
    friend class FakeComObject<FakeClassFactory>;
    ScopedClassRegistration::Creator m_create;
    int& m_creations;
};

} // namespace

ScopedClassRegistration::ScopedClassRegistration(REFCLSID clsid, Creator create)
{
    // A new factory starts with a count of 0, so this pointer takes the first reference and drops
    // it when the constructor ends; from then on the registration has to keep the factory alive.
    CComPtr<IClassFactory> factory(new FakeClassFactory(std::move(create), creations));
    CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie);
}

ScopedClassRegistration::~ScopedClassRegistration()
{
    CoRevokeClassObject(m_cookie);
}

ScopedClassRegistration::Creator ScopedClassRegistration::Serving(IUnknown* object)
{
    // Captured by value, so the object lives as long as any copy of the returned function, even if
    // the caller lets go of it. Each creation is a QueryInterface on it, so an interface it does
    // not offer makes the creation fail.
    CComPtr<IUnknown> held(object);
    return [held](REFIID riid, void** ppv) { return held->QueryInterface(riid, ppv); };
}

ScopedClassRegistration::Creator ScopedClassRegistration::Failing(HRESULT status)
{
    // Leaves the output alone; the factory has already set it to null before calling.
    return [status](REFIID, void**) { return status; };
}

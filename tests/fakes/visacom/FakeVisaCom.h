// Test doubles of VISA-COM: a scriptable message session, a resource manager that records what it was asked to
// open, and class factories registered with comrt for the length of a scope (the most recent registration of a
// class wins, so a scope can stand in for the real components or make their creation fail).
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <comlib/comptr.h>
#include <comlib/comvariant.h>
#include <visacom/VisaCom.h>

// Reference counting shared by the fakes, and QueryInterface for those with one interface.
template <class Derived>
class FakeComObject {
public:
    ULONG AddRefImpl() { return ++m_refs; }
    template <class I>
    HRESULT QueryOne(REFIID riid, void** ppv)
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != I::iid)
            return E_NOINTERFACE;
        *ppv = static_cast<I*>(static_cast<Derived*>(this));
        AddRefImpl();
        return S_OK;
    }
    ULONG ReleaseImpl()
    {
        ULONG left = --m_refs;
        if (left == 0)
            delete static_cast<Derived*>(this);
        return left;
    }

private:
    std::atomic<ULONG> m_refs{0};
};

// An event object as WaitOnEvent hands it out.
class FakeVisaEvent : public IEvent, public FakeComObject<FakeVisaEvent> {
public:
    explicit FakeVisaEvent(EventType type) : m_type(type) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return QueryOne<IEvent>(riid, ppv); }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }
    HRESULT get_Type(EventType* pVal) override;
    HRESULT get_CustomEventType(LONG* pVal) override;
    HRESULT Close() override { return S_OK; }

protected:
    virtual ~FakeVisaEvent() = default;

private:
    friend class FakeComObject<FakeVisaEvent>;
    EventType m_type;
};

// A message session whose answers are fields. Every call is recorded by member name in `calls`; a member listed in
// `failures` returns that status (with a description on the thread) and does nothing else.
// The register, shared-memory and asynchronous interfaces are answered only when their `offer` flag is set, as a
// register-based resource would; their calls are recorded with their arguments in `registerCalls`.
class FakeVisaSession : public IMessage,
                        public IMessageMemory,
                        public IEventManager,
                        public IAsyncMessage,
                        public IRegister,
                        public ISharedRegister,
                        public FakeComObject<FakeVisaSession> {
public:
    // Create with `new`; the first CComPtr owns it.
    FakeVisaSession() = default;

    std::string resourceName = "TCPIP0::127.0.0.1::5025::SOCKET";
    std::string sessionType = "SOCKET";
    std::string interfaceName = "TCPIP0";
    SHORT interfaceType = INTF_TCPIP;
    SHORT interfaceNumber = 0;
    std::string manufacturerName = "Fake";
    SHORT manufacturerId = 0x0FFF;
    LONG timeout = 2000;
    BYTE termChar = '\n';
    VARIANT_BOOL termCharEnabled = VARIANT_FALSE;
    VARIANT_BOOL sendEndEnabled = VARIANT_TRUE;
    IOProtocol ioProtocol = P_NORMAL;
    HRESULT lastStatus = S_OK;
    SHORT statusByte = 0;
    std::string lockKey = "";      // handed back by LockRsrc
    bool offerEventManager = true; // QueryInterface(IEventManager) answers
    bool offerMessageMemory = true;
    // Like a meter, the session answers a line of "*OPC?" repeated (the driver's proof of step) by itself, behind the
    // replies that have arrived; a test that scripts the answer or the silence turns that off.
    bool answersMarkers = true;
    bool offerAsyncMessage = false;
    bool offerRegister = false;
    bool offerSharedRegister = false;
    bool closed = false;

    // Attributes: GetAttribute answers from `attributes` (VISA_E_NSUP_ATTR when absent); SetAttribute stores the
    // VARIANT as it came, and records it in `attributeWrites`.
    std::map<LONG, CComVariant> attributes;
    std::vector<std::pair<LONG, CComVariant>> attributeWrites;
    std::vector<LONG> triggers; // every AssertTrigger protocol

    // Register side: the arguments of each call as numbers (spaces, offsets, counts, widths, values), in order.
    struct RegisterCall {
        std::string member;
        std::vector<LONGLONG> args;
    };
    std::vector<RegisterCall> registerCalls;
    LONG registerValue = 0x12345678; // In8/In16/In32 answer this, narrowed
    // MoveIn answers a vector of elements 1, 2, 3 ... of the width's unsigned type, `moveInShortBy` elements fewer
    // than asked for; `moveInType` (when not VT_EMPTY) replaces the element type.
    LONG moveInShortBy = 0;
    VARTYPE moveInType = VT_EMPTY;
    std::vector<std::vector<ULONG>> moveOuts; // the elements of every MoveOut array, widened
    VARIANT_BOOL sourceBigEndian = VARIANT_FALSE;
    VARIANT_BOOL destinationBigEndian = VARIANT_FALSE;
    LONG sourceIncrement = 1;
    LONG destinationIncrement = 1;
    LONG allocatedOffset = 0x1000; // AllocateMemory answers this

    // Asynchronous side: job ids count up from `nextJobId`.
    LONG nextJobId = 7;
    std::vector<LONG> asyncReadCounts;
    std::vector<std::string> asyncWrites;
    std::vector<LONG> asyncWriteCounts;

    // WaitOnEvent hands this out (with a reference) when set; otherwise it times out.
    CComPtr<IEvent> pendingEvent;

    struct Reply {
        std::string data;
        HRESULT status;
        // Handed out this long after it is asked for, whatever the time-out: as a channel hands over what came at
        // its time-out's very edge.
        std::chrono::milliseconds late{0};
    };
    std::deque<Reply> replies; // Read/ReadString hand out one each; none left: VISA_E_TMO
    // Replies are still to come: a read under a time-out of 0 finds only the first `arrivedReplies` of them, and
    // otherwise times out without a record.
    std::size_t arrivedReplies = 0;
    std::vector<std::string> writes;      // every Write/WriteString payload
    std::vector<LONG> readCounts;         // the count of every Read/ReadString
    std::vector<LONG> timeoutsAtTransfer; // the time-out in force at every transfer
    std::vector<std::string> calls;
    std::map<std::string, HRESULT> failures;

    bool Called(const std::string& member) const;
    void AnswerMarkers(const std::string& sent);

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }

    // IMessageMemory: the same replies as Read, in the caller's memory; a reply longer than the count leaves its rest
    // for the next read. DropArrived drops the replies that have arrived.
    HRESULT ReadInto(LONG count, BYTE* buffer, LONG* pRetCount) override;
    HRESULT WriteFrom(const BYTE* buffer, LONG count, LONG* pRetCount) override;
    HRESULT WriteFromWithin(const BYTE* buffer, LONG count, LONG timeout, LONG* pRetCount) override;
    HRESULT ReadIntoWithin(LONG count, BYTE* buffer, LONG timeout, LONG* pRetCount) override;
    HRESULT DropArrived(LONG headSize, BYTE* head, LONG* pHeadCount, LONG* pDropped) override;
    HRESULT get_Arrived(LONG* pCount) override;
    HRESULT AwaitArrived(LONG* pCount) override;

    // IVisaSession
    HRESULT get_ResourceName(BSTR* pVal) override;
    HRESULT get_SessionType(BSTR* pVal) override;
    HRESULT get_HardwareInterfaceName(BSTR* pVal) override;
    HRESULT get_HardwareInterfaceType(SHORT* pVal) override;
    HRESULT get_HardwareInterfaceNumber(SHORT* pVal) override;
    HRESULT get_ResourceManufacturerName(BSTR* pVal) override;
    HRESULT get_ResourceManufacturerID(SHORT* pVal) override;
    HRESULT get_Timeout(LONG* pVal) override;
    HRESULT put_Timeout(LONG newVal) override;
    HRESULT get_LastStatus(HRESULT* pVal) override;
    HRESULT GetAttribute(LONG attribute, VARIANT* pAttrState) override;
    HRESULT SetAttribute(LONG attribute, VARIANT attrState) override;
    HRESULT LockRsrc(AccessMode type, LONG lockTimeout, BSTR requestedKey, BSTR* accessKey) override;
    HRESULT UnlockRsrc() override;
    HRESULT Close() override;

    // IMessage
    HRESULT Read(LONG count, SAFEARRAY** pBuffer) override;
    HRESULT ReadString(LONG count, BSTR* pBuffer) override;
    HRESULT Write(SAFEARRAY** buffer, LONG count, LONG* pRetCount) override;
    HRESULT WriteString(BSTR buffer, LONG* pRetCount) override;
    HRESULT ReadSTB(SHORT* pStatusByte) override;
    HRESULT Clear() override;
    HRESULT AssertTrigger(TriggerProtocol protocol) override;
    HRESULT get_TerminationCharacter(BYTE* pVal) override;
    HRESULT put_TerminationCharacter(BYTE newVal) override;
    HRESULT get_TerminationCharacterEnabled(VARIANT_BOOL* pVal) override;
    HRESULT put_TerminationCharacterEnabled(VARIANT_BOOL newVal) override;
    HRESULT get_SendEndEnabled(VARIANT_BOOL* pVal) override;
    HRESULT put_SendEndEnabled(VARIANT_BOOL newVal) override;
    HRESULT get_IOProtocol(IOProtocol* pVal) override;
    HRESULT put_IOProtocol(IOProtocol newVal) override;

    // IEventManager
    HRESULT get_MaximumQueueLength(LONG* pVal) override;
    HRESULT put_MaximumQueueLength(LONG newVal) override;
    HRESULT EnableEvent(EventType type, EventMechanism mech, LONG customEventType) override;
    HRESULT DisableEvent(EventType type, EventMechanism mech, LONG customEventType) override;
    HRESULT DiscardEvents(EventType type, EventMechanism mech, LONG customEventType) override;
    HRESULT WaitOnEvent(LONG timeout, EventType type, LONG customEventType, IEvent** pEvent) override;
    HRESULT InstallHandler(EventType type, IEventHandler* handler, LONG userHandle, LONG customEventType) override;
    HRESULT UninstallHandler(EventType type, LONG userHandle, LONG customEventType) override;

    // IAsyncMessage
    HRESULT ReadAsync(LONG count, LONG* pJobId) override;
    HRESULT WriteAsync(SAFEARRAY** buffer, LONG count, LONG* pJobId) override;
    HRESULT Terminate(LONG jobId) override;

    // IRegister
    HRESULT In8(AddressSpace space, LONG offset, BYTE* pVal) override;
    HRESULT In16(AddressSpace space, LONG offset, SHORT* pVal) override;
    HRESULT In32(AddressSpace space, LONG offset, LONG* pVal) override;
    HRESULT Out8(AddressSpace space, LONG offset, BYTE val) override;
    HRESULT Out16(AddressSpace space, LONG offset, SHORT val) override;
    HRESULT Out32(AddressSpace space, LONG offset, LONG val) override;
    HRESULT MoveIn8(AddressSpace space, LONG offset, LONG length, SAFEARRAY** pBuf8) override;
    HRESULT MoveIn16(AddressSpace space, LONG offset, LONG length, SAFEARRAY** pBuf16) override;
    HRESULT MoveIn32(AddressSpace space, LONG offset, LONG length, SAFEARRAY** pBuf32) override;
    HRESULT MoveOut8(AddressSpace space, LONG offset, LONG length, SAFEARRAY** buf8) override;
    HRESULT MoveOut16(AddressSpace space, LONG offset, LONG length, SAFEARRAY** buf16) override;
    HRESULT MoveOut32(AddressSpace space, LONG offset, LONG length, SAFEARRAY** buf32) override;
    HRESULT Move(AddressSpace srcSpace, LONG srcOffset, DataWidth srcWidth, AddressSpace destSpace, LONG destOffset,
                 DataWidth destWidth, LONG srcLength) override;
    HRESULT get_SourceBigEndian(VARIANT_BOOL* pVal) override;
    HRESULT put_SourceBigEndian(VARIANT_BOOL newVal) override;
    HRESULT get_DestinationBigEndian(VARIANT_BOOL* pVal) override;
    HRESULT put_DestinationBigEndian(VARIANT_BOOL newVal) override;
    HRESULT get_SourceIncrement(LONG* pVal) override;
    HRESULT put_SourceIncrement(LONG newVal) override;
    HRESULT get_DestinationIncrement(LONG* pVal) override;
    HRESULT put_DestinationIncrement(LONG newVal) override;

    // ISharedRegister
    HRESULT AllocateMemory(LONG size, LONG* pOffset) override;
    HRESULT FreeMemory(LONG offset) override;

    // Event calls as they arrived: member, type, mechanism, custom type.
    struct EventCall {
        std::string member;
        LONG type;
        LONG mechanism;
        LONG custom;
    };
    std::vector<EventCall> eventCalls;
    LONG maximumQueueLength = 50;

protected:
    virtual ~FakeVisaSession() = default;

private:
    friend class FakeComObject<FakeVisaSession>;
    // Records the call; the scripted failure of the member, or S_OK.
    HRESULT Enter(const char* member);
    HRESULT NextReply(LONG count, std::string& data);
    HRESULT MoveIn(const char* member, VARTYPE type, AddressSpace space, LONG offset, LONG length, SAFEARRAY** out);
    HRESULT MoveOut(const char* member, AddressSpace space, LONG offset, LONG length, SAFEARRAY** in);
    void RecordRegister(const char* member, std::vector<LONGLONG> args);
};

// A resource manager that records every Open and answers with `session` (or `openStatus`, a failure, with
// `openDescription` on the thread), or passes the call to `delegate` when one is set.
class FakeResourceManager : public IResourceManager, public FakeComObject<FakeResourceManager> {
public:
    struct OpenCall {
        std::string resourceName;
        AccessMode mode;
        LONG openTimeout;
        std::string options;
    };
    std::vector<OpenCall> opens;
    CComPtr<IVisaSession> session;
    CComPtr<IResourceManager> delegate;
    HRESULT openStatus = S_OK;
    std::string openDescription = "Fake resource not found.";

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return QueryOne<IResourceManager>(riid, ppv); }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }
    HRESULT Open(BSTR resourceName, AccessMode mode, LONG openTimeout, BSTR optionString, IVisaSession** vi) override;

protected:
    virtual ~FakeResourceManager() = default;

private:
    friend class FakeComObject<FakeResourceManager>;
};

// A class object whose CreateInstance calls `create` (an empty function fails with REGDB_E_CLASSNOTREG).
// Registered with comrt under `clsid` while the scope lives.
class ScopedClassRegistration {
public:
    using Creator = std::function<HRESULT(REFIID riid, void** ppv)>;
    ScopedClassRegistration(REFCLSID clsid, Creator create);
    ~ScopedClassRegistration();
    ScopedClassRegistration(const ScopedClassRegistration&) = delete;
    ScopedClassRegistration& operator=(const ScopedClassRegistration&) = delete;

    // Hands out the same object to every creation.
    static Creator Serving(IUnknown* object);
    // Makes every creation fail with the status.
    static Creator Failing(HRESULT status = REGDB_E_CLASSNOTREG);

    int creations = 0;

private:
    DWORD m_cookie = 0;
};

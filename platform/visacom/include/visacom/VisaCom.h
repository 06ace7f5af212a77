// The VISA-COM interfaces: resource manager, session, message, asynchronous message, registers, events and the
// formatted-I/O object. Plain IUnknown interfaces (no dispatch); properties follow the get_/put_/putref_ naming.
//
// What the stand-in offers: the resource manager opens `TCPIP[n]::host::port::SOCKET` and `ASRL[n]::INSTR`
// resources as message sessions that answer IVisaSession, IMessage, IMessageMemory and IEventManager. IAsyncMessage, IRegister and
// ISharedRegister are declared for clients but not offered by these resources (QueryInterface fails).
// Every failure leaves a description on the thread (GetErrorInfo).
#pragma once

#include <comrt/com.h>

#include <visacom/VisaComIds.h>
#include <visacom/VisaComTypes.h>

struct IVisaSession : IUnknown {
    static constexpr IID iid = IID_IVisaSession;
    virtual HRESULT get_ResourceName(BSTR* pVal) = 0;
    virtual HRESULT get_SessionType(BSTR* pVal) = 0; // the resource class, e.g. "SOCKET", "INSTR"
    virtual HRESULT get_HardwareInterfaceName(BSTR* pVal) = 0;
    virtual HRESULT get_HardwareInterfaceType(SHORT* pVal) = 0;
    virtual HRESULT get_HardwareInterfaceNumber(SHORT* pVal) = 0;
    virtual HRESULT get_ResourceManufacturerName(BSTR* pVal) = 0;
    virtual HRESULT get_ResourceManufacturerID(SHORT* pVal) = 0;
    virtual HRESULT get_Timeout(LONG* pVal) = 0; // milliseconds; VISA_TMO_INFINITE never expires
    virtual HRESULT put_Timeout(LONG newVal) = 0;
    virtual HRESULT get_LastStatus(HRESULT* pVal) = 0;
    virtual HRESULT GetAttribute(LONG attribute, VARIANT* pAttrState) = 0;
    virtual HRESULT SetAttribute(LONG attribute, VARIANT attrState) = 0;
    // type EXCLUSIVE_LOCK or SHARED_LOCK; a shared lock's access key comes back (the requested one, or a new one).
    virtual HRESULT LockRsrc(AccessMode type, LONG lockTimeout, BSTR requestedKey, BSTR* accessKey) = 0;
    virtual HRESULT UnlockRsrc() = 0;
    virtual HRESULT Close() = 0;
};

struct IMessage : IVisaSession {
    static constexpr IID iid = IID_IMessage;
    // Reads end at END (S_OK), the termination character (VISA_S_TERM_CHAR, the character kept in the data), the
    // count (VISA_S_MAX_CNT) or the time-out (VISA_E_TMO: what this read received is dropped).
    virtual HRESULT Read(LONG count, SAFEARRAY** pBuffer) = 0; // a new VT_UI1 vector
    virtual HRESULT ReadString(LONG count, BSTR* pBuffer) = 0;
    // *buffer: a one-dimensional VT_UI1 array of at least count elements.
    virtual HRESULT Write(SAFEARRAY** buffer, LONG count, LONG* pRetCount) = 0;
    virtual HRESULT WriteString(BSTR buffer, LONG* pRetCount) = 0;
    virtual HRESULT ReadSTB(SHORT* pStatusByte) = 0;
    virtual HRESULT Clear() = 0; // device clear: pending input is discarded
    virtual HRESULT AssertTrigger(TriggerProtocol protocol) = 0;
    virtual HRESULT get_TerminationCharacter(BYTE* pVal) = 0;
    virtual HRESULT put_TerminationCharacter(BYTE newVal) = 0;
    virtual HRESULT get_TerminationCharacterEnabled(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_TerminationCharacterEnabled(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_SendEndEnabled(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_SendEndEnabled(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_IOProtocol(IOProtocol* pVal) = 0;
    virtual HRESULT put_IOProtocol(IOProtocol newVal) = 0;
};

// The stand-in's own addition to a message session: IMessage's Read and Write on memory the client keeps instead of
// a new array, for a client that moves its bytes through buffers of its own. The same ends, statuses and
// descriptions as Read and Write; a read that fails tells in *pRetCount how many bytes it received before it failed
// (as VISA's count of a failed read), which no later read returns.
struct IMessageMemory : IUnknown {
    static constexpr IID iid = IID_IMessageMemory;
    virtual HRESULT ReadInto(LONG count, BYTE* buffer, LONG* pRetCount) = 0;
    virtual HRESULT WriteFrom(const BYTE* buffer, LONG count, LONG* pRetCount) = 0;
    // ReadInto under a time-out of its own (milliseconds, -1: none) in place of the session's, for a client that
    // bounds a whole operation by one deadline.
    virtual HRESULT ReadIntoWithin(LONG count, BYTE* buffer, LONG timeout, LONG* pRetCount) = 0;
    // WriteFrom under a time-out of its own, likewise.
    virtual HRESULT WriteFromWithin(const BYTE* buffer, LONG count, LONG timeout, LONG* pRetCount) = 0;
    // Drops every byte that has arrived and not been read: what was received ahead, and what the system holds,
    // taken by a receive that does not wait. *pDropped counts the bytes dropped, and is 0 when all of them were blanks
    // and line ends. Fails with VISA_E_CONN_LOST once the peer has closed the connection. The first headSize bytes dropped are copied to head, failing or not, for a client that quotes what
    // a peer sent unasked; *pHeadCount says how many.
    virtual HRESULT DropArrived(LONG headSize, BYTE* head, LONG* pHeadCount, LONG* pDropped) = 0;
    // The bytes received ahead and not read yet, blanks and line ends not counted, without a system call.
    virtual HRESULT get_Arrived(LONG* pCount) = 0;
    // get_Arrived, after waiting, on a line whose bytes come one by one (serial), as long as a few characters take
    // to come when none has arrived; on a stream it waits for nothing.
    virtual HRESULT AwaitArrived(LONG* pCount) = 0;
};

struct IAsyncMessage : IVisaSession {
    static constexpr IID iid = IID_IAsyncMessage;
    virtual HRESULT ReadAsync(LONG count, LONG* pJobId) = 0;
    virtual HRESULT WriteAsync(SAFEARRAY** buffer, LONG count, LONG* pJobId) = 0;
    virtual HRESULT Terminate(LONG jobId) = 0;
};

struct IRegister : IVisaSession {
    static constexpr IID iid = IID_IRegister;
    virtual HRESULT In8(AddressSpace space, LONG offset, BYTE* pVal) = 0;
    virtual HRESULT In16(AddressSpace space, LONG offset, SHORT* pVal) = 0;
    virtual HRESULT In32(AddressSpace space, LONG offset, LONG* pVal) = 0;
    virtual HRESULT Out8(AddressSpace space, LONG offset, BYTE val) = 0;
    virtual HRESULT Out16(AddressSpace space, LONG offset, SHORT val) = 0;
    virtual HRESULT Out32(AddressSpace space, LONG offset, LONG val) = 0;
    virtual HRESULT MoveIn8(AddressSpace space, LONG offset, LONG length, SAFEARRAY** pBuf8) = 0;
    virtual HRESULT MoveIn16(AddressSpace space, LONG offset, LONG length, SAFEARRAY** pBuf16) = 0;
    virtual HRESULT MoveIn32(AddressSpace space, LONG offset, LONG length, SAFEARRAY** pBuf32) = 0;
    virtual HRESULT MoveOut8(AddressSpace space, LONG offset, LONG length, SAFEARRAY** buf8) = 0;
    virtual HRESULT MoveOut16(AddressSpace space, LONG offset, LONG length, SAFEARRAY** buf16) = 0;
    virtual HRESULT MoveOut32(AddressSpace space, LONG offset, LONG length, SAFEARRAY** buf32) = 0;
    virtual HRESULT Move(AddressSpace srcSpace, LONG srcOffset, DataWidth srcWidth, AddressSpace destSpace,
                         LONG destOffset, DataWidth destWidth, LONG srcLength) = 0;
    virtual HRESULT get_SourceBigEndian(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_SourceBigEndian(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_DestinationBigEndian(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_DestinationBigEndian(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_SourceIncrement(LONG* pVal) = 0;
    virtual HRESULT put_SourceIncrement(LONG newVal) = 0;
    virtual HRESULT get_DestinationIncrement(LONG* pVal) = 0;
    virtual HRESULT put_DestinationIncrement(LONG newVal) = 0;
};

struct ISharedRegister : IVisaSession {
    static constexpr IID iid = IID_ISharedRegister;
    virtual HRESULT AllocateMemory(LONG size, LONG* pOffset) = 0;
    virtual HRESULT FreeMemory(LONG offset) = 0;
};

struct IEventManager;

struct IEvent : IUnknown {
    static constexpr IID iid = IID_IEvent;
    virtual HRESULT get_Type(EventType* pVal) = 0;
    virtual HRESULT get_CustomEventType(LONG* pVal) = 0;
    virtual HRESULT Close() = 0;
};

struct IEventHandler : IUnknown {
    static constexpr IID iid = IID_IEventHandler;
    virtual HRESULT HandleEvent(IEventManager* vi, IEvent* event, LONG userHandle) = 0;
};

struct IEventManager : IVisaSession {
    static constexpr IID iid = IID_IEventManager;
    virtual HRESULT get_MaximumQueueLength(LONG* pVal) = 0;
    virtual HRESULT put_MaximumQueueLength(LONG newVal) = 0;
    virtual HRESULT EnableEvent(EventType type, EventMechanism mech, LONG customEventType) = 0;
    virtual HRESULT DisableEvent(EventType type, EventMechanism mech, LONG customEventType) = 0;
    virtual HRESULT DiscardEvents(EventType type, EventMechanism mech, LONG customEventType) = 0;
    virtual HRESULT WaitOnEvent(LONG timeout, EventType type, LONG customEventType, IEvent** pEvent) = 0;
    virtual HRESULT InstallHandler(EventType type, IEventHandler* handler, LONG userHandle, LONG customEventType) = 0;
    virtual HRESULT UninstallHandler(EventType type, LONG userHandle, LONG customEventType) = 0;
};

// Formatted I/O over a message session, bound through the IO property.
struct IFormattedIO488 : IUnknown {
    static constexpr IID iid = IID_IFormattedIO488;
    virtual HRESULT get_IO(IMessage** pVal) = 0;
    virtual HRESULT putref_IO(IMessage* newVal) = 0;
    // Buffers the text; with flushAndEND the buffer is sent at once.
    virtual HRESULT WriteString(BSTR data, VARIANT_BOOL flushAndEND) = 0;
    // One whole response (up to END or the termination character).
    virtual HRESULT ReadString(BSTR* pString) = 0;
    virtual HRESULT FlushWrite(VARIANT_BOOL sendEND) = 0;
    virtual HRESULT FlushRead() = 0;
};

struct IResourceManager : IUnknown {
    static constexpr IID iid = IID_IResourceManager;
    // mode: NO_LOCK, EXCLUSIVE_LOCK (the session holds the lock from the start) or LOAD_CONFIG (accepted, nothing
    // to load). openTimeout bounds the connection set-up in milliseconds.
    virtual HRESULT Open(BSTR resourceName, AccessMode mode, LONG openTimeout, BSTR optionString,
                         IVisaSession** vi) = 0;
};

// The message session the resource manager opens for socket and serial resources: IVisaSession, IMessage and
// IEventManager over one transport. Calls are serialised by the object's own mutex.
#pragma once

#include "PendingInput.h"
#include "ReceiveBuffer.h"
#include "ResourceName.h"
#include "Transport.h"

#include <visacom/VisaCom.h>

#include <comlib/comlib.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class CVisaMessageSession : public CComObjectRootEx<CComMultiThreadModel>,
                            public IMessage,
                            public IMessageMemory,
                            public IEventManager,
                            public ISupportErrorInfo {
public:
    BEGIN_COM_MAP(CVisaMessageSession)
    COM_INTERFACE_ENTRY2(IVisaSession, IMessage)
    COM_INTERFACE_ENTRY(IMessage)
    COM_INTERFACE_ENTRY(IMessageMemory)
    COM_INTERFACE_ENTRY(IEventManager)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    // Connects the transport of the resource; the open time-out bounds the connection set-up.
    HRESULT Connect(const CVisaResource& resource, LONG openTimeout);
    void FinalRelease();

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

    // IMessageMemory
    HRESULT ReadInto(LONG count, BYTE* buffer, LONG* pRetCount) override;
    HRESULT WriteFrom(const BYTE* buffer, LONG count, LONG* pRetCount) override;
    HRESULT ReadIntoWithin(LONG count, BYTE* buffer, LONG timeout, LONG* pRetCount) override;
    HRESULT WriteFromWithin(const BYTE* buffer, LONG count, LONG timeout, LONG* pRetCount) override;
    HRESULT DropArrived(LONG headSize, BYTE* head, LONG* pHeadCount, LONG* pDropped) override;
    HRESULT get_Arrived(LONG* pCount) override;
    HRESULT AwaitArrived(LONG* pCount) override;

    // IEventManager
    HRESULT get_MaximumQueueLength(LONG* pVal) override;
    HRESULT put_MaximumQueueLength(LONG newVal) override;
    HRESULT EnableEvent(EventType type, EventMechanism mech, LONG customEventType) override;
    HRESULT DisableEvent(EventType type, EventMechanism mech, LONG customEventType) override;
    HRESULT DiscardEvents(EventType type, EventMechanism mech, LONG customEventType) override;
    HRESULT WaitOnEvent(LONG timeout, EventType type, LONG customEventType, IEvent** pEvent) override;
    HRESULT InstallHandler(EventType type, IEventHandler* handler, LONG userHandle, LONG customEventType) override;
    HRESULT UninstallHandler(EventType type, LONG userHandle, LONG customEventType) override;

    // ISupportErrorInfo
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;

private:
    // The bytes received ahead and not read, blanks and line ends not counted.
    LONG MeaningfulPending() const;
    using Guard = std::lock_guard<std::mutex>;

    HRESULT Done(HRESULT hr) { return m_lastStatus = hr; }
    HRESULT Fail(HRESULT hr, REFIID iid, const std::string& description);
    // Open and not locked by another session; otherwise fails with a description.
    HRESULT Usable(REFIID iid);
    // Input past the termination character or the count stays pending. A read of up to one piece is served from the
    // pending input, received ahead in pieces; a longer one is received straight into `data`. A read that fails
    // returns no message, and `data` keeps what it received, so that its count can be told; what comes after it is
    // the next read's. timeout: the session's when kSessionTimeout.
    HRESULT ReadMessage(LONG count, bool stopAtTermChar, CVisaReceiveBuffer& data, REFIID iid,
                        LONG timeout = kSessionTimeout);
    HRESULT ReadIntoLocked(LONG count, BYTE* buffer, LONG timeout, LONG* pRetCount);
    // timeout: the session's when kSessionTimeout.
    HRESULT WriteMessage(std::string_view data, LONG& written, REFIID iid, LONG timeout = kSessionTimeout);
    HRESULT WriteFromLocked(const BYTE* buffer, LONG count, LONG timeout, LONG* pRetCount);
    // Moves the pending input into the read (which holds data.Size() of its count); true with the read's status
    // when that completes it.
    bool TakeFromPending(size_t count, bool stopAtTermChar, CVisaReceiveBuffer& data, HRESULT& status);
    HRESULT Refuse4882(const char* operation, REFIID iid);
    HRESULT EventNotSupported(EventType type);
    void Shutdown();

    std::mutex m_mutex;
    CVisaResource m_resource;
    std::unique_ptr<CVisaTransport> m_transport; // null once closed
    CVisaPendingInput m_pending;                 // received, not yet read
    bool m_peerClosed = false;
    // DropArrived ran last and found the stream open: a write right after it needs no look for the peer's close.
    bool m_openSeen = false;
    static constexpr LONG kSessionTimeout = -2;
    LONG m_timeout = 2000;
    BYTE m_termChar = '\n';
    bool m_termCharEnabled = false;
    bool m_sendEnd = true;
    IOProtocol m_protocol = P_NORMAL;
    LONG m_maxQueueLength = 50;
    HRESULT m_lastStatus = S_OK;
};

#pragma once

#include <functional>

#include <string>

#include <comlib/comptr.h>
#include <visacom/VisaCom.h>

#include "io/visacom/IVisaComSession.h"
#include "io/visacom/VisaSession.h"

struct VisaCodeTable;

// The driver's concrete I/O session over VISA-COM. Initialize opens the resource through the global resource
// manager (the standard class, else the second one), keeps the session's message and event interfaces (and the
// register and asynchronous ones when the resource offers them) and binds a formatted-I/O object to the message
// interface. Every byte to and from the meter goes through the exchange, over the session's private channel.
//
// A failed Initialize, a repeated Initialize and the destructor release every VISA-COM object the session holds
// and close the VISA session, so that the resource is free for the next attempt; after a failed Initialize the
// session is not connected.
//
// The session's small codes (protocols, interface types, address spaces, data widths, event types and
// mechanisms) become VISA values through fixed tables; a code outside its table is reported as an I/O error with
// the table's text, and nothing reaches VISA-COM. Operations that need the open VISA session report the
// not-connected error on a closed one.
class CVisaComSession : public IVisaComSession,
                        public IVisaComEventManager,
                        public IVisaComDirectIo,
                        public CVisaSession,
                        public IVisaComLowLevelIo,
                        public IVisaComSessionInfo,
                        public IVisaComMemoryIo {
public:
    CVisaComSession() = default;
    ~CVisaComSession() override;

    // ---- IIoSession ----
    HRESULT Initialize(const std::string& resourceDescriptor, IInstrErrorPoller* poller, IErrorReporter* reporter,
                       IEnumFormatter* formatter) override;
    HRESULT Close() override;
    HRESULT ReadStatusByte(short* statusByte) override;
    HRESULT Clear() override;
    HRESULT SetTimeout(LONG milliseconds) override;
    HRESULT GetTimeout(LONG* milliseconds) override;
    HRESULT SetTerminationCharacter(BYTE character) override;
    HRESULT GetTerminationCharacter(BYTE* character) override;
    HRESULT SetTerminationCharacterEnabled(bool enabled) override;
    HRESULT GetTerminationCharacterEnabled(bool* enabled) override;
    HRESULT Lock(int accessMode, LONG timeout, const std::string& requestedKey, std::string& accessKey) override;
    HRESULT Unlock() override;

    // ---- ILowLevelIo: END sending ----
    HRESULT SetSendEndEnabled(bool enabled) override;
    HRESULT GetSendEndEnabled(bool* enabled) override;

    // ---- IVisaIoSession ----
    HRESULT SetProtocol(LONG protocol) override;
    HRESULT GetProtocol(LONG* protocol) override;
    HRESULT SetAttribute(ULONG id, const std::string& value) override;
    HRESULT SetAttribute(ULONG id, bool value) override;
    HRESULT SetAttribute(ULONG id, ULONGLONG value) override;
    HRESULT SetAttribute(ULONG id, ULONG value) override;
    HRESULT SetAttribute(ULONG id, USHORT value) override;
    HRESULT SetAttribute(ULONG id, BYTE value) override;
    HRESULT SetAttribute(ULONG id, const char* value) = delete;
    HRESULT GetAttribute(ULONG id, std::string& value) override;
    HRESULT GetAttribute(ULONG id, bool* value) override;
    HRESULT GetAttribute(ULONG id, ULONGLONG* value) override;
    HRESULT GetAttribute(ULONG id, ULONG* value) override;
    HRESULT GetAttribute(ULONG id, USHORT* value) override;
    HRESULT GetAttribute(ULONG id, BYTE* value) override;

    // ---- IVisaComSession ----
    IVisaComLowLevelIo* get_LowLevelIo() override { return this; }
    IVisaComSessionInfo* get_SessionInfo() override { return this; }
    IVisaComMemoryIo* get_MemoryIo() override { return this; }
    IVisaComDirectIo* get_DirectIo() override { return this; }
    IVisaComEventManager* get_EventManager() override { return this; }
    // The VISA session's status of its latest call.
    virtual HRESULT GetLastStatus(HRESULT* status);

    // ---- IVisaSessionInfo ----
    HRESULT GetResourceName(std::string& name) override;
    HRESULT GetInterfaceName(std::string& name) override;
    HRESULT GetInterfaceType(LONG* type) override;
    HRESULT GetInterfaceNumber(USHORT* number) override;
    HRESULT GetSessionType(std::string& type) override;
    HRESULT GetManufacturerName(std::string& name) override;
    HRESULT GetManufacturerId(USHORT* id) override;

    // ---- IVisaLowLevelIo ----
    HRESULT ReadAsync(char* buffer, int count, LONG* jobId) override;
    HRESULT WriteAsync(SAFEARRAY** data, int count, LONG* jobId) override;
    HRESULT WriteAsync(const char* data, int count, LONG* jobId) override;
    HRESULT AssertTrigger(LONG protocol) override;

    // ---- IVisaComEventManager ----
    HRESULT SetMaxQueueLength(LONG length) override;
    HRESULT GetMaxQueueLength(LONG* length) override;
    HRESULT EnableEvent(LONG eventType, LONG mechanism, LONG customEventType) override;
    HRESULT DisableEvent(LONG eventType, LONG mechanism, LONG customEventType) override;
    HRESULT DiscardEvents(LONG eventType, LONG mechanism, LONG customEventType) override;
    HRESULT InstallHandler(LONG eventType, IEventHandler* handler, LONG userHandle, LONG customEventType) override;
    HRESULT UninstallHandler(LONG eventType, LONG userHandle, LONG customEventType) override;
    HRESULT WaitOnEvent(LONG timeout, LONG eventType, LONG customEventType, IEvent** event) override;

    // ---- IVisaComDirectIo ----
    HRESULT GetIVisaSessionPointer(IVisaSession** visaSession) override;
    HRESULT GetIFormattedIO488Pointer(IFormattedIO488** formatted) override;
    HRESULT GetIMessagePointer(IMessage** message) override;
    HRESULT GetIAsyncMessagePointer(IAsyncMessage** asyncMessage) override;
    HRESULT GetIRegisterPointer(IRegister** registers) override;
    HRESULT GetISharedRegisterPointer(ISharedRegister** sharedRegister) override;
    HRESULT GetIEventManagerPointer(IEventManager** eventManager) override;
    HRESULT ReadWholeBytesDirect(SAFEARRAY** data) override;
    HRESULT ReadWholeStringDirect(BSTR* data) override;
    HRESULT ReadBufferedPolled(std::string& data) override;
    HRESULT WriteBytesDirect(SAFEARRAY** data, LONGLONG* count) override;
    HRESULT WriteStringDirect(BSTR data) override;
    HRESULT WriteBufferedPolled(const std::string& data) override;

    // ---- IVisaMemoryIo ----
    HRESULT In8(LONG space, ULONGLONG offset, BYTE* value) override;
    HRESULT In16(LONG space, ULONGLONG offset, SHORT* value) override;
    HRESULT In32(LONG space, ULONGLONG offset, LONG* value) override;
    HRESULT In64(LONG space, ULONGLONG offset, LONGLONG* value) override;
    HRESULT Out8(LONG space, ULONGLONG offset, BYTE value) override;
    HRESULT Out16(LONG space, ULONGLONG offset, SHORT value) override;
    HRESULT Out32(LONG space, ULONGLONG offset, LONG value) override;
    HRESULT Out64(LONG space, ULONGLONG offset, LONGLONG value) override;
    HRESULT MoveIn8(LONG space, ULONGLONG offset, ULONG count, CRegisterArray<BYTE>& data) override;
    HRESULT MoveIn8(LONG space, ULONGLONG offset, ULONG count, SAFEARRAY** data) override;
    HRESULT MoveIn8(LONG space, ULONGLONG offset, ULONG count, BYTE* data) override;
    HRESULT MoveIn16(LONG space, ULONGLONG offset, ULONG count, CRegisterArray<USHORT>& data) override;
    HRESULT MoveIn16(LONG space, ULONGLONG offset, ULONG count, SAFEARRAY** data) override;
    HRESULT MoveIn16(LONG space, ULONGLONG offset, ULONG count, USHORT* data) override;
    HRESULT MoveIn32(LONG space, ULONGLONG offset, ULONG count, CRegisterArray<ULONG>& data) override;
    HRESULT MoveIn32(LONG space, ULONGLONG offset, ULONG count, SAFEARRAY** data) override;
    HRESULT MoveIn32(LONG space, ULONGLONG offset, ULONG count, ULONG* data) override;
    HRESULT MoveIn64(LONG space, ULONGLONG offset, ULONG count, CRegisterArray<ULONGLONG>& data) override;
    HRESULT MoveIn64(LONG space, ULONGLONG offset, ULONG count, SAFEARRAY** data) override;
    HRESULT MoveIn64(LONG space, ULONGLONG offset, ULONG count, ULONGLONG* data) override;
    HRESULT MoveOut8(LONG space, ULONGLONG offset, ULONG count, const CRegisterArray<BYTE>& data) override;
    HRESULT MoveOut8(LONG space, ULONGLONG offset, ULONG count, SAFEARRAY* data) override;
    HRESULT MoveOut8(LONG space, ULONGLONG offset, ULONG count, const BYTE* data) override;
    HRESULT MoveOut16(LONG space, ULONGLONG offset, ULONG count, const CRegisterArray<USHORT>& data) override;
    HRESULT MoveOut16(LONG space, ULONGLONG offset, ULONG count, SAFEARRAY* data) override;
    HRESULT MoveOut16(LONG space, ULONGLONG offset, ULONG count, const USHORT* data) override;
    HRESULT MoveOut32(LONG space, ULONGLONG offset, ULONG count, const CRegisterArray<ULONG>& data) override;
    HRESULT MoveOut32(LONG space, ULONGLONG offset, ULONG count, SAFEARRAY* data) override;
    HRESULT MoveOut32(LONG space, ULONGLONG offset, ULONG count, const ULONG* data) override;
    HRESULT MoveOut64(LONG space, ULONGLONG offset, ULONG count, const CRegisterArray<ULONGLONG>& data) override;
    HRESULT MoveOut64(LONG space, ULONGLONG offset, ULONG count, SAFEARRAY* data) override;
    HRESULT MoveOut64(LONG space, ULONGLONG offset, ULONG count, const ULONGLONG* data) override;
    HRESULT Move(LONG sourceSpace, ULONGLONG sourceOffset, LONG sourceWidth, LONG destinationSpace,
                 ULONGLONG destinationOffset, LONG destinationWidth, ULONG length) override;
    HRESULT MoveAsync(LONG sourceSpace, ULONGLONG sourceOffset, LONG sourceWidth, LONG destinationSpace,
                      ULONGLONG destinationOffset, LONG destinationWidth, ULONG length, LONG* jobId) override;
    HRESULT SetSourceBigEndian(bool bigEndian) override;
    HRESULT GetSourceBigEndian(bool* bigEndian) override;
    HRESULT SetDestinationBigEndian(bool bigEndian) override;
    HRESULT GetDestinationBigEndian(bool* bigEndian) override;
    HRESULT SetSourceIncrement(LONG increment) override;
    HRESULT GetSourceIncrement(LONG* increment) override;
    HRESULT SetDestinationIncrement(LONG increment) override;
    HRESULT GetDestinationIncrement(LONG* increment) override;
    HRESULT AllocateMemory(ULONGLONG size, ULONGLONG* offset) override;
    HRESULT FreeMemory(ULONGLONG offset) override;

    // One direct read of at most `count` bytes into `buffer`, under the session's time-out: what is beyond the count
    // stays for the next read, and the reply stays owed until a read reaches its end.
    HRESULT ReadPart(BYTE* buffer, LONG count, LONG* read);
    // A direct transfer on a connection the meter closed fails at once, with VISA's code and the text that says what
    // to do; S_OK otherwise.
    HRESULT RefuseWhenLost();
    // VISA-COM maps its read statuses for the buffer: count reached -> more data pending, term char -> S_OK.
    static HRESULT MapReadStatus(HRESULT status);

private:
    // The channel the exchange moves its bytes through, and nothing else: IMessageMemory's reads and writes on the
    // caller's memory, each under its own time-out, and its drop of what has arrived.
    class CChannel final : public IExchangeChannel {
    public:
        explicit CChannel(CVisaComSession& session) : m_session(session) {}
        HRESULT LowLevelReadNoPoll(char* data, int count, int* actual, LONG timeout) override;
        HRESULT LowLevelWriteNoPoll(const char* data, int count, int* written, LONG timeout) override;
        HRESULT DropArrivedInput(bool* dropped, std::span<char> head, int* headCount) override;
        bool InputBehind() override;
        bool ConnectionLost(HRESULT status) const override { return status == VISA_E_CONN_LOST; }
        bool TimedOut(HRESULT status) const override { return status == VISA_E_TMO; }
        long LineBytesPerSecond() override;

    private:
        CVisaComSession& m_session;
    };
    IExchangeChannel* Channel() override { return &m_channel; }
    // A session without IMessageMemory moves no byte: without a way to drop what has arrived, no reply could be told
    // from a late one.
    HRESULT NoInputControl();

    // Opens the resource and obtains the interfaces; the caller cleans up after a failure.
    HRESULT OpenVisaCom(const std::string& resourceDescriptor);
    // Releases every VISA-COM reference in the documented order and closes the VISA session.
    HRESULT ReleaseVisaCom();
    bool HoldsVisaCom() const;
    HRESULT ReportNull(const char* method, const char* parameter);
    // An I/O error (the reporter's ReportIoError) with the text; E_FAIL when there is no reporter.
    HRESULT ReportIo(const std::string& text);
    // A VISA-level call on a session that is not open: the not-connected report.
    HRESULT NotOpen() { return ReportNotConnected(); }
    // Reads a VISA-COM string property into a narrow string (unchanged when the read fails).
    HRESULT ReadTextProperty(HRESULT (IVisaSession::*getter)(BSTR*), std::string& out);

    // The code tables: the VISA value of a code, or the table's refusal reported.
    HRESULT Translate(const VisaCodeTable& table, LONG code, LONG& visa);

    // Attributes: one template per direction over the value forms.
    template <class T>
    HRESULT SetAttributeAs(ULONG id, T value);
    template <class T>
    HRESULT GetAttributeAs(ULONG id, T* value, const char* parameter);
    HRESULT GetVariantAttribute(ULONG id, VARTYPE type, const char* typeName, VARIANT& converted);

    // The steps shared by the register operations.
    HRESULT RequireRegister();
    HRESULT RequireSharedRegister();
    HRESULT ValidateOffset(ULONGLONG offset);
    HRESULT PrepareRegisterAccess(LONG space, ULONGLONG offset, AddressSpace& visaSpace);
    HRESULT Refuse64Bit();
    template <class T>
    HRESULT RegisterIn(const char* method, const char* parameter, LONG space, ULONGLONG offset, T* value);
    template <class T>
    HRESULT RegisterOut(LONG space, ULONGLONG offset, T value);
    template <class T>
    HRESULT MoveInSafeArray(LONG space, ULONGLONG offset, ULONG count, SAFEARRAY** data);
    template <class T>
    HRESULT MoveInArray(LONG space, ULONGLONG offset, ULONG count, CRegisterArray<T>& data);
    template <class T>
    HRESULT MoveInBuffer(LONG space, ULONGLONG offset, ULONG count, T* data);
    template <class T>
    HRESULT MoveOutSafeArray(LONG space, ULONGLONG offset, ULONG count, SAFEARRAY* data);
    template <class T>
    HRESULT MoveOutArray(LONG space, ULONGLONG offset, ULONG count, const CRegisterArray<T>& data);
    template <class T>
    HRESULT MoveOutBuffer(LONG space, ULONGLONG offset, ULONG count, const T* data);
    HRESULT SetRegisterFlag(HRESULT (IRegister::*put)(VARIANT_BOOL), bool value);
    HRESULT GetRegisterFlag(HRESULT (IRegister::*get)(VARIANT_BOOL*), const char* method, bool* value);
    HRESULT SetRegisterIncrement(HRESULT (IRegister::*put)(LONG), LONG value);
    HRESULT GetRegisterIncrement(HRESULT (IRegister::*get)(LONG*), const char* method, LONG* value);

    // Events: the type, then the mechanism, translated before anything is asked of VISA-COM.
    HRESULT EventCall(HRESULT (IEventManager::*call)(EventType, EventMechanism, LONG), LONG eventType, LONG mechanism,
                      LONG customEventType);

    // The whole-message direct reads: chunks until the message ends, within one operation and up to a bound;
    // `chunk` reads one through the exchange and says how many bytes it added. `head` gives the first bytes
    // gathered, which tell whether the reply is a block whose header the bound leaves out.
    HRESULT ReadWhole(const char* method, const std::function<HRESULT(size_t&)>& chunk,
                      const std::function<std::string()>& head);
    // A direct write: one message with END through the exchange.
    HRESULT WriteDirect(const char* data, int size, LONGLONG* count);
    // A direct transfer's status: on a lost connection VISA's own code with the text that says what to do; on a
    // read that got no reply in time VISA's time-out, with `cause` (or the failure's own text).
    HRESULT Direct(HRESULT hr, const std::string& cause = {});

    // The direct-I/O pointer getters: one added reference, or null.
    template <class I>
    HRESULT HandOut(const CComPtr<I>& held, I** out, const char* method, const char* parameter);

    CComPtr<IVisaSession> m_visaSession;
    CComPtr<IFormattedIO488> m_formattedIo;
    CComPtr<IMessage> m_message;
    // The VISA-COM stand-in's reads and writes on memory the caller keeps, and its drop of what has arrived: the
    // channel's, which moves no byte without them.
    CComPtr<IMessageMemory> m_messageMemory;
    CComPtr<IAsyncMessage> m_asyncMessage;
    CComPtr<IRegister> m_register;
    CComPtr<ISharedRegister> m_sharedRegister;
    CComPtr<IEventManager> m_eventManager;
    // The sizes of the last whole responses of the whole direct reads: the next one reserves as much once, since an
    // instrument's responses tend to repeat their size, and is then gathered without growing.
    size_t m_lastResponseBytes = 0;
    size_t m_lastResponseChars = 0;
    CChannel m_channel{*this};
};

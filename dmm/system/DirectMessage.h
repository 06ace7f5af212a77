#pragma once
// The message session the driver's formatted-I/O object hands out as its IO: the only way a COM program reaches the
// session's time-out and attributes, so it must not become a way around the driver. Every member runs under the
// driver's lock:
// - the transfers are the session's direct ones, so the session's exchange knows what was sent and read:
//   Write and WriteString send as IDorvexSystem's WriteBytes and WriteString do, Read and ReadString as one read of
//   part of a reply (at most the count, at most 16 MiB; the status VISA's: VISA_S_MAX_CNT at the count,
//   VISA_S_TERM_CHAR at the termination character, S_OK at END); ReadSTB under the 488.2 strings protocol is the
//   query "*STB?" sent and read the same way;
// - Clear is the session's device clear;
// - Close is refused: the driver's session ends with the driver's Close;
// - the rest (time-out, attributes, termination character, END, protocol, trigger, locks, resource information)
//   passes to the session's own VISA-COM objects.
// The object serves the driver's session it was handed out for; once the driver closes it (Close, or a new
// Initialize), every member fails with a text and nothing reaches VISA-COM. It keeps the driver alive while held.

#include <comlib/comlib.h>
#include <visacom/VisaCom.h>

#include <string>
#include <type_traits>

class Dorvex;
struct IDorvexSystem;

// Tells the driver's own message objects from any other IMessage. Not published: no client sees it.
struct IDirectMessageBinding : IUnknown {
    static constexpr IID iid = MakeGuid("{D7BF30EA-36A9-4F6A-A88D-8D247D39EBC0}");
    // S_OK when this object was handed out for `session`, the driver's VISA-COM message session; S_FALSE otherwise.
    virtual HRESULT BoundTo(IMessage* session) = 0;
};

class CDirectMessage : public CComObjectRootEx<CComMultiThreadModel>,
                       public IMessage,
                       public IDirectMessageBinding,
                       public ISupportErrorInfo {
public:
    BEGIN_COM_MAP(CDirectMessage)
    COM_INTERFACE_ENTRY(IMessage)
    COM_INTERFACE_ENTRY2(IVisaSession, IMessage)
    COM_INTERFACE_ENTRY(IDirectMessageBinding)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    // A new object over the driver's current message session `session`, with one reference for the caller.
    static HRESULT Create(Dorvex& driver, IMessage* session, IMessage** out);
    // Whether `candidate` is the driver's message object for `session`.
    static bool HandedOutFor(IMessage* candidate, IMessage* session);

    HRESULT BoundTo(IMessage* session) override;
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;

    // ---- IVisaSession ----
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

    // ---- IMessage ----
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

private:
    // Runs `call` under the driver's lock while the driver's session is the one this object serves; the refusal
    // otherwise.
    template <class Call>
    HRESULT Run(Call&& call);
    HRESULT Serving();
    // A direct write `call` on the driver's session, inside Run, refused as the driver's direct writes are.
    template <class Call>
    HRESULT Send(Call&& call);
    // A member of the session's own VISA-COM object, run as Run runs calls.
    template <class C, class... P>
    HRESULT Pass(HRESULT (C::*member)(P...), std::type_identity_t<P>... args);
    // One read of at most `count` bytes through the driver's session; VISA's status of it.
    HRESULT ReadPart(const char* method, LONG count, std::string& bytes);
    HRESULT StatusByteQuery(SHORT* statusByte);
    // The null-pointer rule of the direct-I/O surfaces (DirectPointers.h), by this object's member and parameter.
    HRESULT CheckPointer(const void* pointer, const char* method, const char* parameter);

    Dorvex* m_driver = nullptr;
    CComPtr<IDorvexSystem> m_keepAlive; // holds the driver; no call goes through it
    CComPtr<IMessage> m_session;        // the driver's VISA-COM message session this object serves
};

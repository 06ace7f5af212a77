#pragma once

#include <string>

#include <comlib/comptr.h>
#include <visacom/VisaCom.h>

#include "io/visacom/VisaSession.h"

// The driver's concrete I/O session over VISA-COM. Initialize opens the resource through the global resource
// manager (the standard class, else the second one), keeps the session's message and event interfaces (and the
// register and asynchronous ones when the resource offers them) and binds a formatted-I/O object to the message
// interface. Every raw transfer of the session buffer goes through IMessage.
//
// A failed Initialize, a repeated Initialize and the destructor release every VISA-COM object the session holds
// and close the VISA session, so that the resource is free for the next attempt; after a failed Initialize the
// session is not connected.
class CVisaComSession : public CVisaSession {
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

    // ---- ILowLevelIo: END sending and the raw transfers ----
    HRESULT SetSendEndEnabled(bool enabled) override;
    HRESULT GetSendEndEnabled(bool* enabled) override;
    HRESULT LowLevelReadNoPoll(SAFEARRAY** data, int count, LONG timeout) override;
    HRESULT LowLevelReadNoPoll(char* data, int count, int* actual, LONG timeout) override;
    HRESULT LowLevelReadStringNoPoll(BSTR* text, int count, LONG timeout) override;
    HRESULT LowLevelReadStringNoPoll(std::string& text, int count, LONG timeout) override;
    HRESULT LowLevelWriteNoPoll(SAFEARRAY* data, int count, int* written, LONG timeout) override;
    HRESULT LowLevelWriteNoPoll(const char* data, int count, int* written, LONG timeout) override;
    HRESULT LowLevelWriteStringNoPoll(BSTR text, int* written, LONG timeout) override;
    HRESULT LowLevelWriteStringNoPoll(const std::string& text, int* written, LONG timeout) override;

    // ---- IVisaSessionInfo ----
    HRESULT GetResourceName(std::string& name) override;
    HRESULT GetInterfaceName(std::string& name) override;
    HRESULT GetInterfaceType(LONG* type) override;
    HRESULT GetInterfaceNumber(USHORT* number) override;
    HRESULT GetSessionType(std::string& type) override;
    HRESULT GetManufacturerName(std::string& name) override;
    HRESULT GetManufacturerId(USHORT* id) override;

    // VISA-COM maps its read statuses for the buffer: count reached -> more data pending, term char -> S_OK.
    static HRESULT MapReadStatus(HRESULT status);

private:
    // Opens the resource and obtains the interfaces; the caller cleans up after a failure.
    HRESULT OpenVisaCom(const std::string& resourceDescriptor);
    // Releases every VISA-COM reference in the documented order and closes the VISA session.
    HRESULT ReleaseVisaCom();
    bool HoldsVisaCom() const;
    HRESULT ReportNull(const char* method, const char* parameter);
    // A VISA-level call on a session that is not open: the not-connected report.
    HRESULT NotOpen() { return ReportNotConnected(); }
    // Reads a VISA-COM string property into a narrow string (unchanged when the read fails).
    HRESULT ReadTextProperty(HRESULT (IVisaSession::*getter)(BSTR*), std::string& out);

    CComPtr<IVisaSession> m_visaSession;
    CComPtr<IFormattedIO488> m_formattedIo;
    CComPtr<IMessage> m_message;
    CComPtr<IAsyncMessage> m_asyncMessage;
    CComPtr<IRegister> m_register;
    CComPtr<ISharedRegister> m_sharedRegister;
    CComPtr<IEventManager> m_eventManager;
};

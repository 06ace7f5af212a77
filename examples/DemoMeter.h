#pragma once
// A minimal driver class over the driver core, enough to drive a 7452 meter from
// the demo: the Dorvex driver's identity, an embedded VISA-COM session and the
// error reporter. Each public member runs as an interface member would: under
// the object lock, with its call context pushed and the thread's error
// information cleared, so a failure leaves its description for GetErrorInfo.
//
//     CComPtr<CDemoMeter> meter;
//     CDemoMeter::Create(&meter);
//     meter->Open("TCPIP::127.0.0.1::5025::SOCKET", "QueryInstrStatus=true");
//     meter->Configure("VDC 10V");
//     double volts = 0;
//     meter->Read(&volts);
//     meter->CloseSession();

#include "com/identity/DorvexIds.h"
#include "core/driver/DriverObject.h"
#include "com/errors/DorvexErrorReporter.h"
#include "io/visacom/VisaComSession.h"

#include <comlib/comlib.h>
#include <comrt/com.h>

#include <memory>
#include <string>

struct CInstrumentIdentity {
    std::string manufacturer;
    std::string model;
    std::string serialNumber;
    std::string firmwareRevision;
};

class CDemoMeter : public _Driver<CDemoMeter, &CLSID_Dorvex> {
public:
    BEGIN_COM_MAP(CDemoMeter)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
    COM_INTERFACE_ENTRY(IProvideClassInfo)
    END_COM_MAP()

    // A new object; *meter holds its one reference.
    static HRESULT Create(CDemoMeter** meter);

    // Initialize with the identity query on. The reset is left to ResetInstrument:
    // Initialize's own reset is a nested call through IIviDriverUtility, which
    // this minimal class does not implement.
    HRESULT Open(const std::string& resource, const std::string& options);
    HRESULT ResetInstrument();
    HRESULT GetInstrumentIdentity(CInstrumentIdentity& identity);
    // Sends one command text as it is; the status poll follows when enabled.
    HRESULT Configure(const std::string& command);
    // One reading of the primary function ("READ?").
    HRESULT Read(double* value);
    // The oldest error of the instrument's queue; 0 and "No error." when it is empty.
    HRESULT QueryError(LONG* code, std::string& message);
    HRESULT CloseSession();

    // --- what the core asks of the driver class ---
    HRESULT FinalConstruct() override;
    void FinalRelease() override;
    HRESULT InitializeState() override { return S_OK; }
    HRESULT CloseState() override { return S_OK; }
    HRESULT ResetState() override;
    HRESULT OnFinalConstruct() override { return S_OK; }
    void OnFinalRelease() override {}
    IIoSession* GetIoSession() override { return &m_session; }
    IErrorReporter* GetErrorReporter() override { return m_reporter.get(); }
    const std::string& GetDriverClassName() override;
    const CChildCollectionDescriptor* const* GetChildCollectionDescriptors() override;
    // The meter's own error query ("EER?"), in place of the core's generic one.
    HRESULT ErrorQuery(LONG* errorCode, BSTR* errorMessage) override;

private:
    template <class Operation>
    HRESULT Call(const CCallContext& context, Operation&& operation)
    {
        const ObjectLock lock(this);
        CCallContextScope scope(*this, context);
        SetErrorInfo(0, nullptr);
        const HRESULT hr = operation();
        // A call that broke the call-context discipline fails with E_FAIL, whatever its own result.
        const HRESULT ended = scope.End();
        return FAILED(ended) ? ended : hr;
    }

    CVisaComSession m_session;
    std::unique_ptr<CDorvexErrorReporter> m_reporter;
};

#pragma once
// The coclass Dorvex: the driver core made a COM object. It lays out the 26 interfaces (every member reaches its
// wrapper), answers QueryInterface, ISupportErrorInfo and IProvideClassInfo2 for them, owns the VISA-COM session
// and the error reporter, writes the driver's identity at final construction and supplies what the core leaves
// to the driver class.
//
// Behind every wrapper stands one implementation operation, <interface>_<member>. What its row's implementation
// token says (MemberMacros.h) is defined from the row in RowOperations.cpp; an Own one is written in the file its
// interface names (README "Layout").

#include "com/driver/InterfaceClasses.h"
#include "com/identity/DorvexIds.h"
#include "core/driver/DriverObject.h"
#include "com/errors/DorvexErrorReporter.h"
#include "io/visacom/VisaComSession.h"

#include <comlib/comlib.h>
#include <comrt/com.h>

#include <string>

#define DORVEX_INTERFACE_BASE(itf) , public itf##Wrappers<Dorvex>

class Dorvex : public CDriverObject<Dorvex, &CLSID_Dorvex> DORVEX_COCLASS_INTERFACES(DORVEX_INTERFACE_BASE) {
public:
    // IUnknown answers with the first entry. IIviDriver and IIviComponentIdentity are answered with the tables
    // that derive them, so their own tables are never handed out.
    BEGIN_COM_MAP(Dorvex)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    COM_INTERFACE_ENTRY2(IProvideClassInfo, IProvideClassInfo2)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
    COM_INTERFACE_ENTRY(IDorvex)
    COM_INTERFACE_ENTRY2(IIviDriver, IDorvex)
    COM_INTERFACE_ENTRY(IIviDriverOperation)
    COM_INTERFACE_ENTRY(IIviDriverIdentity)
    COM_INTERFACE_ENTRY2(IIviComponentIdentity, IIviDriverIdentity)
    COM_INTERFACE_ENTRY(IIviDriverUtility)
    COM_INTERFACE_ENTRY(IIviDmm)
    COM_INTERFACE_ENTRY(IIviDmmAC)
    COM_INTERFACE_ENTRY(IIviDmmAdvanced)
    COM_INTERFACE_ENTRY(IIviDmmFrequency)
    COM_INTERFACE_ENTRY(IIviDmmMeasurement)
    COM_INTERFACE_ENTRY(IIviDmmTemperature)
    COM_INTERFACE_ENTRY(IIviDmmRTD)
    COM_INTERFACE_ENTRY(IIviDmmThermocouple)
    COM_INTERFACE_ENTRY(IIviDmmThermistor)
    COM_INTERFACE_ENTRY(IIviDmmTrigger)
    COM_INTERFACE_ENTRY(IIviDmmMultiPoint)
    COM_INTERFACE_ENTRY(IDorvexSystem)
    COM_INTERFACE_ENTRY(IDorvexMeasurement)
    COM_INTERFACE_ENTRY(IDorvexProcessedMeasurement)
    COM_INTERFACE_ENTRY(IDorvexProcessedMeasurementWatts)
    COM_INTERFACE_ENTRY(IDorvexProcessedMeasurementVA)
    COM_INTERFACE_ENTRY(IDorvexProcessedMeasurementDB)
    COM_INTERFACE_ENTRY(IDorvexProcessedMeasurementAXplusB)
    COM_INTERFACE_ENTRY(IDorvexTemperature)
    COM_INTERFACE_ENTRY(IDorvexTemperatureRTD)
    END_COM_MAP()

    using ObjectLock = CComObjectRootEx<CComMultiThreadModel>::ObjectLock;

    Dorvex();
    ~Dorvex() override;

    // Identity, time-outs and coercion-record limit, then the error reporter and the core's own set-up.
    HRESULT FinalConstruct() override;
    // Closes a session left open, then the core's release, then the error reporter.
    void FinalRelease() override;

    // The coclass's type information from the driver's registered type library.
    HRESULT GetClassInfo(ITypeInfo** ppTI) override;

    // S_OK for the 26 interfaces and the two class-information interfaces; S_FALSE for anything else.
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;

    // --- what the core leaves to the driver class ---
    IIoSession* GetIoSession() override { return &m_session; }
    IErrorReporter* GetErrorReporter() override { return m_reporter; }
    const std::string& GetDriverClassName() override;
    const CChildCollectionDescriptor* const* GetChildCollectionDescriptors() override;
    HRESULT InitializeState() override;
    HRESULT ResetState() override;
    HRESULT CloseState() override { return S_OK; }
    HRESULT OnFinalConstruct() override { return S_OK; }
    void OnFinalRelease() override {}
    // The command tables of the driver's enumerations, per member.
    IEnumCommandConverter* GetEnumCommandConverter(const std::string& enumName,
                                                   const std::string& qualifiedMember) override;

    // The embedded session itself, for the members that need more of it than IIoSession.
    virtual CVisaComSession* GetVisaComSession() { return &m_session; }

    // The implementation operations, one per wrapper. All are virtual, those defined from the rows too, so that a
    // derived class can stand in for any of them.
#define DORVEX_DECLARE_IMPLEMENTATION(I, member, kind, implementation, data, ...) \
    virtual HRESULT I##_##member(DORVEX_PARAM_DECLS(__VA_ARGS__));
#define DORVEX_DECLARE_IMPLEMENTATIONS(I, ...) DORVEX_MEMBERS_##I(DORVEX_DECLARE_IMPLEMENTATION, I)
    DORVEX_IVI_INTERFACES(DORVEX_DECLARE_IMPLEMENTATIONS)
    DORVEX_OWN_INTERFACES(DORVEX_DECLARE_IMPLEMENTATIONS)
#undef DORVEX_DECLARE_IMPLEMENTATIONS
#undef DORVEX_DECLARE_IMPLEMENTATION

protected:
    // The reporter final construction installs; null when it cannot be allocated.
    virtual CDorvexErrorReporter* CreateErrorReporter() noexcept;

private:
    // Another interface of this same object, with one reference added (counted by the outer object when
    // aggregated).
    template <class I>
    HRESULT QuerySelf(I** val)
    {
        return QueryInterface(uuidof<I>(), reinterpret_cast<void**>(val));
    }
    // Closes the VISA-COM session of an object that is released still initialised, without leaving error
    // information on the thread.
    void CloseSessionQuietly() noexcept;

    CVisaComSession m_session;
    CDorvexErrorReporter* m_reporter = nullptr; // owned; created by FinalConstruct, deleted by FinalRelease
};

#undef DORVEX_INTERFACE_BASE

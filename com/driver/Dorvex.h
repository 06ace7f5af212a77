#pragma once
// The coclass Dorvex: the driver core made a COM object. It lays out the 26 interfaces (every member reaches its
// wrapper), answers QueryInterface, ISupportErrorInfo and IProvideClassInfo2 for them, owns the VISA-COM session
// and the error reporter, writes the driver's identity at final construction and supplies what the core leaves
// to the driver class.
//
// Behind every wrapper stands one implementation operation, <interface>_<member>. What its row's implementation
// token says (MemberMacros.h) is defined from the row in RowOperations.cpp; an Own one is written in the file its
// interface names (docs/layout.md).

#include "com/driver/IDirectPartRead.h"
#include "com/driver/InterfaceClasses.h"
#include "com/identity/DorvexIds.h"
#include "core/driver/DriverObject.h"
#include "com/errors/DorvexErrorReporter.h"
#include "io/visacom/VisaComSession.h"

#include <comlib/comlib.h>
#include <comrt/com.h>

#include <string>

#define DORVEX_INTERFACE_BASE(itf, ...) , public itf##Wrappers<Dorvex>
// An interface reached through its own table, or through the one its coclass entry names after it.
#define DORVEX_FIRST_OF(first, ...) first
#define DORVEX_INTERFACE_ENTRY(itf, ...) COM_INTERFACE_ENTRY2(itf, DORVEX_FIRST_OF(__VA_ARGS__ __VA_OPT__(, ) itf))

class Dorvex : public CDriverObject<Dorvex, &CLSID_Dorvex> DORVEX_COCLASS_INTERFACES(DORVEX_INTERFACE_BASE),
               public IDirectPartRead {
public:
    // IUnknown answers with the first entry. IIviDriver and IIviComponentIdentity are answered with the tables
    // that derive them, so their own tables are never handed out.
    BEGIN_COM_MAP(Dorvex)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    COM_INTERFACE_ENTRY2(IProvideClassInfo, IProvideClassInfo2)
    COM_INTERFACE_ENTRY(IProvideClassInfo2)
    DORVEX_COCLASS_INTERFACES(DORVEX_INTERFACE_ENTRY)
    COM_INTERFACE_ENTRY(IDirectPartRead)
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

    // The C functions' part read (IDirectPartRead), unpublished: the driver's session read directly, under the
    // driver's lock, with the checks of IDorvexSystem's direct members.
    HRESULT ReadPart(LONG count, BYTE* buffer, LONG* read) override;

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
#undef DORVEX_INTERFACE_ENTRY
#undef DORVEX_FIRST_OF

#include "com/driver/Dorvex.h"

#include "com/identity/DorvexIdentity.h"
#include "dmm/meter/MeterLine.h"
#include "dmm/tables/CommandConverters.h"

#include <new>

namespace {

const CChildCollectionDescriptor* const kNoChildCollections[] = {nullptr};

// DC volts on automatic range without a secondary function, recorded through the object's own IDorvex members;
// the meter cannot be asked. The result is that of the last read.
HRESULT RecordInitialMeasurementState(IDorvex& dorvex)
{
    dorvex.put_PrimaryFunction(DorvexIviDmmFunctionDCVolts);
    dorvex.put_SecondaryFunction(DorvexSecondaryFunctionNone);
    dorvex.put_PrimaryRange(DorvexRangeAutoRange);
    DorvexSecondaryFunctionEnum secondary = DorvexSecondaryFunctionNone;
    dorvex.get_SecondaryFunction(&secondary);
    DorvexIviDmmFunctionEnum primary = DorvexIviDmmFunctionDCVolts;
    return dorvex.get_PrimaryFunction(&primary);
}

} // namespace

Dorvex::Dorvex() = default;

Dorvex::~Dorvex() = default;

HRESULT Dorvex::FinalConstruct()
{
    FillDorvexIdentity(Identity());
    m_reporter = CreateErrorReporter();
    if (m_reporter == nullptr)
        return E_OUTOFMEMORY;
    return CDriver::FinalConstruct();
}

void Dorvex::FinalRelease()
{
    // The session reports through the reporter, so it must be closed while the reporter still exists.
    CloseSessionQuietly();
    CDriver::FinalRelease();
    delete m_reporter;
    m_reporter = nullptr;
}

CDorvexErrorReporter* Dorvex::CreateErrorReporter() noexcept
{
    return new (std::nothrow) CDorvexErrorReporter(CLSID_Dorvex, this);
}

void Dorvex::CloseSessionQuietly() noexcept
{
    if (!m_initialized)
        return;
    IErrorInfo* pending = nullptr;
    GetErrorInfo(0, &pending);
    try {
        CloseIo(); // the session Initialize opened, whatever Simulate says now
    } catch (...) {
        // The object is going away; nothing can be reported to anyone.
    }
    m_initialized = false;
    SetErrorInfo(0, pending);
    if (pending != nullptr)
        pending->Release();
}

const std::string& Dorvex::GetDriverClassName()
{
    static const std::string name = "Dorvex";
    return name;
}

const CChildCollectionDescriptor* const* Dorvex::GetChildCollectionDescriptors()
{
    return kNoChildCollections;
}

HRESULT Dorvex::InitializeState()
{
    return RecordInitialMeasurementState(*this);
}

HRESULT Dorvex::ResetState()
{
    // Runs after a reset whose own failure the caller must still see: the nested calls below clear the thread's
    // error information, so it is kept aside meanwhile.
    CComPtr<IErrorInfo> pending;
    if (GetErrorInfo(0, &pending) != S_OK)
        pending.Release();
    if (!GetSimulate()) {
        m_session.SetReadTerminator(dorvex_meter::kReadTerminator);
        m_session.SetTimeout(static_cast<LONG>(dorvex_meter::kDefaultTimeoutMs));
    }
    RecordInitialMeasurementState(*this);
    SetErrorInfo(0, pending);
    return S_OK;
}

IEnumCommandConverter* Dorvex::GetEnumCommandConverter(const std::string& enumName, const std::string& qualifiedMember)
{
    return DorvexGetEnumCommandConverter(enumName, qualifiedMember);
}

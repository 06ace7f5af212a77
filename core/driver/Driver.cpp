/*
 * Builds and takes down the driver object and sets up its node tree. PostInitialize prepares the
 * node, then its state, then its children, and stops at the first failure.
 */
#include "core/driver/Driver.h"

#include "core/cache/CoercionRecordList.h"
#include "core/errors/HResultException.h"
#include "core/trace/TraceLog.h"

CDriver::CDriver()
{
    // Initialise the lock before anything can push a call context.
    const HRESULT hr = m_callContextLock.Init();
    if (FAILED(hr))
        ThrowHResult(hr);
    m_traceLog = std::make_unique<CTraceLog>();
}

CDriver::~CDriver()
{
    m_coercionRecords.reset();
    m_traceLog.reset();
    m_callContextLock.Term();
    m_callContexts.clear();
}

HRESULT CDriver::FinalConstruct()
{
    const HRESULT hr = OnFinalConstruct();
    // Created after the hook, so a coercionRecordLimit that OnFinalConstruct puts into m_identity
    // counts. The list is created even when the hook returned a failure.
    m_coercionRecords = std::make_unique<CCoercionRecordList>(m_identity.coercionRecordLimit);
    return hr;
}

void CDriver::FinalRelease()
{
    OnFinalRelease();
    CNode::FinalRelease();
}

CTraceLog* CDriver::GetTraceLog()
{
    return m_traceLog.get();
}

IEnumCommandConverter* CDriver::GetEnumCommandConverter(const std::string& enumName, const std::string& qualifiedMember)
{
    return nullptr;
}

HRESULT CDriver::PostInitialize()
{
    HRESULT hr = InitializeNode(this, nullptr);
    if (FAILED(hr))
        return hr;
    hr = InitializeState();
    if (FAILED(hr))
        return hr;
    return InitializeChildren();
}

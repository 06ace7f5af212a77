// The call-context list: the descriptors of the member calls in progress,
// innermost first. Its lock is taken only around touching the list, always
// after the object lock, and never while anything else is called.

#include "core/driver/Driver.h"
#include "core/errors/HResultException.h"

void CDriver::PushCallContext(const CCallContext* context)
{
    if (context == nullptr)
        ThrowHResult(E_POINTER);
    CComCritSecLock<CComSafeDeleteCriticalSection> lock(m_callContextLock);
    m_callContexts.push_back(context);
}

const CCallContext* CDriver::GetCallContext()
{
    const CCallContext* head = nullptr;
    {
        CComCritSecLock<CComSafeDeleteCriticalSection> lock(m_callContextLock);
        if (!m_callContexts.empty())
            head = m_callContexts.back();
    }
    if (head == nullptr)
        ThrowHResult(E_FAIL); // no call in progress
    return head;
}

void CDriver::PopCallContext()
{
    if (!TryPopCallContext())
        ThrowHResult(E_FAIL);
}

bool CDriver::TryPopCallContext() noexcept
{
    CComCritSecLock<CComSafeDeleteCriticalSection> lock(m_callContextLock);
    if (m_callContexts.empty())
        return false;
    m_callContexts.pop_back();
    return true;
}

bool CDriver::HasCallContext()
{
    CComCritSecLock<CComSafeDeleteCriticalSection> lock(m_callContextLock);
    return !m_callContexts.empty();
}

#include "core/trace/MethodTrace.h"

#include "core/trace/TraceLog.h"
#include "core/trace/TraceValue.h"

#include <comrt/bstr.h>
#include <comrt/errorinfo.h>
#include <comrt/win32.h>

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {

std::string HresultText(HRESULT hr)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hr));
    return buffer;
}

// Seconds, as "%e" writes them in the "C" locale: "1.234000e-04".
std::string SecondsText(double seconds)
{
    char buffer[40];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::scientific, 6);
    return std::string(buffer, result.ptr);
}

// The thread's error description, handing the error object back to the thread. Empty when there is none.
bool TakeErrorDescription(std::string& description)
{
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || info == nullptr)
        return false;
    BSTR text = nullptr;
    const bool ok = SUCCEEDED(info->GetDescription(&text));
    if (ok)
        description = NarrowFromBstr(text);
    SysFreeString(text);
    SetErrorInfo(0, info); // the caller still receives it
    info->Release();
    return ok;
}

} // namespace

CMethodTrace::CMethodTrace(CTraceLog* log, const char* interfaceName, const char* methodName, HRESULT* result,
                           std::span<const CTraceParameter> records)
    : CMethodTrace(log, interfaceName, methodName, result, records, Writes(log))
{}

CMethodTrace::CMethodTrace(CTraceLog* log, const char* interfaceName, const char* methodName, HRESULT* result,
                           std::span<const CTraceParameter> records, bool writes)
    : m_records(records.first(std::min<std::size_t>(records.size(), kMaxRecords))),
      m_log(log),
      m_interfaceName(interfaceName),
      m_methodName(methodName),
      m_result(result)
{
    if (writes) {
        m_active = true;
        m_fileGeneration = m_log->GetFileGeneration();
        WriteStart();
    }
}

bool CMethodTrace::Writes(const CTraceLog* log)
{
    return log != nullptr && log->GetState() == TraceStateOpen;
}

CMethodTrace::~CMethodTrace()
{
    try {
        if (m_active && WriterStillHoldsRecord()) {
            WriteEnd();
            m_log->PeriodicFlush();
        }
        // The deferred close of the driver's Close: once the record that asked for it is complete, whatever the
        // periodic check found. A nested call never closes the file under its caller's open record.
        if (m_log != nullptr && m_log->IsCloseRequested() && m_log->GetDepth() <= 1)
            m_log->Close();
    } catch (...) {
        // Tracing never changes the outcome of the traced call.
    }
}

bool CMethodTrace::WriterStillHoldsRecord() const
{
    return m_log->GetState() != TraceStateClosed && m_log->GetFileGeneration() == m_fileGeneration;
}

HRESULT CMethodTrace::WriteStart()
{
    CTraceLog& log = *m_log;
    ITraceClock& clock = log.GetClock();
    log.StartElement("Method", true);
    log.WriteAttribute("Name", m_methodName != nullptr ? m_methodName : "");
    log.WriteAttribute("Interface", m_interfaceName != nullptr ? m_interfaceName : "");
    const TraceLocalTime now = clock.LocalTime();
    char startTime[48];
    std::snprintf(startTime, sizeof startTime, "%d:%d:%d:%d", now.hour, now.minute, now.second, now.milliseconds);
    log.WriteAttribute("StartTime", startTime);
    log.WriteAttribute("Thread", GetTraceDecimalText(GetCurrentThreadId()));
    m_startCount = clock.Counter();
    log.WriteAttribute("Timestamp", GetTraceDecimalText(m_startCount));
    WriteParameters(log, TraceDirectionIn);
    return S_OK; // the "Method" element stays open for nested calls
}

void CMethodTrace::WriteParameters(CTraceLog& log, TraceDirection direction) const
{
    for (const CTraceParameter& record : m_records) {
        const TraceDirection recordDirection = record.GetDirection();
        if (recordDirection != direction && recordDirection != TraceDirectionInOut)
            continue;
        log.StartElement("Parameter", true);
        record.WriteAttributes(log);
        log.EndElement(true);
    }
}

HRESULT CMethodTrace::WriteEnd()
{
    CTraceLog& log = *m_log;
    ITraceClock& clock = log.GetClock();
    const uint64_t endCount = clock.Counter();
    WriteParameters(log, TraceDirectionOut);

    const HRESULT hr = m_result != nullptr ? *m_result : S_OK;
    log.StartElement("HRESULT", true);
    log.WriteAttribute("Value", HresultText(hr));
    std::string message;
    if (FAILED(hr) && TakeErrorDescription(message))
        log.WriteAttribute("Message", message);
    log.EndElement(true);

    const double seconds =
        static_cast<double>(static_cast<int64_t>(endCount - m_startCount)) / static_cast<double>(clock.Frequency());
    log.StartElement("Execution", true);
    log.WriteAttribute("ExecutionTime", SecondsText(seconds));
    log.EndElement(true);

    log.EndElement(true); // "Method"
    if (log.GetDepth() == 1)
        log.DispatchPendingEvent(); // a top-level call: its whole record goes to the listeners
    return S_OK;
}

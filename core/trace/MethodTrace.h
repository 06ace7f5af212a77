// The trace of one COM call, made by the interface wrapper on its stack. Construction writes the start of the call
// record (name, interface, start time, thread, counter, inputs); destruction writes the outputs, the HRESULT with the
// thread's error message, and the execution time. Calls made meanwhile through the driver's own interfaces nest
// inside the record.
#pragma once

#include "core/trace/TraceParameter.h"

#include <comrt/hresult.h>

#include <cstdint>
#include <span>

class CTraceLog;

class CMethodTrace {
public:
    static constexpr int kMaxRecords = 25;

    // `log` may be null. The names and the records must outlive the trace: the wrapper keeps its records by value
    // in its own frame, before the trace. `result` is read when the record ends. Only the first 25 records are
    // written.
    CMethodTrace(CTraceLog* log, const char* interfaceName, const char* methodName, HRESULT* result,
                 std::span<const CTraceParameter> records = {});
    // The same, where the caller has asked Writes(log) already (and made the records only if it did).
    CMethodTrace(CTraceLog* log, const char* interfaceName, const char* methodName, HRESULT* result,
                 std::span<const CTraceParameter> records, bool writes);
    virtual ~CMethodTrace();
    CMethodTrace(const CMethodTrace&) = delete;
    CMethodTrace& operator=(const CMethodTrace&) = delete;

    // Whether a trace started now on `log` writes its record; a wrapper makes its records only then.
    static bool Writes(const CTraceLog* log);

    virtual HRESULT WriteStart();
    virtual HRESULT WriteEnd();

private:
    bool WriterStillHoldsRecord() const;
    // The "Parameter" elements of the records going in `direction`, and of the in-out ones.
    void WriteParameters(CTraceLog& log, TraceDirection direction) const;

    std::span<const CTraceParameter> m_records;
    bool m_active = false;
    CTraceLog* m_log;
    const char* m_interfaceName;
    const char* m_methodName;
    HRESULT* m_result;
    uint64_t m_startCount = 0;
    uint64_t m_fileGeneration = 0;
};

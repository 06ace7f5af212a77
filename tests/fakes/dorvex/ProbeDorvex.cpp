/*
 * Stands in for chosen driver operations and notes what the wrapper frame had set up when each was
 * reached. New creates the object and MarkInitialized brings it to the initialized state without
 * an instrument. Calls through the driver's interfaces then end in the overrides here, which
 * mostly go through Record or Answer and return the test's result.
 */
#include "fakes/dorvex/ProbeDorvex.h"

CComObject<CProbeDorvex>* CProbeDorvex::New()
{
    CComObject<CProbeDorvex>* object = nullptr;
    if (FAILED(CComObject<CProbeDorvex>::CreateInstance(&object)))
        return nullptr;
    object->AddRef();
    return object;
}

HRESULT CProbeDorvex::MarkInitialized(const SInherentFlags& flags)
{
    m_flags = m_initialFlags = flags;
    m_instrumentModel = "7452P";
    m_initialized = true;
    // Runs after the flags, model and initialized mark are in place, and before the reset below,
    // since it may itself reach the probes. Its result is kept and returned after the reset.
    const HRESULT hr = PostInitialize();
    // The probes count the test's own calls, not those of the initial state.
    for (Seen* seen : {&configure, &readingRate, &read, &primaryFunctionGet, &primaryFunctionPut, &rangePut, &rangeGet,
                       &actualRange})
        *seen = Seen{};
    return hr;
}

CDorvexErrorReporter* CProbeDorvex::CreateErrorReporter() noexcept
{
    // The switch is static, so it affects every probe object until a test turns it off again.
    return failReporterAllocation ? nullptr : Dorvex::CreateErrorReporter();
}

// Expects a call context to be in place, as it is during a call through the wrapper. The strings
// are copies, so they remain readable once the frame has emptied its lists; only calls
// accumulates, the rest is overwritten.
void CProbeDorvex::Record(Seen& seen, double value)
{
    ++seen.calls;
    seen.member = GetCallContext()->qualifiedName;
    seen.command = GetCommandHead();
    seen.responseFormat = GetResponseFormatHead();
    seen.value = value;
}

HRESULT CProbeDorvex::IDorvex_Configure(DorvexIviDmmFunctionEnum, DOUBLE Range)
{
    Record(configure, Range);
    return result;
}

HRESULT CProbeDorvex::IDorvex_ReadingRate(DorvexReadingRateEnum)
{
    Record(readingRate);
    return result;
}

HRESULT CProbeDorvex::IDorvex_Null(VARIANT_BOOL)
{
    // A body set by the test replaces result entirely, and the call is not recorded.
    return nullBody ? nullBody() : result;
}

HRESULT CProbeDorvex::IDorvex_Continuity()
{
    return continuityBody ? continuityBody() : result;
}

HRESULT CProbeDorvex::IDorvex_get_PrimaryFunction(DorvexIviDmmFunctionEnum* val)
{
    return Answer(primaryFunctionGet, val, primaryFunction);
}

HRESULT CProbeDorvex::IDorvex_put_PrimaryFunction(DorvexIviDmmFunctionEnum val)
{
    Record(primaryFunctionPut, val);
    return result;
}

HRESULT CProbeDorvex::IDorvex_get_Range2WResistance(DOUBLE* val)
{
    return Answer(rangeGet, val, gotValue);
}

HRESULT CProbeDorvex::IDorvex_put_Range2WResistance(DOUBLE val)
{
    Record(rangePut, val);
    return result;
}

HRESULT CProbeDorvex::IDorvexMeasurement_Read(DOUBLE, DOUBLE* Val)
{
    return Answer(read, Val, gotValue);
}

HRESULT CProbeDorvex::IIviDmmAdvanced_get_ActualRange(DOUBLE* val)
{
    return Answer(actualRange, val, gotValue);
}

HRESULT CProbeDorvex::IIviDmmMultiPoint_get_Count(LONG* val)
{
    ++countGets;
    // Kept as a pointer for comparing contexts between calls. The atomics allow calls from several
    // threads.
    countContext = GetCallContext();
    *val = 7;
    return S_OK;
}

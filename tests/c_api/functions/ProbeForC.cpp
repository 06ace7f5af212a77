/*
 * Answers for the replaced driver members from the shared script. Each override first records its
 * inputs or stores the scripted outputs and then ends in Answer, which counts the call and
 * supplies the result, so outputs are written even when that result is a failure.
 */
#include "fakes/driver/ErrorInfoProbe.h"
#include "c_api/functions/ProbeForC.h"

HRESULT ProbeForC::Answer()
{
    ++script.calls;
    if (script.errorInfo)
        SetThreadError("probe failed");
    return script.result;
}

HRESULT ProbeForC::IIviDmmMeasurement_Read(LONG, DOUBLE* val)
{
    *val = script.reading;
    return Answer();
}

HRESULT ProbeForC::IIviDmmMeasurement_IsOverRange(DOUBLE, VARIANT_BOOL* val)
{
    *val = script.overRange;
    return Answer();
}

HRESULT ProbeForC::IDorvex_Null(VARIANT_BOOL Enable)
{
    script.enable = Enable;
    return Answer();
}

HRESULT ProbeForC::NumberAndText(LONG* number, BSTR* text)
{
    // Both inputs are saved first, because the outputs go into the same variables.
    script.numberIn = *number;
    script.textInWasNull = *text == nullptr;
    *number = script.number;
    *text = SysAllocStringFromNarrow(script.text);
    return Answer();
}

HRESULT ProbeForC::IIviDriverUtility_SelfTest(LONG* TestResult, BSTR* TestMessage)
{
    return NumberAndText(TestResult, TestMessage);
}

HRESULT ProbeForC::IIviDriverUtility_ErrorQuery(LONG* ErrorCode, BSTR* ErrorMessage)
{
    return NumberAndText(ErrorCode, ErrorMessage);
}

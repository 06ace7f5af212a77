#pragma once
// The coclass with the members behind a few functions replaced by probes that record what they received and answer
// what the test sets, so the C side's conversions and output rules can be watched.

#include "com/driver/Dorvex.h"

#include <string>

// What the probes answer and what they saw; the same for every object.
struct ProbeScript {
    HRESULT result = S_OK;
    bool errorInfo = false; // leave "probe failed" as error information
    DOUBLE reading = 0;
    VARIANT_BOOL overRange = VARIANT_FALSE;
    LONG number = 0;
    std::string text;
    int calls = 0;
    VARIANT_BOOL enable = 0;
    LONG numberIn = 0;
    bool textInWasNull = false;
};

class ProbeForC : public Dorvex {
public:
    using Script = ProbeScript;
    static inline ProbeScript script;

    HRESULT IIviDmmMeasurement_Read(LONG MaxTimeMilliseconds, DOUBLE* val) override;
    HRESULT IIviDmmMeasurement_IsOverRange(DOUBLE MeasurementValue, VARIANT_BOOL* val) override;
    HRESULT IDorvex_Null(VARIANT_BOOL Enable) override;
    HRESULT IIviDriverUtility_SelfTest(LONG* TestResult, BSTR* TestMessage) override;
    HRESULT IIviDriverUtility_ErrorQuery(LONG* ErrorCode, BSTR* ErrorMessage) override;

private:
    HRESULT Answer();
    HRESULT NumberAndText(LONG* number, BSTR* text);
};

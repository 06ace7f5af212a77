#pragma once
// The Dorvex coclass with a few implementation operations replaced by probes, so the wrapper frame around them
// can be watched: each probe counts its calls, records what the frame left for it (the call context, the heads of
// the command and reply-format lists) and returns a result the test chooses.
//
//     CComPtr<CComObject<CProbeDorvex>> probe = CProbeDorvex::New();
//     probe->MarkInitialized({.simulate = true});
//     CComQIPtr<IDorvex> driver(probe->GetUnknown());

#include "com/driver/Dorvex.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class CProbeDorvex : public Dorvex {
public:
    // A new object with one reference, or null when creation failed.
    static CComObject<CProbeDorvex>* New();

    // The state a successful Initialize leaves, without I/O: flags set and recorded, node tree and initial state
    // set up; the probes' records start afresh.
    HRESULT MarkInitialized(const SInherentFlags& flags);

    // Sizes of the command and reply-format lists; between calls both are empty.
    size_t CommandDepth() const { return m_commands.size(); }
    size_t ResponseFormatDepth() const { return m_responseFormats.size(); }
    bool HasCallContextPending() { return HasCallContext(); }

    // What one probe saw.
    struct Seen {
        int calls = 0;
        std::string member;         // qualified name of the innermost call
        std::string command;        // head of the command list
        std::string responseFormat; // head of the reply-format list
        double value = 0;           // the value a put received
    };
    Seen configure, readingRate, read, primaryFunctionGet, primaryFunctionPut, rangePut, rangeGet, actualRange;
    std::atomic<int> countGets{0};
    std::atomic<const CCallContext*> countContext{nullptr};

    // Results and values the probes hand back.
    HRESULT result = S_OK;
    DorvexIviDmmFunctionEnum primaryFunction = DorvexIviDmmFunctionACVolts;
    double gotValue = 42.0;
    // Runs inside IDorvex_Null (for nested calls) and IDorvex_Continuity (for exceptions).
    std::function<HRESULT()> nullBody;
    std::function<HRESULT()> continuityBody;

    // The next object's error reporter cannot be allocated.
    static inline bool failReporterAllocation = false;

    HRESULT IDorvex_Configure(DorvexIviDmmFunctionEnum Function, DOUBLE Range) override;
    HRESULT IDorvex_ReadingRate(DorvexReadingRateEnum Parameter) override;
    HRESULT IDorvex_Null(VARIANT_BOOL Enable) override;
    HRESULT IDorvex_Continuity() override;
    HRESULT IDorvex_get_PrimaryFunction(DorvexIviDmmFunctionEnum* val) override;
    HRESULT IDorvex_put_PrimaryFunction(DorvexIviDmmFunctionEnum val) override;
    HRESULT IDorvex_get_Range2WResistance(DOUBLE* val) override;
    HRESULT IDorvex_put_Range2WResistance(DOUBLE val) override;
    HRESULT IDorvexMeasurement_Read(DOUBLE MaxTimeMilliseconds, DOUBLE* Val) override;
    HRESULT IIviDmmAdvanced_get_ActualRange(DOUBLE* val) override;
    HRESULT IIviDmmMultiPoint_get_Count(LONG* val) override;

protected:
    CDorvexErrorReporter* CreateErrorReporter() noexcept override;

private:
    void Record(Seen& seen, double value = 0);
    template <class V>
    HRESULT Answer(Seen& seen, V* out, V value)
    {
        Record(seen);
        *out = value;
        return result;
    }
};

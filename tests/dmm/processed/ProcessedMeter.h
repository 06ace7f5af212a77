#pragma once
// The simulator fixture with the processed-measurement interfaces at hand and a way to give the driver and the
// meter the same primary function.

#include "fakes/driver/ErrorInfoProbe.h"
#include "fakes/meter/MeterOnSimulator.h"

#include <chrono>
#include <cstdint>

class ProcessedMeter : public MeterOnSimulator {
protected:
    static constexpr uint32_t kInvalidValue = 0x80047010;
    static constexpr uint32_t kNotInitialized = 0x8004701D;
    static constexpr uint32_t kNullPointer = 0x80047058;
    static constexpr uint32_t kUnexpectedResponse = 0x80047059;
    static constexpr uint32_t kNeedsVolts = 0x00044003;
    static constexpr uint32_t kNeedsAcVolts = 0x00044002;
    static constexpr uint32_t kOverRange = 0x00042001;

    static uint32_t Code(HRESULT hr) { return static_cast<uint32_t>(hr); }

    void SetUp() override
    {
        MeterOnSimulator::SetUp();
        watts = As<IDorvexProcessedMeasurementWatts>();
        va = As<IDorvexProcessedMeasurementVA>();
        db = As<IDorvexProcessedMeasurementDB>();
        axb = As<IDorvexProcessedMeasurementAXplusB>();
    }

    // Records the primary function in the driver and selects it on the meter (its header, "VAC" and so on), then
    // forgets the wire.
    void SelectPrimary(DorvexIviDmmFunctionEnum function, const char* header)
    {
        ASSERT_EQ(As<IDorvex>()->put_PrimaryFunction(function), S_OK) << LastError();
        sim.WithInstrument([&](dorvex::sim::SimInstrument& meter) { return meter.ProcessLine(header); });
        ClearWire();
    }

    // No command reached the meter since the wire was last cleared. (Lines, not bytes: the simulator counts the
    // bytes of a line only after the line has run, so they may still come in after a clear.)
    bool NothingSent() { return !sim.WaitForLines(1, std::chrono::milliseconds(100)); }

    CComPtr<IDorvexProcessedMeasurementWatts> watts;
    CComPtr<IDorvexProcessedMeasurementVA> va;
    CComPtr<IDorvexProcessedMeasurementDB> db;
    CComPtr<IDorvexProcessedMeasurementAXplusB> axb;
};

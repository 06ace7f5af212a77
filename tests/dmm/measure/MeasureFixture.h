/*
 * Opens a meter object for a test, on the simulator or in simulation, and keeps its IDorvex
 * pointer in dmm. One of the two open helpers has to succeed before Recorded, which calls through
 * dmm; the flag and coercion-record helpers query IIviDriverOperation on each call instead. The
 * three enumerated properties travel as one comparable, printable value, so a test checks them in
 * a single EXPECT_EQ.
 */
#pragma once
// The driver on the simulator with IDorvex at hand and the recorded measurement state read in one go.

#include "fakes/driver/ErrorInfoProbe.h"
#include "fakes/meter/MeterOnSimulator.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>

// The three recorded enumerated properties.
struct RecordedState {
    DorvexIviDmmFunctionEnum primary;
    DorvexRangeEnum range;
    DorvexSecondaryFunctionEnum secondary;

    bool operator==(const RecordedState&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const RecordedState& s)
    {
        return out << "{" << s.primary << ", " << s.range << ", " << s.secondary << "}";
    }
};

inline constexpr RecordedState kInitialState{DorvexIviDmmFunctionDCVolts, DorvexRangeAutoRange,
                                             DorvexSecondaryFunctionNone};

class MeasureFixture : public MeterOnSimulator {
protected:
    static constexpr uint32_t kInvalidValue = 0x80047010;
    static constexpr uint32_t kNotInitialized = 0x8004701D;

    static uint32_t Code(HRESULT hr) { return static_cast<uint32_t>(hr); }

    // Initialize on the simulator (or simulated) and take IDorvex.
    void Open(const std::string& options = "", bool reset = false)
    {
        // A failed assertion returns from this helper alone: dmm is not assigned and the test body
        // goes on unless it checks for the failure itself.
        ASSERT_EQ(Initialize(options, false, reset), S_OK) << LastError();
        dmm = As<IDorvex>();
    }
    void OpenSimulated(const std::string& options = "")
    {
        ASSERT_EQ(InitializeSimulated(options), S_OK) << LastError();
        dmm = As<IDorvex>();
    }

    RecordedState Recorded()
    {
        // Zeroed first, so that a getter that fails without writing does not leave an
        // indeterminate value to compare or print.
        RecordedState s{};
        EXPECT_EQ(dmm->get_PrimaryFunction(&s.primary), S_OK);
        EXPECT_EQ(dmm->get_PrimaryRange(&s.range), S_OK);
        EXPECT_EQ(dmm->get_SecondaryFunction(&s.secondary), S_OK);
        return s;
    }

    void SetFlag(HRESULT (IIviDriverOperation::*put)(VARIANT_BOOL), bool on)
    {
        ASSERT_EQ((As<IIviDriverOperation>()->*put)(on ? VARIANT_TRUE : VARIANT_FALSE), S_OK) << LastError();
    }

    std::string NextCoercionRecord()
    {
        CComBSTR record;
        EXPECT_EQ(As<IIviDriverOperation>()->GetNextCoercionRecord(&record), S_OK);
        return NarrowFromBstr(record);
    }

    CComPtr<IDorvex> dmm;
};

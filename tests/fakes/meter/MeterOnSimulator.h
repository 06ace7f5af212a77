#pragma once
// A test fixture: one Dorvex object and a 7452 simulator on a loopback port. The object is created directly (no
// registration needed beyond the temporary registry that names its ProgID); tests reach it through its
// interfaces, as a client would.
//
//     TEST_F(MeterOnSimulator, ...) {
//         ASSERT_EQ(Initialize(), S_OK) << LastError();
//         CComPtr<IDorvex> dmm = As<IDorvex>();
//         ...
//         EXPECT_EQ(Wire(), (Lines{"VDC ;"}));
//     }

#include "com/driver/Dorvex.h"
#include "sim/Simulator.h"

#include <comlib/comlib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

class MeterOnSimulator : public ::testing::Test {
public:
    using Lines = std::vector<std::string>;

protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Initialize through IIviDriver against the simulator (or with a simulated session when the options say
    // Simulate=true), then forgets what Initialize sent, so Wire() shows only what the test's own calls send.
    HRESULT Initialize(const std::string& options = "", bool idQuery = false, bool reset = false);
    HRESULT InitializeSimulated(const std::string& extraOptions = "");

    // Another interface of the object.
    template <class I>
    CComPtr<I> As()
    {
        CComPtr<I> p;
        EXPECT_EQ(object->QueryInterface(uuidof<I>(), reinterpret_cast<void**>(&p)), S_OK);
        return p;
    }

    // Replaces the object with a new one of T, a subclass of Dorvex whose implementation operations a test
    // overrides; the returned pointer lives as long as the object.
    template <class T>
    T* UseObjectOf()
    {
        CComObject<T>* created = nullptr;
        EXPECT_EQ(CComObject<T>::CreateInstance(&created), S_OK);
        object = created != nullptr ? created->GetUnknown() : nullptr;
        return created;
    }

    // The lines the simulator received since the last ClearWire(), after waiting for at least `atLeast` of them.
    Lines Wire(std::size_t atLeast = 0) const;
    void ClearWire() { sim.ClearReceivedLines(); }

    // The description of the thread's error information, taken off the thread; empty when there is none.
    static std::string LastError();

    dorvex::sim::Simulator sim;
    CComPtr<IUnknown> object;
};

#pragma once
// A fixture for the dorvex_* functions: the coclass creatable in the process (objects of class T), a 7452 simulator on
// a loopback port, and one session opened on it by the test. The session left open is closed at the end.

#include "c_api/include/dorvex.h"
#include "fakes/dorvexclass/DorvexClassObject.h"
#include "sim/Simulator.h"

#include <gtest/gtest.h>

#include <string>

struct RecordedError {
    ViStatus code = 0;
    std::string text;
};

// The error recorded for a session (or for the thread with VI_NULL), as dorvex_GetError returns it.
inline RecordedError GetRecordedError(ViSession vi)
{
    RecordedError error;
    ViChar text[512] = "";
    EXPECT_EQ(dorvex_GetError(vi, &error.code, sizeof text, text), VI_SUCCESS);
    error.text = text;
    return error;
}

template <class T = Dorvex>
class CApiFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim.Start();
        dorvex_ClearError(VI_NULL);
    }
    void TearDown() override
    {
        if (vi != VI_NULL)
            dorvex_close(vi);
        sim.Stop();
    }

    ViStatus Open(const char* options = "", ViBoolean idQuery = VI_FALSE, ViBoolean reset = VI_FALSE)
    {
        return dorvex_InitWithOptions(Resource(), idQuery, reset, options, &vi);
    }
    ViStatus OpenSimulated() { return Open("Simulate=true"); }
    ViRsrc Resource()
    {
        resource = sim.ResourceName();
        return resource.data();
    }

    DorvexClassRegistration<T> registration;
    dorvex::sim::Simulator sim;
    std::string resource;
    ViSession vi = VI_NULL;
};

// Readings stay their own after a meter answered late, lost a reply or never ended one: through the coclass's
// IIviDmmMeasurement::Read and through dorvex_Read, against a meter that tags each reply with the query it answers.
// Also the direct reads after a read that failed, and the wire of the way back in step.
#include "TaggingMeter.h"

#include "c_api/include/dorvex.h"
#include "com/identity/DorvexIds.h"
#include "fakes/dorvexclass/CApiFixture.h"
#include "fakes/dorvexclass/DorvexClassObject.h"
#include "fakes/driver/ErrorInfoProbe.h"

#include <comlib/comlib.h>
#include <ivi/dmm.h>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace {

using std::chrono::milliseconds;

// Short for a quick suite, long enough for a loaded machine to meet a prompt reply.
constexpr LONG kTimeoutMs = 400;

// The driver class as it is, with a short I/O time-out.
class QuickDorvex : public Dorvex {
public:
    HRESULT ResetState() override
    {
        const HRESULT hr = Dorvex::ResetState();
        if (!GetSimulate())
            GetVisaComSession()->SetTimeout(kTimeoutMs);
        return hr;
    }
};

std::chrono::milliseconds Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
}

long MaxResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One way of reading the meter: the coclass created through the COM runtime, or a session of the C functions.
class Reader {
public:
    virtual ~Reader() = default;
    virtual bool Open(const std::string& resource) = 0;
    virtual bool Read(double& value) = 0; // success
    virtual std::string Error() = 0;      // the text of the last failure
    virtual IDorvexSystem* System() = 0;
};

class ComReader : public Reader {
public:
    bool Open(const std::string& resource) override
    {
        // Created as a client creates it, through the COM runtime's class table.
        if (FAILED(CoCreateInstance(CLSID_Dorvex, nullptr, CLSCTX_INPROC_SERVER, uuidof<IIviDriver>(),
                                    reinterpret_cast<void**>(&m_driver))))
            return false;
        const CComBSTR name(resource.c_str());
        const CComBSTR options("QueryInstrStatus=false");
        return SUCCEEDED(m_driver->Initialize(name, VARIANT_FALSE, VARIANT_FALSE, options)) &&
               SUCCEEDED(m_driver->QueryInterface(uuidof<IIviDmmMeasurement>(), reinterpret_cast<void**>(&m_measurement))) &&
               SUCCEEDED(m_driver->QueryInterface(uuidof<IDorvexSystem>(), reinterpret_cast<void**>(&m_system)));
    }
    bool Read(double& value) override { return SUCCEEDED(m_measurement->Read(kTimeoutMs, &value)); }
    std::string Error() override { return ErrorInfoProbe::Take().description; }
    IDorvexSystem* System() override { return m_system; }
    ~ComReader() override
    {
        if (m_driver)
            m_driver->Close();
    }

private:
    CComPtr<IIviDriver> m_driver;
    CComPtr<IIviDmmMeasurement> m_measurement;
    CComPtr<IDorvexSystem> m_system;
};

class CReader : public Reader {
public:
    bool Open(const std::string& resource) override
    {
        m_resource = resource;
        return dorvex_InitWithOptions(m_resource.data(), VI_FALSE, VI_FALSE, "QueryInstrStatus=false", &m_vi) ==
               VI_SUCCESS;
    }
    bool Read(double& value) override { return dorvex_Read(m_vi, kTimeoutMs, &value) >= VI_SUCCESS; }
    std::string Error() override { return GetRecordedError(m_vi).text; }
    IDorvexSystem* System() override { return nullptr; }
    ~CReader() override
    {
        if (m_vi != VI_NULL)
            dorvex_close(m_vi);
    }

private:
    std::string m_resource;
    ViSession m_vi = VI_NULL;
};

struct Way {
    const char* name;
    std::function<std::unique_ptr<Reader>()> make;
};

void PrintTo(const Way& way, std::ostream* out)
{
    *out << way.name;
}

const Way kWays[] = {
    {"IIviDmmMeasurement::Read", [] { return std::unique_ptr<Reader>(std::make_unique<ComReader>()); }},
    {"dorvex_Read", [] { return std::unique_ptr<Reader>(std::make_unique<CReader>()); }},
};

class InStepFaults : public ::testing::TestWithParam<Way> {
protected:
    void SetUp() override
    {
        reader = GetParam().make();
        ASSERT_TRUE(reader->Open(meter.ResourceName()));
        meter.ClearLog();
    }
    void TearDown() override { reader.reset(); }

    // A reading that succeeds answers the last READ? sent: the meter tags its n-th one with n.
    void ExpectOwnReading(const char* what)
    {
        double value = -1;
        ASSERT_TRUE(reader->Read(value)) << what << ": " << reader->Error();
        EXPECT_EQ(value, meter.ReadingsAsked()) << what;
    }
    void ExpectOwnReadings(int count, const char* what)
    {
        for (int i = 0; i < count; ++i)
            ExpectOwnReading(what);
    }
    // Within `calls` readings one succeeds; each that fails says why, the one that succeeds is its own.
    void ExpectBackInStepWithin(int calls)
    {
        for (int i = 0; i < calls; ++i) {
            double value = -1;
            if (reader->Read(value)) {
                EXPECT_EQ(value, meter.ReadingsAsked());
                return;
            }
            EXPECT_FALSE(reader->Error().empty());
        }
        ADD_FAILURE() << "no reading within " << calls << " calls";
    }

    DorvexClassRegistration<QuickDorvex> registration;
    CTaggingMeter meter;
    std::unique_ptr<Reader> reader;
};

TEST_P(InStepFaults, ASlowMeterAnsweringOneTwoAndThreeTimeOutsLateLeavesEveryReadingItsOwn)
{
    ExpectOwnReading("before");
    for (int late = 1; late <= 3; ++late) {
        SCOPED_TRACE(late);
        meter.DelayReading(meter.ReadingsAsked() + 1, milliseconds(kTimeoutMs * late + kTimeoutMs / 2));
        double value = -1;
        EXPECT_FALSE(reader->Read(value));
        // The calls after it fail while the meter is busy, and none of them takes another query's reply.
        ExpectBackInStepWithin(late + 3);
        ExpectOwnReadings(5, "after");
    }
}

TEST_P(InStepFaults, AMarkerThatNeverComesFailsTheCallWithATextAndTheNextCallTriesAgain)
{
    meter.LoseReading(1);
    double value = -1;
    EXPECT_FALSE(reader->Read(value));
    meter.IgnoreMarkers(2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(reader->Read(value));
        const std::string error = reader->Error();
        EXPECT_NE(error.find("did not answer \"*OPC?\""), std::string::npos) << error;
        EXPECT_NE(error.find("out of step"), std::string::npos) << error;
    }
    EXPECT_EQ(meter.ReadingsAsked(), 1) << "no reading is asked for before the session is in step";
    ExpectOwnReadings(3, "after");
}

TEST_P(InStepFaults, OneMissedReplyOfAPromptMeterCostsTheMarkerNotAWholeTimeOut)
{
    meter.LoseReading(1);
    double value = -1;
    EXPECT_FALSE(reader->Read(value));
    meter.ClearLog();
    const auto start = std::chrono::steady_clock::now();
    ExpectOwnReading("after the missed reply");
    EXPECT_LT(Since(start), milliseconds(kTimeoutMs)) << "no whole time-out is waited";
    EXPECT_EQ(meter.Log(), (std::vector<std::string>{"> *OPC?", "< 1", "> READ?", "< +2.000000E+00"}));
}

TEST_P(InStepFaults, AnEndlessReplyEndsWithinTheTimeOutAndCostsNoMemoryInProportion)
{
    const long before = MaxResidentKb();
    meter.StreamReading(1, "+1.0", std::uint64_t{256} << 20);
    const auto start = std::chrono::steady_clock::now();
    double value = -1;
    EXPECT_FALSE(reader->Read(value));
    EXPECT_LT(Since(start), milliseconds(kTimeoutMs * 3));
    EXPECT_FALSE(reader->Error().empty());
    meter.StopStream();
    // Half the stream: a reply kept whole would cost all of it, and a sanitizer's quarantine needs room.
    EXPECT_LT(MaxResidentKb() - before, 128 * 1024) << "kilobytes";
    ExpectBackInStepWithin(3);
    ExpectOwnReading("after");
}

INSTANTIATE_TEST_SUITE_P(BothSurfaces, InStepFaults, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<Way>& info) {
                             return std::string(info.param.name).find("dorvex") == 0 ? "C" : "Com";
                         });

// Direct reads: a read that fails frees what it gathered, and the next direct read returns only its own reply.
class DirectInStep : public ::testing::Test {
protected:
    DorvexClassRegistration<QuickDorvex> registration;
    CTaggingMeter meter;
    ComReader reader;
};

TEST_F(DirectInStep, ADirectReadAfterAFailedOneHoldsNothingOfIt)
{
    ASSERT_TRUE(reader.Open(meter.ResourceName()));
    IDorvexSystem* system = reader.System();
    // The first reply stops after "+1.0": no terminator within the time-out.
    meter.StreamReading(1, "+1.0", 0);
    struct Case {
        const char* name;
        std::function<HRESULT(std::string&)> read;
    };
    const Case cases[] = {
        {"ReadString",
         [&](std::string& text) {
             CComBSTR got;
             const HRESULT hr = system->ReadString(&got);
             text = NarrowFromBstr(got);
             return hr;
         }},
        {"ReadBytes",
         [&](std::string& text) {
             SAFEARRAY* got = nullptr;
             const HRESULT hr = system->ReadBytes(&got);
             CComSafeArrayHolder held(got);
             text.clear();
             if (got != nullptr) {
                 CComSafeArrayAccess<BYTE> bytes(got);
                 text.assign(reinterpret_cast<const char*>(bytes.Data()), got->rgsabound[0].cElements);
             }
             return hr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        meter.StreamReading(meter.ReadingsAsked() + 1, "+9.9", 0);
        ASSERT_EQ(system->WriteString(CComBSTR("READ?\n")), S_OK);
        std::string text;
        EXPECT_TRUE(FAILED(c.read(text)));
        const std::string error = ErrorInfoProbe::Take().description;
        EXPECT_NE(error.find("dropped"), std::string::npos) << error;
        ASSERT_EQ(system->WriteString(CComBSTR("READ?\n")), S_OK);
        ASSERT_EQ(c.read(text), S_OK) << ErrorInfoProbe::Take().description;
        char expected[32];
        std::snprintf(expected, sizeof expected, "%+.6E\r\n", static_cast<double>(meter.ReadingsAsked()));
        EXPECT_EQ(text, expected);
    }
    // The session's own reading after them is its own as well.
    double value = -1;
    ASSERT_TRUE(reader.Read(value)) << reader.Error();
    EXPECT_EQ(value, meter.ReadingsAsked());
}

} // namespace

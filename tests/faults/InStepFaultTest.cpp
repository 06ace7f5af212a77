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

#include <fcntl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;

// Short for a quick suite, long enough for a loaded machine to meet a prompt reply.
constexpr LONG kTimeoutMs = 400;

// The driver class as it is, with an I/O time-out of the test's choice.
template <LONG Timeout>
class TimedDorvex : public Dorvex {
public:
    HRESULT ResetState() override
    {
        const HRESULT hr = Dorvex::ResetState();
        if (!GetSimulate())
            GetVisaComSession()->SetTimeout(Timeout);
        return hr;
    }
};
// Short, for a quick suite.
using QuickDorvex = TimedDorvex<kTimeoutMs>;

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
    virtual bool Reset() = 0;
    virtual std::string Error() = 0; // the text of the last failure
    virtual long Status() const = 0; // the status of the last call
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
    bool Read(double& value) override { return SUCCEEDED(m_hr = m_measurement->Read(kTimeoutMs, &value)); }
    bool Reset() override
    {
        CComPtr<IIviDriverUtility> utility;
        m_hr = m_driver->QueryInterface(uuidof<IIviDriverUtility>(), reinterpret_cast<void**>(&utility));
        return SUCCEEDED(m_hr) && SUCCEEDED(m_hr = utility->Reset());
    }
    std::string Error() override { return ErrorInfoProbe::Take().description; }
    long Status() const override { return m_hr; }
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
    HRESULT m_hr = S_OK;
};

class CReader : public Reader {
public:
    bool Open(const std::string& resource) override
    {
        m_resource = resource;
        return dorvex_InitWithOptions(m_resource.data(), VI_FALSE, VI_FALSE, "QueryInstrStatus=false", &m_vi) ==
               VI_SUCCESS;
    }
    bool Read(double& value) override { return (m_status = dorvex_Read(m_vi, kTimeoutMs, &value)) >= VI_SUCCESS; }
    bool Reset() override { return (m_status = dorvex_reset(m_vi)) >= VI_SUCCESS; }
    std::string Error() override { return GetRecordedError(m_vi).text; }
    long Status() const override { return m_status; }
    IDorvexSystem* System() override { return nullptr; }
    ~CReader() override
    {
        if (m_vi != VI_NULL)
            dorvex_close(m_vi);
    }

private:
    std::string m_resource;
    ViSession m_vi = VI_NULL;
    ViStatus m_status = VI_SUCCESS;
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
    meter.IgnoreMarkers(5); // the attempts "*OPC?;*OPC?" and "*OPC?;*OPC?;*OPC?"
    for (const char* attempt : {"\"*OPC?;*OPC?\"", "\"*OPC?;*OPC?;*OPC?\""}) {
        EXPECT_FALSE(reader->Read(value));
        const std::string error = reader->Error();
        EXPECT_NE(error.find(std::string("did not answer ") + attempt), std::string::npos) << error;
        EXPECT_NE(error.find("out of step"), std::string::npos) << error;
        EXPECT_NE(error.find("Reset, or Close and Initialize"), std::string::npos) << error;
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
    EXPECT_EQ(meter.Log(), (std::vector<std::string>{"> *OPC?;*OPC?", "< 1;1", "> READ?", "< +2.000000E+00"}));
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

// A meter that sends a reply twice: in the reply's own segment, or by itself 50 ms later while the application waits.
TEST_P(InStepFaults, AReplySentTwiceLeavesEveryLaterReadingItsOwn)
{
    ExpectOwnReading("before");
    meter.RepeatReading(meter.ReadingsAsked() + 1, milliseconds(0));
    // Two replies to one query: the call cannot know which is its own, so it returns neither.
    double value = -1;
    EXPECT_FALSE(reader->Read(value));
    const std::string error = reader->Error();
    EXPECT_NE(error.find("followed by more input"), std::string::npos) << error;
    ExpectOwnReadings(20, "after the repeat in the segment");

    // The second reply comes 50 ms later, while the program does something else.
    meter.RepeatReading(meter.ReadingsAsked() + 1, milliseconds(50));
    ExpectOwnReading("the reading sent again later");
    std::this_thread::sleep_for(milliseconds(150));
    ExpectOwnReadings(20, "after the late repeat");

    // The same while the program reads on at once: the second reply comes just before the next reading's own, which
    // no driver can tell from it. That one reading is the last one's (or fails); the session finds the own reply
    // behind it before the following query, and no reading after it stays behind. That needs the meter's thread to
    // send the own reply as soon as the repeat is acknowledged: a loaded machine can hold it back past the next query,
    // as a slow meter would, so a round that stays behind is followed by a pause and tried again.
    const auto roundStaysInStep = [&] {
        meter.RepeatReading(meter.ReadingsAsked() + 1, milliseconds(50));
        ExpectOwnReading("the reading sent again later, read on at once");
        const int repeated = meter.ReadingsAsked();
        if (reader->Read(value)) {
            EXPECT_TRUE(value == repeated || value == meter.ReadingsAsked()) << value;
        }
        // As ExpectBackInStepWithin(2) then 20 own readings: at most two calls fail, and no value is another's.
        int behind = 0;
        int failed = 0;
        for (int i = 0; i < 22; ++i) {
            if (!reader->Read(value))
                ++failed;
            else if (value != meter.ReadingsAsked())
                ++behind;
        }
        return behind == 0 && failed <= 2;
    };
    bool inStep = false;
    for (int round = 0; round < 3 && !inStep; ++round) {
        inStep = roundStaysInStep();
        if (!inStep) {
            std::this_thread::sleep_for(milliseconds(150));
            ExpectBackInStepWithin(2);
        }
    }
    EXPECT_TRUE(inStep) << "every round left readings one behind";
    ExpectOwnReadings(20, "after the late repeat read on at once");
}

// A reset slower than its time-out: its late "1" answers neither the marker nor a reading, nor a later reset.
TEST_P(InStepFaults, AResetAnsweredAfterItsTimeOutLeavesNoReadingWrong)
{
    constexpr auto kResetTimeout = milliseconds(2000); // the meter's own reset time-out
    ExpectOwnReading("before");
    for (bool resetAgain : {false, true}) {
        SCOPED_TRACE(resetAgain ? "reset again at once" : "readings at once");
        meter.DelayLine("*RST;*OPC?", kResetTimeout + milliseconds(kTimeoutMs));
        EXPECT_FALSE(reader->Reset());
        if (resetAgain) {
            // Not proven by the first reset's late reply: the marker goes first, then its own reply counts.
            EXPECT_TRUE(reader->Reset()) << reader->Error();
        } else {
            ExpectBackInStepWithin(4);
        }
        ExpectOwnReadings(20, "after the slow reset");
    }
}

TEST_P(InStepFaults, AMeterStoppedForTenTimeOutsComesBackInStepByItself)
{
    ExpectOwnReading("before");
    meter.DelayReading(meter.ReadingsAsked() + 1, milliseconds(kTimeoutMs * 10));
    // Every call while it is stopped fails with a text; none returns a value.
    ExpectBackInStepWithin(20);
    ExpectOwnReadings(20, "after the stop");
}

TEST_P(InStepFaults, AConnectionTheMeterClosedIsToldOnEveryLaterCallAtOnce)
{
    ExpectOwnReading("before");
    meter.CloseConnection();
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        double value = -1;
        EXPECT_FALSE(reader->Read(value));
        EXPECT_LT(Since(start), milliseconds(kTimeoutMs / 2)) << "nothing is waited for";
        const std::string error = reader->Error();
        EXPECT_NE(error.find("closed the connection"), std::string::npos) << error;
        EXPECT_NE(error.find("Close the session and Initialize it again"), std::string::npos) << error;
        EXPECT_NE(reader->Status(), 0x80044215L) << "not the time-out status";
        EXPECT_NE(reader->Status(), static_cast<long>(DORVEX_ERROR_IO_TIMEOUT)) << "not the time-out status";
    }
}

INSTANTIATE_TEST_SUITE_P(BothSurfaces, InStepFaults, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<Way>& info) {
                             return std::string(info.param.name).find("dorvex") == 0 ? "C" : "Com";
                         });

// Direct reads: a read that fails frees what it gathered, and no later read returns the rest of that reply.
class DirectInStep : public ::testing::Test {
protected:
    DorvexClassRegistration<QuickDorvex> registration;
    CTaggingMeter meter;
    ComReader reader;

    struct Way {
        const char* name;
        std::function<HRESULT(std::string&)> read;
    };
    std::vector<Way> Ways()
    {
        IDorvexSystem* system = reader.System();
        return {
            {"ReadString",
             [system](std::string& text) {
                 CComBSTR got;
                 const HRESULT hr = system->ReadString(&got);
                 text = NarrowFromBstr(got);
                 return hr;
             }},
            {"ReadBytes",
             [system](std::string& text) {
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
    }
    std::string OwnReply() const
    {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%+.6E\r\n", static_cast<double>(meter.ReadingsAsked()));
        return expected;
    }
};

TEST_F(DirectInStep, AReplyCutByATimeOutIsReadWholeOrNotAtAllNeverItsTail)
{
    ASSERT_TRUE(reader.Open(meter.ResourceName()));
    IDorvexSystem* system = reader.System();
    for (const Way& way : Ways()) {
        SCOPED_TRACE(way.name);
        // "+2.0" now, the rest after one and a half time-outs.
        meter.CutReading(meter.ReadingsAsked() + 1, milliseconds(kTimeoutMs * 3 / 2));
        ASSERT_EQ(system->WriteString(CComBSTR("READ?\n")), S_OK);
        std::string text;
        EXPECT_TRUE(FAILED(way.read(text)));
        const std::string error = ErrorInfoProbe::Take().description;
        EXPECT_NE(error.find("dropped"), std::string::npos) << error;
        // Read again with nothing written: the rest of the cut reply is no reply.
        const HRESULT again = way.read(text);
        EXPECT_TRUE(FAILED(again)) << text;
        ErrorInfoProbe::Take();
        ASSERT_EQ(system->WriteString(CComBSTR("READ?\n")), S_OK);
        ASSERT_EQ(way.read(text), S_OK) << ErrorInfoProbe::Take().description;
        EXPECT_EQ(text, OwnReply());
    }
    // The session's own reading after them is its own as well.
    double value = -1;
    ASSERT_TRUE(reader.Read(value)) << reader.Error();
    EXPECT_EQ(value, meter.ReadingsAsked());
}

TEST_F(DirectInStep, AnEndlessOrTricklingReplyEndsWithinOneTimeOutWithBoundedMemory)
{
    ASSERT_TRUE(reader.Open(meter.ResourceName()));
    IDorvexSystem* system = reader.System();
    for (const Way& way : Ways()) {
        for (const auto pace : {milliseconds(0), milliseconds(20)}) {
            SCOPED_TRACE(std::string(way.name) + (pace.count() > 0 ? ", trickling" : ", endless"));
            const long before = MaxResidentKb();
            meter.StreamReading(meter.ReadingsAsked() + 1, "+1", std::uint64_t{1} << 30, pace);
            ASSERT_EQ(system->WriteString(CComBSTR("READ?\n")), S_OK);
            const auto start = std::chrono::steady_clock::now();
            std::string text;
            EXPECT_TRUE(FAILED(way.read(text)));
            EXPECT_LT(Since(start), milliseconds(kTimeoutMs + 300)) << "one deadline for the whole call";
            const std::string error = ErrorInfoProbe::Take().description;
            EXPECT_TRUE(error.find("time-out") != std::string::npos || error.find("16 MiB") != std::string::npos)
                << error;
            meter.StopStream();
            // The reply is not kept whole (a gigabyte): at most the stated 16 MiB, as two bytes a character in a
            // string, with room for a sanitizer's quarantine of the blocks it outgrew.
            EXPECT_LT(MaxResidentKb() - before, 320 * 1024) << "kilobytes";
        }
    }
    double value = -1;
    for (int i = 0; i < 3 && !reader.Read(value); ++i) {
    }
    ASSERT_TRUE(reader.Read(value)) << reader.Error();
    EXPECT_EQ(value, meter.ReadingsAsked());
}

// A silent meter's time-out ends on time, not late by the kernel's coarse timer.
TEST(SilentMeter, ATimeOutOfFiveSecondsEndsWithinAHundredMilliseconds)
{
    DorvexClassRegistration<TimedDorvex<5000>> registration;
    CTaggingMeter meter;
    ComReader reader;
    ASSERT_TRUE(reader.Open(meter.ResourceName()));
    meter.LoseReading(1);
    const auto start = std::chrono::steady_clock::now();
    double value = -1;
    EXPECT_FALSE(reader.Read(value));
    const auto took = Since(start);
    EXPECT_GE(took, milliseconds(5000));
    EXPECT_LT(took, milliseconds(5100));
}

// A line left on a serial line by an earlier program is dropped before the first command of a new session.
TEST(StaleLine, AFreshlyOpenedSerialLineDropsWhatItAlreadyHolds)
{
    DorvexClassRegistration<QuickDorvex> registration;
    CTaggingMeter meter(CTaggingMeter::Line::Serial);
    const std::string resource = meter.ResourceName();
    const std::string device = resource.substr(4, resource.size() - 4 - 7);
    // The line stays held, raw, while the stale reply is sent, as it is by the port.
    const int held = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(held, 0) << device;
    termios raw{};
    ::tcgetattr(held, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(held, TCSANOW, &raw);
    meter.SendUnasked("+9.000000E+00\r\n");
    std::this_thread::sleep_for(milliseconds(50));
    ViSession vi = VI_NULL;
    ASSERT_EQ(dorvex_InitWithOptions(const_cast<char*>(resource.c_str()), VI_TRUE, VI_FALSE, "QueryInstrStatus=false",
                                     &vi),
              VI_SUCCESS)
        << GetRecordedError(VI_NULL).text;
    double value = -1;
    EXPECT_EQ(dorvex_Read(vi, kTimeoutMs, &value), VI_SUCCESS) << GetRecordedError(vi).text;
    EXPECT_EQ(value, meter.ReadingsAsked());
    dorvex_close(vi);
    ::close(held);
}

} // namespace

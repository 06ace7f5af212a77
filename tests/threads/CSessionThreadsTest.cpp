// IVI-C sessions used from many threads: sessions opened, used and closed on many threads at once, each on a simulator
// of its own or in simulation; and dorvex_close of a session while other threads are inside calls on it. Every call
// either completes or fails with a status that has a text, close returns, later calls see the invalid session, nothing
// hangs (ctest's time-out would say so) and no driver object is left.

#include "c_api/include/dorvex.h"
#include "fakes/dorvexclass/CApiFixture.h"

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr ViStatus kInvalidSession = static_cast<ViStatus>(0xBFFA1190);
constexpr int kThreads = 8;

// A failed call with what was recorded for it.
struct Failure {
    std::string call;
    ViStatus status;
    std::string text;
};

std::string RecordedText(ViSession vi)
{
    ViStatus code = VI_SUCCESS;
    ViChar text[512] = "";
    if (dorvex_GetError(vi, &code, sizeof text, text) < VI_SUCCESS || text[0] == '\0')
        dorvex_GetError(VI_NULL, &code, sizeof text, text);
    return text;
}

// What a failed call's status says: its own message, or (for a status without one) the text recorded for it.
std::string StatusText(ViSession vi, ViStatus status)
{
    ViChar text[256] = "";
    if (dorvex_error_message(VI_NULL, status, text) == VI_SUCCESS && text[0] != '\0')
        return text;
    return RecordedText(vi);
}

class CSessionThreads : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(DorvexObjects::Live(), 0); }
    void TearDown() override { EXPECT_EQ(DorvexObjects::Live(), 0) << "a driver object outlived its session"; }

    DorvexClassRegistration<> registration;
};

// Each thread opens its own session (on its own simulator, or simulated), configures, reads, puts and gets a range,
// and closes it, a few times over.
TEST_F(CSessionThreads, SessionsOpenedUsedAndClosedOnManyThreads)
{
    std::vector<std::unique_ptr<dorvex::sim::Simulator>> sims;
    for (int t = 0; t < kThreads; ++t) {
        sims.push_back(std::make_unique<dorvex::sim::Simulator>());
        sims.back()->Start();
    }
    std::latch start(kThreads);
    std::vector<std::vector<Failure>> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const bool simulated = t % 2 != 0;
            std::string resource = sims[t]->ResourceName();
            auto check = [&](const char* call, ViSession vi, ViStatus status) {
                if (status != VI_SUCCESS)
                    failures[t].push_back({call, status, StatusText(vi, status)});
                return status == VI_SUCCESS;
            };
            start.arrive_and_wait();
            for (int round = 0; round < 3; ++round) {
                ViSession vi = VI_NULL;
                if (!check("init", VI_NULL,
                           dorvex_InitWithOptions(resource.data(), VI_FALSE, VI_FALSE,
                                                  simulated ? "Simulate=true" : "QueryInstrStatus=false", &vi)))
                    continue;
                check("ConfigureMeasurement", vi, dorvex_ConfigureMeasurement(vi, IVIDMM_VAL_DC_VOLTS, 10.0, 0.001));
                ViReal64 reading = 0;
                check("Read", vi, dorvex_Read(vi, 2000, &reading));
                const ViReal64 range = t % 3 == 0 ? 1.0 : 100.0;
                check("SetRange", vi, dorvex_SetAttributeViReal64(vi, "", DORVEX_ATTR_RANGE_DC_VOLTS, range));
                ViReal64 back = 0;
                if (check("GetRange", vi, dorvex_GetAttributeViReal64(vi, "", DORVEX_ATTR_RANGE_DC_VOLTS, &back)) &&
                    back != range)
                    failures[t].push_back({"GetRange value", VI_SUCCESS, std::to_string(back)});
                check("close", vi, dorvex_close(vi));
                ViReal64 after = 0;
                const ViStatus late = dorvex_Read(vi, 100, &after);
                if (late != kInvalidSession)
                    failures[t].push_back({"Read after close", late, RecordedText(vi)});
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        for (const Failure& failure : failures[t])
            ADD_FAILURE() << "thread " << t << ": " << failure.call << " gave 0x" << std::hex << failure.status << " "
                          << failure.text;
    for (int t = 0; t < kThreads; t += 2)
        EXPECT_FALSE(sims[t]->ReceivedLines().empty()) << "thread " << t << " never reached its meter";
}

// A read waits on a meter that does not answer while another thread closes the session.
TEST_F(CSessionThreads, CloseWhileAReadWaitsOnASilentMeter)
{
    dorvex::sim::Simulator sim;
    sim.Start();
    std::string resource = sim.ResourceName();
    ViSession vi = VI_NULL;
    ASSERT_EQ(dorvex_InitWithOptions(resource.data(), VI_FALSE, VI_FALSE, "QueryInstrStatus=false", &vi), VI_SUCCESS)
        << RecordedText(VI_NULL);
    sim.SetSilent(true);
    sim.ClearReceivedLines();

    ViStatus readStatus = VI_SUCCESS;
    std::string readText;
    std::thread reader([&] {
        ViReal64 reading = 0;
        readStatus = dorvex_Read(vi, 1000, &reading);
        if (readStatus < VI_SUCCESS)
            readText = StatusText(vi, readStatus);
    });
    // The read is on the wire before the close starts.
    EXPECT_TRUE(sim.WaitForLines(1, std::chrono::seconds(10)));
    const ViStatus closed = dorvex_close(vi);
    reader.join();

    EXPECT_EQ(closed, VI_SUCCESS) << RecordedText(vi);
    // The read fails on the silent meter; its text is on the session, or on the thread when the close came first.
    EXPECT_LT(readStatus, VI_SUCCESS);
    EXPECT_NE(readText.find("imeout"), std::string::npos) << std::hex << readStatus << " " << readText;
    ViReal64 reading = 0;
    EXPECT_EQ(dorvex_Read(vi, 100, &reading), kInvalidSession);
    EXPECT_EQ(dorvex_close(vi), kInvalidSession);
}

// Threads call into a simulated session while another closes it under their feet: each call completes, sees the
// invalid session, or fails with a text that GetError finds right after the call, on the session or on the thread;
// close itself returns once. Many rounds, the close coming at a different moment in each, so that calls land in
// every stage of the close.
TEST_F(CSessionThreads, CloseRacingWithCallsOnTheSession)
{
    constexpr int kRounds = 12;
    std::vector<std::vector<Failure>> failures(kThreads);
    std::atomic<long> failedCalls{0};
    for (int round = 0; round < kRounds; ++round) {
        ViSession vi = VI_NULL;
        char resource[] = "TCPIP::127.0.0.1::9::SOCKET"; // never opened: the session is simulated
        ASSERT_EQ(dorvex_InitWithOptions(resource, VI_FALSE, VI_FALSE, "Simulate=true", &vi), VI_SUCCESS);
        std::latch start(kThreads + 1);
        std::atomic<bool> closed{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                // Calls until well past the close.
                for (int i = 0, after = 0; after < 20 && i < 100000; ++i) {
                    const bool closedBefore = closed.load();
                    after += closedBefore ? 1 : 0;
                    ViReal64 value = 0;
                    ViStatus status = VI_SUCCESS;
                    const char* call = "";
                    switch ((t + i) % 4) {
                    case 0:
                        call = "Read";
                        status = dorvex_Read(vi, 100, &value);
                        break;
                    case 1:
                        call = "SetRange";
                        status = dorvex_SetAttributeViReal64(vi, "", DORVEX_ATTR_RANGE_DC_VOLTS, 10.0);
                        break;
                    case 2:
                        call = "GetRange";
                        status = dorvex_GetAttributeViReal64(vi, "", DORVEX_ATTR_RANGE_DC_VOLTS, &value);
                        break;
                    default:
                        call = "ConfigureMeasurement";
                        status = dorvex_ConfigureMeasurement(vi, IVIDMM_VAL_DC_VOLTS, 10.0, 0.001);
                        break;
                    }
                    if (closedBefore && status != kInvalidSession)
                        failures[t].push_back({call, status, "after close"});
                    else if (status < VI_SUCCESS && status != kInvalidSession) {
                        ++failedCalls;
                        if (StatusText(vi, status).empty())
                            failures[t].push_back({call, status, "no text"});
                    }
                }
            });
        }
        ViStatus closeStatus = VI_SUCCESS;
        std::thread closer([&] {
            start.arrive_and_wait();
            std::this_thread::sleep_for(std::chrono::microseconds(500 * (round % 6)));
            closeStatus = dorvex_close(vi);
            closed = true;
        });
        closer.join();
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(closeStatus, VI_SUCCESS);
        EXPECT_EQ(dorvex_close(vi), kInvalidSession);
    }
    for (int t = 0; t < kThreads; ++t)
        for (const Failure& failure : failures[t])
            ADD_FAILURE() << "thread " << t << ": " << failure.call << " gave 0x" << std::hex << failure.status << " "
                          << failure.text;
    RecordProperty("FailedCalls", std::to_string(failedCalls.load()));
}

} // namespace

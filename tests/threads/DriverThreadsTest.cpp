// Driver objects used from many threads: one object shared by threads that read, put ranges, read the cache, throw
// the cache away and close it under the others' feet; and one object per thread, each on a simulator of its own.
// Every call either completes or fails cleanly with message 12 once the object is closed; nothing hangs (ctest's
// time-out would say so) and ThreadSanitizer finds no race.

#include "fakes/driver/DorvexRegistration.h"
#include "fakes/meter/MeterOnSimulator.h"

#include <atomic>
#include <latch>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr HRESULT kNotInitialized = COMRT_HR(0x8004701D);
constexpr int kThreads = 8;

using SharedObject = MeterOnSimulator;

// A failure other than "not initialised", with what it was.
struct Unexpected {
    const char* call;
    HRESULT hr;
};

TEST_F(SharedObject, MixedCallsAndACloseRacingWithTheReads)
{
    ASSERT_EQ(Initialize("QueryInstrStatus=false"), S_OK) << LastError();
    std::latch start(kThreads + 1);
    std::atomic<bool> closed{false};
    std::vector<std::vector<Unexpected>> unexpected(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            {
                CComPtr<IDorvex> driver = As<IDorvex>();
                CComPtr<IDorvexMeasurement> measurement = As<IDorvexMeasurement>();
                CComPtr<IIviDriverOperation> operation = As<IIviDriverOperation>();
                std::minstd_rand random(static_cast<unsigned>(t));
                auto check = [&](const char* call, HRESULT hr) {
                    if (FAILED(hr) && hr != kNotInitialized)
                        unexpected[t].push_back({call, hr});
                };
                start.arrive_and_wait();
                for (int i = 0; i < 60; ++i) {
                    double value = 0;
                    switch (random() % 4) {
                    case 0:
                        check("Read", measurement->Read(1000, &value));
                        break;
                    case 1:
                        check("put_RangeDCVolts", driver->put_RangeDCVolts(static_cast<double>(random() % 1000)));
                        break;
                    case 2:
                        check("get_RangeDCVolts", driver->get_RangeDCVolts(&value));
                        break;
                    default:
                        check("InvalidateAllAttributes", operation->InvalidateAllAttributes());
                        break;
                    }
                }
            }
            CoUninitialize();
        });
    }
    std::thread closer([&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        {
            CComPtr<IIviDriver> driver = As<IIviDriver>();
            start.arrive_and_wait();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_EQ(driver->Close(), S_OK);
            closed = true;
        }
        CoUninitialize();
    });
    for (std::thread& t : threads)
        t.join();
    closer.join();
    EXPECT_TRUE(closed);
    for (const auto& seen : unexpected)
        for (const Unexpected& u : seen)
            ADD_FAILURE() << u.call << " failed with 0x" << std::hex << static_cast<unsigned>(u.hr);
}

// One object on its own simulator: initialise, read, close; the first failure.
HRESULT ReadOnOwnSimulator(int readings)
{
    dorvex::sim::Simulator sim;
    sim.Start();
    CComPtr<IIviDriver> driver;
    HRESULT hr = Dorvex::CreateInstance(&driver);
    if (FAILED(hr))
        return hr;
    const CComBSTR resource(sim.ResourceName().c_str());
    const CComBSTR options("QueryInstrStatus=false");
    hr = driver->Initialize(resource, VARIANT_FALSE, VARIANT_FALSE, options);
    CComQIPtr<IDorvexMeasurement> measurement(driver);
    double value = 0;
    for (int i = 0; i < readings && SUCCEEDED(hr); ++i)
        hr = measurement->Read(1000, &value);
    const HRESULT closed = driver->Close();
    return FAILED(hr) ? hr : closed;
}

TEST(OneObjectPerThread, EachOnItsOwnSimulator)
{
    UseTemporaryRegistryWithDorvexProgId();
    std::latch start(kThreads);
    std::vector<HRESULT> results(kThreads, E_FAIL);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            start.arrive_and_wait();
            results[t] = ReadOnOwnSimulator(100);
            CoUninitialize();
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (HRESULT hr : results)
        EXPECT_EQ(hr, S_OK);
}

} // namespace

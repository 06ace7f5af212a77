// The driver as its users meet it, through the coclass's interfaces:
//   DriverRead/IIviDmmMeasurement   10 000 IIviDmmMeasurement::Read calls on one driver object against the simulated
//                                   meter over loopback TCP (status poll off, tracing off), in rotated rounds with
//                                   the plain socket client doing the same 10 000 readings on the same simulator
//   CachedGet/Wrapper               one get of a cached property (IDorvex::get_RangeDCVolts while simulating) through
//                                   its wrapper: lock, call context, trace check, cache; reported per call
//   StatusCommand/ReadingRate       10 000 IDorvex::ReadingRate calls (FAST and SLOW in turn) with QueryInstrStatus
//                                   on: each sends its command, then "*ESR?" and reads the reply; in rounds with the
//                                   plain client doing the same two exchanges
//   ParallelRead/EightObjects       8 driver objects on 8 simulators, each on a thread of its own, 10 000 readings
//                                   each; against ParallelRead/OneObject, one object doing its 10 000 alone. The
//                                   reading rate of the eight is 8 x OneObject / EightObjects.
//   ParallelRead/EightPlain         the same with 8 plain clients, against ParallelRead/OnePlain: how far the
//                                   machine lets eight readers scale in this run, the measure of the driver's.
#include <benchmark/benchmark.h>

#include "bench/BenchRegistration.h"
#include "bench/BenchSimulators.h"
#include "bench/DriverClient.h"
#include "bench/PairedRounds.h"
#include "bench/PlainClient.h"

#include <comlib/comlib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kReadings = 10000;
constexpr int kRounds = 20;
constexpr int kBatch = kReadings / kRounds;
constexpr int kObjects = kBenchSimulators;

// count readings through IIviDmmMeasurement::Read; false at the first failure.
bool ReadMany(IIviDmm* dmm, int count)
{
    CComPtr<IIviDmmMeasurement> measurement;
    if (FAILED(dmm->get_Measurement(&measurement)))
        return false;
    double value = 0;
    for (int i = 0; i < count; ++i) {
        if (FAILED(measurement->Read(1000, &value)))
            return false;
        benchmark::DoNotOptimize(value);
    }
    return true;
}

constexpr const char* kOptions = "QueryInstrStatus=false";
constexpr const char* kStatusOptions = "QueryInstrStatus=true";

// One driver object on the resource and a plain client on the same simulator, each checked with one call of its
// work, then timed in rounds of kBatch calls each.
template <class Work, class Plain>
void TimeDriver(benchmark::State& state, const char* options, const char* what, Work work, Plain plain)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        CComPtr<IIviDmm> dmm;
        std::string failure;
        CPlainClient client(BenchSimulator(0).Port());
        if (FAILED(OpenDriver(BenchSimulator(0).ResourceName(), options, dmm, failure)) || !work(dmm, 1)) {
            state.SkipWithError((std::string("the driver could not ") + what + ": " + failure).c_str());
        } else if (!plain(client, 1)) {
            state.SkipWithError((std::string("the plain client could not ") + what).c_str());
        } else {
            TimeInRounds(
                state, kRounds, 1, [&] { return work(dmm, kBatch); }, [&] { return plain(client, kBatch); });
        }
        if (dmm)
            dmm->Close();
    }
    CoUninitialize();
}

// count commands through IDorvex::ReadingRate, FAST and SLOW in turn; false at the first failure.
bool SetRateMany(IIviDmm* dmm, int count)
{
    CComQIPtr<IDorvex> driver(dmm);
    for (int i = 0; i < count; ++i)
        if (!driver || FAILED(driver->ReadingRate(i % 2 == 0 ? DorvexReadingRateFast : DorvexReadingRateSlow)))
            return false;
    return true;
}

// The plain client's side of StatusCommand: the command, then "*ESR?" and its reply, which must be 0.
bool PlainStatusMany(CPlainClient& client, int count)
{
    double esr = -1;
    for (int i = 0; i < count; ++i)
        if (!client.Send(i % 2 == 0 ? "SPEED FAST\n" : "SPEED SLOW\n") || !client.QueryNumber("*ESR?\n", esr) ||
            esr != 0)
            return false;
    return true;
}

void StatusCommand(benchmark::State& state)
{
    TimeDriver(state, kStatusOptions, "send a command to the simulator", SetRateMany, PlainStatusMany);
}

void DriverRead(benchmark::State& state)
{
    TimeDriver(state, kOptions, "read from the simulator", ReadMany,
               [](CPlainClient& client, int count) { return client.ReadMany(count); });
}

void CachedGetWrapper(benchmark::State& state)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        CComPtr<IIviDmm> dmm;
        std::string failure;
        CComQIPtr<IDorvex> driver;
        if (SUCCEEDED(OpenDriver("TCPIP::127.0.0.1::9::SOCKET", "Simulate=true", dmm, failure)))
            driver = dmm.p;
        double range = 0;
        if (!driver || FAILED(driver->put_RangeDCVolts(10.0)) || FAILED(driver->get_RangeDCVolts(&range))) {
            state.SkipWithError(("the simulated driver could not keep a range: " + failure).c_str());
        } else {
            for (auto _ : state) {
                driver->get_RangeDCVolts(&range);
                benchmark::DoNotOptimize(range);
            }
        }
        if (dmm)
            dmm->Close();
    }
    CoUninitialize();
}

// read(i) for 0 <= i < readers, each on a thread of its own; true when every one returned true.
bool OnThreads(int readers, const std::function<bool(int)>& read)
{
    std::vector<std::thread> threads;
    std::vector<char> ok(static_cast<std::size_t>(readers), 0);
    for (int i = 0; i < readers; ++i)
        threads.emplace_back([&, i] { ok[i] = read(i); });
    for (std::thread& t : threads)
        t.join();
    return std::all_of(ok.begin(), ok.end(), [](char good) { return good != 0; });
}

// objects driver objects, each on its own simulator and thread, each reading kReadings times.
void ParallelRead(benchmark::State& state)
{
    const int objects = static_cast<int>(state.range(0));
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        std::vector<CComPtr<IIviDmm>> dmms(static_cast<std::size_t>(objects));
        std::string failure;
        bool ready = true;
        for (int i = 0; i < objects && ready; ++i)
            ready = SUCCEEDED(OpenDriver(BenchSimulator(i).ResourceName(), kOptions, dmms[i], failure)) &&
                    ReadMany(dmms[i], 1);
        if (!ready) {
            state.SkipWithError(("a driver could not read from its simulator: " + failure).c_str());
        } else {
            for (auto _ : state) {
                ready = OnThreads(objects, [&](int i) {
                    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
                    const bool read = ReadMany(dmms[i], kReadings);
                    CoUninitialize();
                    return read;
                });
                if (!ready) {
                    state.SkipWithError("a reading failed");
                    break;
                }
            }
        }
        for (auto& dmm : dmms)
            if (dmm)
                dmm->Close();
    }
    CoUninitialize();
}

// readers plain clients, each on its own simulator and thread, each reading kReadings times.
void ParallelPlain(benchmark::State& state)
{
    const int readers = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<CPlainClient>> clients;
    double value = 0;
    bool ready = true;
    for (int i = 0; i < readers && ready; ++i) {
        clients.push_back(std::make_unique<CPlainClient>(BenchSimulator(i).Port()));
        ready = clients.back()->QueryNumber("READ?\n", value);
    }
    if (!ready) {
        state.SkipWithError("a plain client could not read from its simulator");
        return;
    }
    for (auto _ : state) {
        ready = OnThreads(readers, [&](int i) {
            double reading = 0;
            bool read = true;
            for (int n = 0; n < kReadings && read; ++n)
                read = clients[i]->QueryNumber("READ?\n", reading);
            return read;
        });
        if (!ready) {
            state.SkipWithError("a plain reading failed");
            break;
        }
    }
}

const BenchRegistration kBenchmarks[] = {
    {"DriverRead/IIviDmmMeasurement", DriverRead}, {"StatusCommand/ReadingRate", StatusCommand},
    {"ParallelRead/OneObject", ParallelRead, 1},   {"ParallelRead/EightObjects", ParallelRead, kObjects},
    {"ParallelRead/OnePlain", ParallelPlain, 1},   {"ParallelRead/EightPlain", ParallelPlain, kObjects},
};
const bool kRegistered = RegisterTimed(kBenchmarks, true);

} // namespace

BENCHMARK(CachedGetWrapper)->Name("CachedGet/Wrapper")->Unit(benchmark::kNanosecond);

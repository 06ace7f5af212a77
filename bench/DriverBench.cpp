// The driver as its users meet it, through the coclass's interfaces:
//   DriverRead/IIviDmmMeasurement   10 000 IIviDmmMeasurement::Read calls on one driver object against the simulated
//                                   meter over loopback TCP (status poll off, tracing off); baseline: the plain
//                                   socket client of ReadQuery/PlainSocket doing the same 10 000 readings
//   CachedGet/Wrapper               one get of a cached property (IDorvex::get_RangeDCVolts while simulating) through
//                                   its wrapper: lock, call context, trace check, cache; reported per call
//   ParallelRead/EightObjects       8 driver objects on 8 simulators, each on a thread of its own, 10 000 readings
//                                   each; against ParallelRead/OneObject, one object doing its 10 000 alone. The
//                                   reading rate of the eight is 8 x OneObject / EightObjects.
#include <benchmark/benchmark.h>

#include "com/driver/Dorvex.h"
#include "bench/BenchSimulators.h"

#include <comlib/comlib.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kReadings = 10000;
constexpr int kObjects = kBenchSimulators;

// A driver object initialised on the resource (status poll off), or the failure as text.
HRESULT OpenDriver(const std::string& resource, const char* options, CComPtr<IIviDmm>& dmm, std::string& failure)
{
    HRESULT hr = Dorvex::CreateInstance(&dmm);
    if (SUCCEEDED(hr)) {
        const CComBSTR name(resource.c_str());
        const CComBSTR optionText(options);
        hr = dmm->Initialize(name, VARIANT_FALSE, VARIANT_FALSE, optionText);
    }
    if (FAILED(hr)) {
        CComPtr<IErrorInfo> info;
        CComBSTR description;
        if (GetErrorInfo(0, &info) == S_OK)
            info->GetDescription(&description);
        char text[64];
        std::snprintf(text, sizeof text, "0x%08X ", static_cast<unsigned>(hr));
        failure = text + NarrowFromBstr(description);
    }
    return hr;
}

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

void DriverRead(benchmark::State& state)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        CComPtr<IIviDmm> dmm;
        std::string failure;
        if (FAILED(OpenDriver(BenchSimulator(0).ResourceName(), kOptions, dmm, failure)) || !ReadMany(dmm, 1)) {
            state.SkipWithError(("the driver could not read from the simulator: " + failure).c_str());
        } else {
            for (auto _ : state) {
                if (!ReadMany(dmm, kReadings)) {
                    state.SkipWithError("a reading failed");
                    break;
                }
            }
        }
        if (dmm)
            dmm->Close();
    }
    CoUninitialize();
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
                std::vector<std::thread> threads;
                std::vector<char> ok(static_cast<std::size_t>(objects), 0);
                for (int i = 0; i < objects; ++i)
                    threads.emplace_back([&, i] {
                        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
                        ok[i] = ReadMany(dmms[i], kReadings);
                        CoUninitialize();
                    });
                for (std::thread& t : threads)
                    t.join();
                for (char good : ok)
                    if (!good)
                        ready = false;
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

} // namespace

BENCHMARK(DriverRead)
    ->Name("DriverRead/IIviDmmMeasurement")
    ->UseRealTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CachedGetWrapper)->Name("CachedGet/Wrapper")->Unit(benchmark::kNanosecond);
BENCHMARK(ParallelRead)
    ->Name("ParallelRead/OneObject")
    ->Arg(1)
    ->UseRealTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ParallelRead)
    ->Name("ParallelRead/EightObjects")
    ->Arg(kObjects)
    ->UseRealTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

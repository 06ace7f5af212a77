// The driver through its C functions, against the same work through the coclass:
//   DriverRead/dorvex_Read   10 000 dorvex_Read calls on one IVI-C session against the simulated meter over loopback
//                            TCP (status poll off), in rotated rounds with the plain socket client doing the same
//                            10 000 readings on the same simulator
//   CachedGet/CAccessor      one dorvex_GetAttributeViReal64 of a cached property (DORVEX_ATTR_RANGE_DC_VOLTS while
//                            simulating): session lookup, session lock, the wrapper's own work; against
//                            CachedGet/Wrapper, the same get through the COM wrapper alone
// The coclass is made creatable in the process from the library's own class object, as registration would make it.
#include <benchmark/benchmark.h>

#include "bench/BenchRegistration.h"
#include "bench/BenchSimulators.h"
#include "bench/DriverClient.h"
#include "bench/PairedRounds.h"
#include "bench/PlainClient.h"

#include <string>

namespace {

constexpr int kReadings = 10000;
constexpr int kRounds = 20;

void CRead(benchmark::State& state)
{
    ViSession vi = VI_NULL;
    std::string resource = BenchSimulator().ResourceName();
    ViStatus status = CoclassCreatable()
                          ? dorvex_InitWithOptions(resource.data(), VI_FALSE, VI_FALSE, "QueryInstrStatus=false", &vi)
                          : kNotCreatable;
    ViReal64 value = 0;
    if (status >= VI_SUCCESS)
        status = dorvex_Read(vi, 1000, &value);
    CPlainClient client(BenchSimulator().Port());
    if (status < VI_SUCCESS) {
        state.SkipWithError(("dorvex_Read could not read from the simulator: " + ErrorText(vi, status)).c_str());
    } else if (!client.ReadMany(1)) {
        state.SkipWithError("the plain client could not read from the simulator");
    } else {
        const auto readings = [&] {
            for (int i = 0; i < kReadings / kRounds && status >= VI_SUCCESS; ++i) {
                status = dorvex_Read(vi, 1000, &value);
                benchmark::DoNotOptimize(value);
            }
            return status >= VI_SUCCESS;
        };
        TimeInRounds(state, kRounds, 1, readings, [&] { return client.ReadMany(kReadings / kRounds); });
    }
    if (vi != VI_NULL)
        dorvex_close(vi);
}

void CAccessor(benchmark::State& state)
{
    ViSession vi = VI_NULL;
    std::string resource = "TCPIP::127.0.0.1::9::SOCKET"; // never opened while simulating
    ViStatus status = CoclassCreatable()
                          ? dorvex_InitWithOptions(resource.data(), VI_FALSE, VI_FALSE, "Simulate=true", &vi)
                          : kNotCreatable;
    if (status >= VI_SUCCESS)
        status = dorvex_SetAttributeViReal64(vi, "", DORVEX_ATTR_RANGE_DC_VOLTS, 10.0);
    ViReal64 range = 0;
    if (status >= VI_SUCCESS)
        status = dorvex_GetAttributeViReal64(vi, "", DORVEX_ATTR_RANGE_DC_VOLTS, &range);
    if (status < VI_SUCCESS) {
        state.SkipWithError(("the simulated session could not keep a range: " + ErrorText(vi, status)).c_str());
    } else {
        for (auto _ : state) {
            dorvex_GetAttributeViReal64(vi, "", DORVEX_ATTR_RANGE_DC_VOLTS, &range);
            benchmark::DoNotOptimize(range);
        }
    }
    if (vi != VI_NULL)
        dorvex_close(vi);
}

const BenchRegistration kBenchmarks[] = {{"DriverRead/dorvex_Read", CRead}};
const bool kRegistered = RegisterTimed(kBenchmarks, true);

} // namespace

BENCHMARK(CAccessor)->Name("CachedGet/CAccessor")->Unit(benchmark::kNanosecond);

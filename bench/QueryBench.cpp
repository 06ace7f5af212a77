// 10 000 "READ?" queries, each reply parsed as one double, against the simulated meter on a
// loopback TCP port:
//   ReadQuery/VisaComSession  the driver's session over VISA-COM: QueryNumber (NoPoll form) on
//                             the session buffer and the VISA-COM socket transport
//   ReadQuery/PlainSocket     send(), recv() up to the line feed and std::from_chars
// Both talk to one simulator running in this process; one iteration is all 10 000 queries.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/BenchRegistration.h"
#include "bench/BenchSimulators.h"
#include "bench/PlainClient.h"

#include "bench/BenchServices.h"
#include "io/visacom/VisaComSession.h"

namespace {

constexpr int kQueries = 10000;

void ReadQueryPlainSocket(benchmark::State& state)
{
    CPlainClient client(BenchSimulator().Port());
    double value = 0;
    if (!client.Connected() || !client.QueryNumber("READ?\n", value)) {
        state.SkipWithError("the plain socket client could not query the simulator");
        return;
    }
    bool failed = false;
    for (auto _ : state) {
        for (int i = 0; i < kQueries && !failed; ++i) {
            failed = !client.QueryNumber("READ?\n", value);
            benchmark::DoNotOptimize(value);
        }
        if (failed) {
            state.SkipWithError("a plain socket query failed");
            break;
        }
    }
}

void ReadQueryVisaComSession(benchmark::State& state)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        CBenchServices services;
        CVisaComSession session;
        const std::string command = "READ?";
        double value = 0;
        HRESULT hr =
            session.Initialize(BenchSimulator().ResourceName(), &services.poller, &services.reporter, &services.enums);
        if (SUCCEEDED(hr))
            hr = session.QueryNumberNoPoll(command, &value, true, -2);
        if (FAILED(hr)) {
            char text[96];
            std::snprintf(text, sizeof text, "the VISA-COM session could not query the simulator: 0x%08X",
                          static_cast<unsigned>(hr));
            state.SkipWithError(text);
        } else {
            bool failed = false;
            for (auto _ : state) {
                for (int i = 0; i < kQueries && !failed; ++i) {
                    failed = FAILED(session.QueryNumberNoPoll(command, &value, true, -2));
                    benchmark::DoNotOptimize(value);
                }
                if (failed) {
                    state.SkipWithError("a VISA-COM session query failed");
                    break;
                }
            }
        }
        session.Close();
    }
    CoUninitialize();
}

const BenchRegistration kBenchmarks[] = {
    {"ReadQuery/VisaComSession", ReadQueryVisaComSession},
    {"ReadQuery/PlainSocket", ReadQueryPlainSocket},
};
const bool kRegistered = RegisterTimed(kBenchmarks, true);

} // namespace

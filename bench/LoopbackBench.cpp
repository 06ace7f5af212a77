// Replies read end to end over loopback TCP from the run's loopback peer (bench/BenchSimulators.h):
//   LoopbackBlock/VisaComSession  the driver's VISA-COM session: the command, then ReadBinaryBlock (NoPoll) of an
//                                 8 MB definite block of big-endian doubles into a new SAFEARRAY
//   LoopbackBlock/PlainSocket     send(), recv() straight into one array, byte swap in one pass
//   LoopbackList/VisaComSession   the command, then ReadList (NoPoll) of 100 000 readings into a new SAFEARRAY
//   LoopbackList/PlainSocket      send(), recv() into one growing buffer, std::from_chars into a vector
// The session's typed reads are the engine under the driver's own block and list members; the plain pairs are also
// the baselines of the direct-I/O pairs (bench/DirectIoBench.cpp). Each side is checked once before it is timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchRegistration.h"
#include "bench/BenchServices.h"
#include "bench/BenchSimulators.h"
#include "bench/PlainClient.h"
#include "io/visacom/VisaComSession.h"

namespace {

// The list's text has 13 significant digits: the plain client's own values are the reference.
const std::vector<double>& ListValues()
{
    static const std::vector<double> values = [] {
        CPlainClient client(BenchPeer().Port());
        std::string text;
        std::vector<double> parsed;
        client.ReadList(text, parsed);
        return parsed;
    }();
    return values;
}

// ---- the plain client ----

void LoopbackBlockPlain(benchmark::State& state)
{
    const CBenchReplies& replies = BenchReplies();
    CPlainClient client(BenchPeer().Port());
    std::vector<std::uint64_t> values;
    if (!client.ReadBlock(values) || values.size() != replies.blockReadings.size() ||
        std::memcmp(values.data(), replies.blockReadings.data(), values.size() * sizeof(double)) != 0) {
        state.SkipWithError("the plain client did not read the block");
        return;
    }
    for (auto _ : state) {
        std::vector<std::uint64_t> fresh;
        if (!client.ReadBlock(fresh)) {
            state.SkipWithError("a plain block read failed");
            break;
        }
        benchmark::DoNotOptimize(fresh.data());
    }
}

void LoopbackListPlain(benchmark::State& state)
{
    CPlainClient client(BenchPeer().Port());
    std::string text;
    std::vector<double> values;
    if (!client.ReadList(text, values) || values.size() != CBenchReplies::kListLength) {
        state.SkipWithError("the plain client did not read the list");
        return;
    }
    for (auto _ : state) {
        std::string freshText;
        std::vector<double> fresh;
        if (!client.ReadList(freshText, fresh)) {
            state.SkipWithError("a plain list read failed");
            break;
        }
        benchmark::DoNotOptimize(fresh.data());
    }
}

// ---- the session's typed reads ----

template <class Read>
void TimeSessionRead(benchmark::State& state, const char* command, const void* expected, std::size_t bytes,
                     Read read)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        CBenchServices services;
        CVisaComSession session;
        auto once = [&](SAFEARRAY** array) {
            HRESULT hr = session.WriteStringNoPoll(command, true, -2);
            return FAILED(hr) ? hr : read(session, array);
        };
        HRESULT hr =
            session.Initialize(BenchPeer().Resource(), &services.poller, &services.reporter, &services.enums);
        SAFEARRAY* array = nullptr;
        if (SUCCEEDED(hr))
            hr = once(&array);
        const bool same = SUCCEEDED(hr) && array && array->rgsabound[0].cElements * sizeof(double) == bytes &&
                          std::memcmp(array->pvData, expected, bytes) == 0;
        SafeArrayDestroy(array);
        if (!same) {
            char text[96];
            std::snprintf(text, sizeof text, "the VISA-COM session read failed or differs: 0x%08X",
                          static_cast<unsigned>(hr));
            state.SkipWithError(text);
        } else {
            for (auto _ : state) {
                array = nullptr;
                if (FAILED(once(&array))) {
                    state.SkipWithError("a VISA-COM session read failed");
                    break;
                }
                benchmark::DoNotOptimize(array);
                SafeArrayDestroy(array);
            }
        }
        session.Close();
    }
    CoUninitialize();
}

void LoopbackBlockSession(benchmark::State& state)
{
    const CBenchReplies& replies = BenchReplies();
    TimeSessionRead(state, "BLOCK?", replies.blockReadings.data(), replies.blockReadings.size() * sizeof(double),
                    [](CVisaComSession& session, SAFEARRAY** array) {
                        return session.ReadBinaryBlockNoPoll(array, VT_R8, false, true, -2);
                    });
}

void LoopbackListSession(benchmark::State& state)
{
    const std::vector<double>& expected = ListValues();
    TimeSessionRead(state, "LIST?", expected.data(), expected.size() * sizeof(double),
                    [](CVisaComSession& session, SAFEARRAY** array) {
                        return session.ReadListNoPoll(array, VT_R8, ",", -2);
                    });
}

const BenchRegistration kBenchmarks[] = {
    {"LoopbackBlock/VisaComSession", LoopbackBlockSession},
    {"LoopbackBlock/PlainSocket", LoopbackBlockPlain},
    {"LoopbackList/VisaComSession", LoopbackListSession},
    {"LoopbackList/PlainSocket", LoopbackListPlain},
};
const bool kRegistered = RegisterTimed(kBenchmarks, false);

} // namespace

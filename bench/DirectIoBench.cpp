// Direct I/O as users call it, end to end over loopback TCP from the run's loopback peer (bench/BenchSimulators.h);
// the driver initialised on the peer (status poll off). Each is timed in rotated rounds with the plain socket client
// doing the same work on the same peer, one transfer a side per round:
//   DirectBlock/IDorvexSystem  IDorvexSystem::WriteString("BLOCK?\n"), ReadBytes of the 8 MB definite block, its
//                              header read and the doubles swapped in place; the plain client: send(), recv() of the
//                              data straight into one new array, one swap pass
//   DirectList/IDorvexSystem   WriteString("LIST?\n"), ReadString of the 100 000 readings, the text narrowed and
//                              parsed with std::from_chars; the plain client: recv() into a buffer grown by doubling,
//                              std::from_chars
//   DirectRead/dorvex_viRead   dorvex_viWrite("BLOCK?\n"), then one dorvex_viRead of the whole block into the caller's
//                              buffer (made once); the plain client: send(), recv() of the whole reply into the
//                              caller's buffer (made once)
// Each side is checked once against the peer's reply before it is timed.
#include <benchmark/benchmark.h>

#include "bench/BenchRegistration.h"
#include "bench/BenchSimulators.h"
#include "bench/DriverClient.h"
#include "bench/PairedRounds.h"
#include "bench/PlainClient.h"

#include <comlib/comlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kOptions = "QueryInstrStatus=false";
constexpr int kRounds = 10;

// The system interface of a driver object on the peer, null with the failure in `failure`.
CComPtr<IDorvexSystem> SystemOnPeer(CComPtr<IIviDmm>& dmm, std::string& failure)
{
    CComPtr<IDorvexSystem> system;
    CComQIPtr<IDorvex> driver;
    if (SUCCEEDED(OpenDriver(BenchPeer().Resource(), kOptions, dmm, failure)))
        driver = dmm.p;
    if (driver && FAILED(driver->get_System(&system)))
        failure = "IDorvex::get_System failed";
    return system;
}

bool SameBlock(SAFEARRAY* data, std::size_t offset)
{
    const std::vector<double>& readings = BenchReplies().blockReadings;
    return data->rgsabound[0].cElements == BenchReplies().block.size() &&
           std::memcmp(static_cast<char*>(data->pvData) + offset, readings.data(), readings.size() * sizeof(double)) ==
               0;
}

void DirectBlock(benchmark::State& state)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        CComPtr<IIviDmm> dmm;
        std::string failure;
        CComPtr<IDorvexSystem> system = SystemOnPeer(dmm, failure);
        CComSafeArrayHolder data;
        std::size_t offset = 0;
        CPlainClient client(BenchPeer().Port());
        std::vector<std::uint64_t> values;
        if (!system || !ReadBlockThroughSystem(system, &data, offset) || !SameBlock(data, offset)) {
            state.SkipWithError(("ReadBytes did not read the block: " + failure).c_str());
        } else if (!client.ReadBlock(values) || values.size() != BenchReplies().blockReadings.size()) {
            state.SkipWithError("the plain client did not read the block");
        } else {
            const auto driver = [&] {
                CComSafeArrayHolder fresh;
                const bool read = ReadBlockThroughSystem(system, &fresh, offset);
                benchmark::DoNotOptimize(fresh.operator SAFEARRAY*());
                return read;
            };
            const auto plain = [&] {
                std::vector<std::uint64_t> fresh;
                const bool read = client.ReadBlock(fresh);
                benchmark::DoNotOptimize(fresh.data());
                return read;
            };
            TimeInRounds(state, kRounds, kRounds, driver, plain);
        }
        data.Destroy();
        if (dmm)
            dmm->Close();
    }
    CoUninitialize();
}

void DirectList(benchmark::State& state)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        CComPtr<IIviDmm> dmm;
        std::string failure;
        CComPtr<IDorvexSystem> system = SystemOnPeer(dmm, failure);
        std::string text;
        std::vector<double> values;
        CPlainClient client(BenchPeer().Port());
        if (!system || !ReadListThroughSystem(system, text, values) || text != BenchReplies().list ||
            values.size() != CBenchReplies::kListLength) {
            state.SkipWithError(("ReadString did not read the list: " + failure).c_str());
        } else if (!client.ReadList(text, values) || values.size() != CBenchReplies::kListLength) {
            state.SkipWithError("the plain client did not read the list");
        } else {
            const auto read = [&](auto through) {
                std::string freshText;
                std::vector<double> fresh;
                const bool ok = through(freshText, fresh);
                benchmark::DoNotOptimize(fresh.data());
                return ok;
            };
            TimeInRounds(
                state, kRounds, kRounds,
                [&] {
                    return read(
                        [&](std::string& t, std::vector<double>& v) { return ReadListThroughSystem(system, t, v); });
                },
                [&] { return read([&](std::string& t, std::vector<double>& v) { return client.ReadList(t, v); }); });
        }
        if (dmm)
            dmm->Close();
    }
    CoUninitialize();
}

// "BLOCK?" through dorvex_viWrite, the reply through one dorvex_viRead; its size in `size`.
ViStatus ViReadBlock(ViSession vi, std::vector<char>& buffer, ViInt64& size)
{
    static char command[] = "BLOCK?\n";
    ViInt64 written = 0;
    ViStatus status = dorvex_viWrite(vi, sizeof command - 1, reinterpret_cast<ViByte*>(command), &written);
    if (status >= VI_SUCCESS)
        status =
            dorvex_viRead(vi, static_cast<ViInt32>(buffer.size()), reinterpret_cast<ViByte*>(buffer.data()), &size);
    return status;
}

void DirectViRead(benchmark::State& state)
{
    const std::string& block = BenchReplies().block;
    std::vector<char> buffer(block.size() + 64);
    std::vector<char> plainBuffer(block.size() + 64);
    ViSession vi = VI_NULL;
    std::string resource = BenchPeer().Resource();
    ViStatus status =
        CoclassCreatable() ? dorvex_InitWithOptions(resource.data(), VI_FALSE, VI_FALSE, kOptions, &vi) : kNotCreatable;
    ViInt64 size = 0;
    if (status >= VI_SUCCESS)
        status = ViReadBlock(vi, buffer, size);
    CPlainClient client(BenchPeer().Port());
    std::size_t plainSize = 0;
    if (status < VI_SUCCESS || size != static_cast<ViInt64>(block.size()) ||
        std::memcmp(buffer.data(), block.data(), block.size()) != 0) {
        state.SkipWithError(("dorvex_viRead did not read the block: " + ErrorText(vi, status)).c_str());
    } else if (!client.ReadRawBlock(plainBuffer.data(), plainBuffer.size(), plainSize) || plainSize != block.size() ||
               std::memcmp(plainBuffer.data(), block.data(), block.size()) != 0) {
        state.SkipWithError("the plain client did not read the block");
    } else {
        const auto driver = [&] {
            const bool read = ViReadBlock(vi, buffer, size) >= VI_SUCCESS;
            benchmark::DoNotOptimize(buffer.data());
            return read;
        };
        const auto plain = [&] {
            const bool read = client.ReadRawBlock(plainBuffer.data(), plainBuffer.size(), plainSize);
            benchmark::DoNotOptimize(plainBuffer.data());
            return read;
        };
        TimeInRounds(state, kRounds, kRounds, driver, plain);
    }
    if (vi != VI_NULL)
        dorvex_close(vi);
}

const BenchRegistration kBenchmarks[] = {
    {"DirectBlock/IDorvexSystem", DirectBlock},
    {"DirectList/IDorvexSystem", DirectList},
    {"DirectRead/dorvex_viRead", DirectViRead},
};
const bool kRegistered = RegisterTimed(kBenchmarks, true);

} // namespace

// Direct I/O as users call it, end to end over loopback TCP from the run's loopback peer (bench/BenchSimulators.h);
// the driver initialised on the peer (status poll off):
//   DirectBlock/IDorvexSystem  IDorvexSystem::WriteString("BLOCK?\n"), ReadBytes of the 8 MB definite block, its
//                              header read and the doubles swapped in place; baseline LoopbackBlock/PlainSocket
//   DirectList/IDorvexSystem   WriteString("LIST?\n"), ReadString of the 100 000 readings, the text narrowed and
//                              parsed with std::from_chars; baseline LoopbackList/PlainSocket
//   DirectRead/dorvex_viRead   dorvex_viWrite("BLOCK?\n"), then one dorvex_viRead of the whole block into the caller's
//                              buffer (made once)
//   DirectRead/PlainSocket     send(), recv() of the whole reply into the caller's buffer (made once)
// Each side is checked once against the peer's reply before it is timed.
#include <benchmark/benchmark.h>

#include "bench/BenchRegistration.h"
#include "bench/BenchSimulators.h"
#include "bench/DriverClient.h"
#include "bench/PlainClient.h"

#include <comlib/comlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kOptions = "QueryInstrStatus=false";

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
        if (!system || !ReadBlockThroughSystem(system, &data, offset) || !SameBlock(data, offset)) {
            state.SkipWithError(("ReadBytes did not read the block: " + failure).c_str());
        } else {
            for (auto _ : state) {
                CComSafeArrayHolder fresh;
                if (!ReadBlockThroughSystem(system, &fresh, offset)) {
                    state.SkipWithError("a block read through ReadBytes failed");
                    break;
                }
                benchmark::DoNotOptimize(fresh.operator SAFEARRAY*());
            }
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
        if (!system || !ReadListThroughSystem(system, text, values) || text != BenchReplies().list ||
            values.size() != CBenchReplies::kListLength) {
            state.SkipWithError(("ReadString did not read the list: " + failure).c_str());
        } else {
            for (auto _ : state) {
                std::string freshText;
                std::vector<double> fresh;
                if (!ReadListThroughSystem(system, freshText, fresh)) {
                    state.SkipWithError("a list read through ReadString failed");
                    break;
                }
                benchmark::DoNotOptimize(fresh.data());
            }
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
        status = dorvex_viRead(vi, static_cast<ViInt32>(buffer.size()), reinterpret_cast<ViByte*>(buffer.data()),
                               &size);
    return status;
}

void DirectViRead(benchmark::State& state)
{
    const std::string& block = BenchReplies().block;
    std::vector<char> buffer(block.size() + 64);
    ViSession vi = VI_NULL;
    std::string resource = BenchPeer().Resource();
    ViStatus status = CoclassCreatable()
                          ? dorvex_InitWithOptions(resource.data(), VI_FALSE, VI_FALSE, kOptions, &vi)
                          : kNotCreatable;
    ViInt64 size = 0;
    if (status >= VI_SUCCESS)
        status = ViReadBlock(vi, buffer, size);
    if (status < VI_SUCCESS || size != static_cast<ViInt64>(block.size()) ||
        std::memcmp(buffer.data(), block.data(), block.size()) != 0) {
        state.SkipWithError(("dorvex_viRead did not read the block: " + ErrorText(vi, status)).c_str());
    } else {
        for (auto _ : state) {
            if (ViReadBlock(vi, buffer, size) < VI_SUCCESS) {
                state.SkipWithError("a block read through dorvex_viRead failed");
                break;
            }
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    if (vi != VI_NULL)
        dorvex_close(vi);
}

void DirectViReadPlain(benchmark::State& state)
{
    const std::string& block = BenchReplies().block;
    std::vector<char> buffer(block.size() + 64);
    CPlainClient client(BenchPeer().Port());
    std::size_t size = 0;
    if (!client.ReadRawBlock(buffer.data(), buffer.size(), size) || size != block.size() ||
        std::memcmp(buffer.data(), block.data(), block.size()) != 0) {
        state.SkipWithError("the plain client did not read the block");
        return;
    }
    for (auto _ : state) {
        if (!client.ReadRawBlock(buffer.data(), buffer.size(), size)) {
            state.SkipWithError("a plain block read failed");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
}

const BenchRegistration kBenchmarks[] = {
    {"DirectBlock/IDorvexSystem", DirectBlock},
    {"DirectList/IDorvexSystem", DirectList},
    {"DirectRead/dorvex_viRead", DirectViRead},
    {"DirectRead/PlainSocket", DirectViReadPlain},
};
const bool kRegistered = RegisterTimed(kBenchmarks, false);

} // namespace

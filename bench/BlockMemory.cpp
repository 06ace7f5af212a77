// Peak memory of reading an 8 MB definite block of doubles into a new SAFEARRAY (the
// BlockRead benchmark), measured once in a process of its own: through the session's
// ReadBinaryBlock (the bar), or with "scanf" as argument through the scanf engine's "%$SZb", or
// with "loopback" through the VISA-COM session from a loopback TCP peer in a thread (the
// LoopbackBlock benchmark). With "direct" it measures the user's read through IDorvexSystem WriteString + ReadBytes
// (the DirectBlock benchmark) against the plain client's read of the same block, each after one read to warm the
// heap, and the bar is the ratio of the two peaks.
//
// Method: the kernel's resident-set high-water mark. Everything the read needs as input is
// made and touched first and freed heap is handed back (malloc_trim); then the mark is reset
// to the present resident size (writing "5" to /proc/self/clear_refs) and the read runs.
// Peak = VmHWM after the read - VmRSS before it: every page the read touched at its worst
// moment, its own buffers and the resulting array included, the input excluded.
// Exit status 1 when the peak exceeds the bar (2.5 times the block, 1.5 over loopback, 1.1 times the plain client's
// through ReadBytes), 2 when it cannot measure.
#include "bench/BenchChannel.h"
#include "bench/BenchSimulators.h"
#include "bench/DriverClient.h"
#include "bench/PlainClient.h"
#include "bench/InstrumentData.h"
#include "bench/MemorySession.h"
#include "bench/LoopbackPeer.h"
#include "io/format/FormattedIo.h"

#include "bench/BenchServices.h"
#include "io/visacom/VisaComSession.h"

#include <malloc.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr double kBar = 2.5;
constexpr double kLoopbackBar = 1.5;
constexpr double kDirectBar = 1.1;
constexpr std::size_t kBlockDoubles = 1000000; // 8 000 000 bytes

// A field of /proc/self/status in bytes, or -1.
long long StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
            return std::stoll(line.substr(length + 1)) * 1024;
    }
    return -1;
}

bool ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

HRESULT Scan(IIoBuffer& buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    HRESULT hr = CFormattedIo::Scanf(&buffer, nullptr, format, &args);
    va_end(args);
    return hr;
}

// The resident memory a read touched at its worst moment beyond what was resident before it, or -1.
template <class Read>
long long PeakOf(Read&& read)
{
    malloc_trim(0);
    const long long before = StatusBytes("VmRSS");
    if (before < 0 || !ResetPeak())
        return -1;
    if (!read())
        return -1;
    const long long peak = StatusBytes("VmHWM");
    return peak < 0 ? -1 : peak - before;
}

// The plain client's read, then the one through ReadBytes, each once to warm up and once measured.
int DirectPeak()
{
    const CBenchReplies& replies = BenchReplies();
    std::vector<std::uint64_t> values;
    long long plain = -1;
    {
        CPlainClient client(BenchPeer().Port());
        // The warm-up's result is freed before the measured read, which keeps its own.
        auto read = [&] { return client.ReadBlock(values); };
        if (read()) {
            std::vector<std::uint64_t>().swap(values);
            plain = PeakOf(read);
        }
    }
    const bool plainSame = values.size() == replies.blockReadings.size() &&
                           std::memcmp(values.data(), replies.blockReadings.data(), values.size() * 8) == 0;
    std::vector<std::uint64_t>().swap(values);

    long long direct = -1;
    bool directSame = false;
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        CComPtr<IIviDmm> dmm;
        std::string failure;
        CComQIPtr<IDorvex> driver;
        CComPtr<IDorvexSystem> system;
        if (SUCCEEDED(OpenDriver(BenchPeer().Resource(), "QueryInstrStatus=false", dmm, failure)))
            driver = dmm.p;
        if (driver)
            driver->get_System(&system);
        CComSafeArrayHolder data;
        std::size_t offset = 0;
        auto read = [&] { return ReadBlockThroughSystem(system, &data, offset); };
        if (system && read()) {
            data.Destroy();
            direct = PeakOf(read);
            directSame = direct >= 0 && std::memcmp(static_cast<char*>(data->pvData) + offset,
                                                    replies.blockReadings.data(), replies.blockReadings.size() * 8) == 0;
        }
        data.Destroy();
        if (dmm)
            dmm->Close();
        if (direct < 0)
            std::fprintf(stderr, "block memory: the read through ReadBytes failed %s\n", failure.c_str());
    }
    CoUninitialize();
    if (plain <= 0 || direct < 0 || !plainSame || !directSame) {
        std::fprintf(stderr, "block memory: a direct or plain block read failed or gave other values\n");
        return 2;
    }
    const double ratio = static_cast<double>(direct) / static_cast<double>(plain);
    const bool met = ratio <= kDirectBar;
    std::printf("%-78s %10.1fMB %10.1fMB %7.2f %5.1f  %s\n",
                "peak memory of the 8 MB block through ReadBytes + swap / plain client's",
                static_cast<double>(direct) / 1e6, static_cast<double>(plain) / 1e6, ratio, kDirectBar,
                met ? "met" : "MISSED");
    return met ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "direct") == 0)
        return DirectPeak();
    const bool scanf = argc > 1 && std::strcmp(argv[1], "scanf") == 0;
    const bool loopback = argc > 1 && std::strcmp(argv[1], "loopback") == 0;
    const std::vector<double> readings = MakeReadings(kBlockDoubles);
    std::size_t offset = 0;
    const std::string block = MakeDoubleBlock(readings, offset);
    const double blockBytes = static_cast<double>(readings.size() * sizeof(double));
    CBenchChannel channel;
    CMemorySession session;
    channel.Serve(block);
    session.Serve(block);
    if (!channel.ok || !session.ok) {
        std::fprintf(stderr, "block memory: the session or its buffer could not be made\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CLoopbackPeer peer({{"BLOCK?", block}});
    CBenchServices services;
    CVisaComSession visa;
    if (loopback && (!peer.Listening() || FAILED(visa.Initialize(peer.Resource(), &services.poller,
                                                                  &services.reporter, &services.enums)))) {
        std::fprintf(stderr, "block memory: the VISA-COM session could not connect to the loopback peer\n");
        return 2;
    }

    malloc_trim(0);
    const long long before = StatusBytes("VmRSS");
    if (before < 0 || !ResetPeak()) {
        std::fprintf(stderr, "block memory: /proc/self/status or clear_refs is not available\n");
        return 2;
    }
    SAFEARRAY* array = nullptr;
    HRESULT hr = E_FAIL;
    if (scanf) {
        hr = Scan(channel.buffer, "%$SZb", &array);
    } else if (!loopback) {
        hr = session.ReadBinaryBlockNoPoll(&array, VT_R8, false, true, -2);
    } else {
        hr = visa.WriteStringNoPoll("BLOCK?", true, -2);
        if (SUCCEEDED(hr))
            hr = visa.ReadBinaryBlockNoPoll(&array, VT_R8, false, true, -2);
    }
    const long long peak = StatusBytes("VmHWM");

    bool same = false;
    void* data = nullptr;
    if (SUCCEEDED(hr) && array && SUCCEEDED(SafeArrayAccessData(array, &data))) {
        same = array->rgsabound[0].cElements == readings.size() &&
               std::memcmp(data, readings.data(), readings.size() * sizeof(double)) == 0;
        SafeArrayUnaccessData(array);
    }
    SafeArrayDestroy(array);
    visa.Close();
    if (!same || peak < 0) {
        std::fprintf(stderr, "block memory: the block read failed (hr 0x%08X) or gave other values\n",
                     static_cast<unsigned>(hr));
        return 2;
    }

    const double ratio = static_cast<double>(peak - before) / blockBytes;
    if (scanf) {
        std::printf("%-78s %10.1fMB %10.1fMB %7.2f %5s  %s\n", "(no bar) peak memory of the block read through scanf",
                    static_cast<double>(peak - before) / 1e6, blockBytes / 1e6, ratio, "-", "-");
        return 0;
    }
    const double bar = loopback ? kLoopbackBar : kBar;
    const bool met = ratio <= bar;
    std::printf("%-78s %10.1fMB %10.1fMB %7.2f %5.1f  %s\n",
                loopback ? "peak memory of the 8 MB block read over loopback TCP / block size"
                         : "peak memory of the 8 MB block read / block size",
                static_cast<double>(peak - before) / 1e6, blockBytes / 1e6, ratio, bar, met ? "met" : "MISSED");
    return met ? 0 : 1;
}

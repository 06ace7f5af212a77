// Replies read end to end over loopback TCP from a peer in its own thread (bench/LoopbackPeer.h):
//   LoopbackBlock/VisaComSession  the driver's VISA-COM session: the command, then ReadBinaryBlock (NoPoll) of an
//                                 8 MB definite block of big-endian doubles into a new SAFEARRAY
//   LoopbackBlock/PlainSocket     send(), recv() straight into one array, byte swap in one pass
//   LoopbackList/VisaComSession   the command, then ReadList (NoPoll) of 100 000 readings into a new SAFEARRAY
//   LoopbackList/PlainSocket      send(), recv() into one growing buffer, std::from_chars into a vector
// Each side is checked once against the readings before it is timed.
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/InstrumentData.h"
#include "bench/LoopbackPeer.h"

#include "bench/BenchServices.h"
#include "io/visacom/VisaComSession.h"

namespace {

constexpr std::size_t kBlockDoubles = 1000000;
constexpr std::size_t kListLength = 100000;

struct Loopback {
    std::vector<double> blockReadings = MakeReadings(kBlockDoubles);
    std::vector<double> listReadings = MakeReadings(kListLength);
    std::size_t blockOffset = 0;
    std::string list = MakeReadingList(listReadings);
    CLoopbackPeer peer{{{'B', MakeDoubleBlock(blockReadings, blockOffset)}, {'L', list}}};
};

Loopback& TheLoopback()
{
    static Loopback loopback;
    return loopback;
}

bool SendLine(int fd, const char* line)
{
    const std::size_t length = std::strlen(line);
    return ::send(fd, line, length, MSG_NOSIGNAL) == static_cast<ssize_t>(length);
}

// ---- the plain client ----

// The block's header, its data straight into the result array, the reply's line feed; then one swap pass.
bool PlainBlock(int fd, std::vector<std::uint64_t>& values)
{
    if (!SendLine(fd, "BLOCK?\n"))
        return false;
    char head[64];
    const ssize_t got = ::recv(fd, head, sizeof head, 0);
    if (got < 3 || head[0] != '#' || head[1] < '1' || head[1] > '9' || got < 2 + head[1] - '0')
        return false;
    const int digits = head[1] - '0';
    std::size_t length = 0;
    std::from_chars(head + 2, head + 2 + digits, length);
    std::size_t used = static_cast<std::size_t>(got) - 2 - static_cast<std::size_t>(digits);
    values.resize(length / sizeof(std::uint64_t));
    char* data = reinterpret_cast<char*>(values.data());
    std::memcpy(data, head + 2 + digits, std::min(used, length));
    while (used < length) {
        const ssize_t n = ::recv(fd, data + used, length - used, 0);
        if (n <= 0)
            return false;
        used += static_cast<std::size_t>(n);
    }
    char end = 0;
    if (used == length && ::recv(fd, &end, 1, 0) != 1)
        return false;
    for (std::uint64_t& value : values)
        value = __builtin_bswap64(value);
    return true;
}

bool PlainList(int fd, std::string& text, std::vector<double>& values)
{
    if (!SendLine(fd, "LIST?\n"))
        return false;
    text.resize(64 * 1024);
    std::size_t used = 0;
    while (used == 0 || text[used - 1] != '\n') {
        if (used == text.size())
            text.resize(text.size() * 2);
        const ssize_t n = ::recv(fd, text.data() + used, text.size() - used, 0);
        if (n <= 0)
            return false;
        used += static_cast<std::size_t>(n);
    }
    values = ParseWithFromChars(text.data(), text.data() + used);
    return true;
}

void LoopbackBlockPlain(benchmark::State& state)
{
    Loopback& loopback = TheLoopback();
    const int fd = ConnectPlainClient(loopback.peer.Port());
    std::vector<std::uint64_t> values;
    if (fd < 0 || !PlainBlock(fd, values) ||
        std::memcmp(values.data(), loopback.blockReadings.data(), kBlockDoubles * sizeof(double)) != 0) {
        state.SkipWithError("the plain client did not read the block");
    } else {
        for (auto _ : state) {
            std::vector<std::uint64_t> fresh;
            if (!PlainBlock(fd, fresh)) {
                state.SkipWithError("a plain block read failed");
                break;
            }
            benchmark::DoNotOptimize(fresh.data());
        }
    }
    if (fd >= 0)
        ::close(fd);
}

void LoopbackListPlain(benchmark::State& state)
{
    Loopback& loopback = TheLoopback();
    const int fd = ConnectPlainClient(loopback.peer.Port());
    std::string text;
    std::vector<double> values;
    // The list's text has 13 significant digits: the baseline's own values are the reference.
    if (fd < 0 || !PlainList(fd, text, values) || values.size() != kListLength) {
        state.SkipWithError("the plain client did not read the list");
    } else {
        for (auto _ : state) {
            std::string freshText;
            std::vector<double> fresh;
            if (!PlainList(fd, freshText, fresh)) {
                state.SkipWithError("a plain list read failed");
                break;
            }
            benchmark::DoNotOptimize(fresh.data());
        }
    }
    if (fd >= 0)
        ::close(fd);
}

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
        HRESULT hr = session.Initialize(TheLoopback().peer.Resource(), &services.poller, &services.reporter,
                                        &services.enums);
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
    const Loopback& loopback = TheLoopback();
    TimeSessionRead(state, "BLOCK?", loopback.blockReadings.data(), kBlockDoubles * sizeof(double),
                    [](CVisaComSession& session, SAFEARRAY** array) {
                        return session.ReadBinaryBlockNoPoll(array, VT_R8, false, true, -2);
                    });
}

void LoopbackListSession(benchmark::State& state)
{
    Loopback& loopback = TheLoopback();
    static const std::vector<double> expected = [&] {
        std::string text;
        std::vector<double> values;
        const int fd = ConnectPlainClient(loopback.peer.Port());
        if (fd >= 0) {
            PlainList(fd, text, values);
            ::close(fd);
        }
        return values;
    }();
    TimeSessionRead(state, "LIST?", expected.data(), expected.size() * sizeof(double),
                    [](CVisaComSession& session, SAFEARRAY** array) {
                        return session.ReadListNoPoll(array, VT_R8, ",", -2);
                    });
}


struct Registration {
    const char* name;
    void (*run)(benchmark::State&);
};

const Registration kBenchmarks[] = {
    {"LoopbackBlock/VisaComSession", LoopbackBlockSession},
    {"LoopbackBlock/PlainSocket", LoopbackBlockPlain},
    {"LoopbackList/VisaComSession", LoopbackListSession},
    {"LoopbackList/PlainSocket", LoopbackListPlain},
};

const bool kRegistered = [] {
    for (const Registration& entry : kBenchmarks)
        benchmark::RegisterBenchmark(entry.name, entry.run)->UseRealTime()->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

// The session's typed reads and the format engines over an in-memory instrument, each against
// the bare standard-library loop that does the same work:
//   ListRead   a list of 100 000 readings parsed into a new SAFEARRAY   vs std::from_chars
//   BlockRead  an 8 MB definite block of big-endian doubles -> SAFEARRAY vs memcpy + byte swap
//   ListWrite  the list written with "%,*lf" into the write buffer      vs std::to_chars
// Each read is checked once against the baseline's values before it is timed.
#include "bench/BenchChannel.h"
#include "bench/InstrumentData.h"
#include "bench/MemorySession.h"
#include "io/format/FormattedIo.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kListLength = 100000;
constexpr std::size_t kBlockDoubles = 1000000; // 8 000 000 bytes

struct Data {
    std::vector<double> readings = MakeReadings(kListLength);
    std::string list = MakeReadingList(readings);
    std::vector<double> blockReadings = MakeReadings(kBlockDoubles);
    std::size_t blockOffset = 0;
    std::string block = MakeDoubleBlock(blockReadings, blockOffset);
};

const Data& TheData()
{
    static const Data data;
    return data;
}

HRESULT Scan(IIoBuffer& buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    HRESULT hr = CFormattedIo::Scanf(&buffer, nullptr, format, &args);
    va_end(args);
    return hr;
}

HRESULT Print(IIoBuffer& buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    HRESULT hr = CFormattedIo::Printf(&buffer, nullptr, format, &args);
    va_end(args);
    return hr;
}

std::vector<double> ArrayValues(SAFEARRAY* array)
{
    std::vector<double> values;
    void* data = nullptr;
    if (!array || FAILED(SafeArrayAccessData(array, &data)))
        return values;
    values.assign(static_cast<double*>(data), static_cast<double*>(data) + array->rgsabound[0].cElements);
    SafeArrayUnaccessData(array);
    return values;
}

// ---- ListRead ----

std::vector<double> ParseWithFromChars(const std::string& text)
{
    std::vector<double> values;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        if (*p == '+')
            ++p; // from_chars takes no plus sign
        double value = 0;
        const auto result = std::from_chars(p, end, value);
        if (result.ec != std::errc{})
            break;
        values.push_back(value);
        p = result.ptr;
        if (p == end || *p != ',')
            break;
        ++p;
    }
    return values;
}

std::string HexStatus(HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

void ListReadSession(benchmark::State& state)
{
    const Data& data = TheData();
    CMemorySession session;
    SAFEARRAY* array = nullptr;
    session.Serve(data.list);
    const HRESULT first = session.ReadListNoPoll(&array, VT_R8, ",", -2);
    const bool same = ArrayValues(array) == ParseWithFromChars(data.list);
    SafeArrayDestroy(array);
    if (!session.ok || FAILED(first) || !same) {
        state.SkipWithError(("the session's list read failed or differs: " + HexStatus(first)).c_str());
        return;
    }
    for (auto _ : state) {
        session.Serve(data.list);
        array = nullptr;
        const HRESULT hr = session.ReadListNoPoll(&array, VT_R8, ",", -2);
        benchmark::DoNotOptimize(hr);
        SafeArrayDestroy(array);
    }
}

void ListReadScanfEngine(benchmark::State& state)
{
    const Data& data = TheData();
    CBenchChannel channel;
    SAFEARRAY* array = nullptr;
    channel.Serve(data.list);
    const HRESULT first = Scan(channel.buffer, "%,$Slf", &array);
    const bool same = ArrayValues(array) == ParseWithFromChars(data.list);
    SafeArrayDestroy(array);
    if (!channel.ok || first != S_OK || !same) {
        state.SkipWithError(("the scanf list read failed or differs: " + HexStatus(first)).c_str());
        return;
    }
    for (auto _ : state) {
        channel.Serve(data.list);
        array = nullptr;
        const HRESULT hr = Scan(channel.buffer, "%,$Slf", &array);
        benchmark::DoNotOptimize(hr);
        SafeArrayDestroy(array);
    }
}

void ListReadFromChars(benchmark::State& state)
{
    const Data& data = TheData();
    for (auto _ : state) {
        std::vector<double> values = ParseWithFromChars(data.list);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
}

// ---- BlockRead ----

void BlockReadSession(benchmark::State& state)
{
    const Data& data = TheData();
    CMemorySession session;
    SAFEARRAY* array = nullptr;
    session.Serve(data.block);
    const HRESULT first = session.ReadBinaryBlockNoPoll(&array, VT_R8, false, true, -2);
    const bool same = ArrayValues(array) == data.blockReadings;
    SafeArrayDestroy(array);
    if (!session.ok || FAILED(first) || !same) {
        state.SkipWithError(("the session's block read failed or differs: " + HexStatus(first)).c_str());
        return;
    }
    for (auto _ : state) {
        session.Serve(data.block);
        array = nullptr;
        const HRESULT hr = session.ReadBinaryBlockNoPoll(&array, VT_R8, false, true, -2);
        benchmark::DoNotOptimize(hr);
        SafeArrayDestroy(array);
    }
}

void BlockReadScanfEngine(benchmark::State& state)
{
    const Data& data = TheData();
    CBenchChannel channel;
    SAFEARRAY* array = nullptr;
    channel.Serve(data.block);
    const HRESULT first = Scan(channel.buffer, "%$SZb", &array);
    const bool same = ArrayValues(array) == data.blockReadings;
    SafeArrayDestroy(array);
    if (!channel.ok || FAILED(first) || !same) {
        state.SkipWithError(("the scanf block read failed or differs: " + HexStatus(first)).c_str());
        return;
    }
    for (auto _ : state) {
        channel.Serve(data.block);
        array = nullptr;
        const HRESULT hr = Scan(channel.buffer, "%$SZb", &array);
        benchmark::DoNotOptimize(hr);
        SafeArrayDestroy(array);
    }
}

void BlockReadMemcpySwap(benchmark::State& state)
{
    const Data& data = TheData();
    const std::size_t count = data.blockReadings.size();
    for (auto _ : state) {
        std::unique_ptr<std::uint64_t[]> values(new std::uint64_t[count]);
        std::memcpy(values.get(), data.block.data() + data.blockOffset, count * sizeof(std::uint64_t));
        for (std::size_t i = 0; i < count; ++i)
            values[i] = __builtin_bswap64(values[i]);
        benchmark::DoNotOptimize(values.get());
        benchmark::ClobberMemory();
    }
}

// ---- ListWrite ----

void WriteWithToChars(const std::vector<double>& values, std::string& text)
{
    char field[352];
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text.push_back(',');
        const auto result = std::to_chars(field, field + sizeof field, values[i], std::chars_format::fixed, 6);
        text.append(field, result.ptr);
    }
    text.push_back('\n');
}

void ListWritePrintfEngine(benchmark::State& state)
{
    const Data& data = TheData();
    const int count = static_cast<int>(data.readings.size());
    CBenchChannel channel;
    std::string sent;
    std::string expected;
    channel.io.CaptureWrites(&sent);
    const HRESULT first = Print(channel.buffer, "%,*lf\n", count, data.readings.data());
    channel.io.CaptureWrites(nullptr);
    WriteWithToChars(data.readings, expected);
    if (!channel.ok || FAILED(first) || sent != expected) {
        state.SkipWithError(("the printf list write failed or differs: " + HexStatus(first)).c_str());
        return;
    }
    for (auto _ : state) {
        const HRESULT hr = Print(channel.buffer, "%,*lf\n", count, data.readings.data());
        benchmark::DoNotOptimize(hr);
    }
}

void ListWriteToChars(benchmark::State& state)
{
    const Data& data = TheData();
    std::string text;
    for (auto _ : state) {
        text.clear();
        WriteWithToChars(data.readings, text);
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(ListReadSession)->Name("ListRead/SessionReadList")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ListReadScanfEngine)->Name("ListRead/ScanfEngine")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ListReadFromChars)->Name("ListRead/FromChars")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BlockReadSession)->Name("BlockRead/SessionReadBlock")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BlockReadScanfEngine)->Name("BlockRead/ScanfEngine")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BlockReadMemcpySwap)->Name("BlockRead/MemcpySwap")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ListWritePrintfEngine)->Name("ListWrite/PrintfEngine")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ListWriteToChars)->Name("ListWrite/ToChars")->UseRealTime()->Unit(benchmark::kMillisecond);

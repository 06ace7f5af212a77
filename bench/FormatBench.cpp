// The session's typed reads and the format engines over an in-memory instrument, each against
// the bare standard-library loop that does the same work:
//   ListRead   a list of 100 000 readings parsed into a new SAFEARRAY   vs std::from_chars
//   BlockRead  an 8 MB definite block of big-endian doubles -> SAFEARRAY vs a copy and byte swap in one pass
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
    std::vector<double> listValues = ParseWithFromChars(list);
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

std::string HexStatus(HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

// Times read(&array) on the reply served by source, after checking once that it gives the
// expected values; the new array is destroyed inside the timing, as the baseline's vector is.
template <class Source, class Read>
void TimeArrayRead(benchmark::State& state, Source& source, const std::string& reply,
                   const std::vector<double>& expected, const char* what, Read read)
{
    SAFEARRAY* array = nullptr;
    source.Serve(reply);
    const HRESULT first = read(&array);
    const bool same = ArrayValues(array) == expected;
    SafeArrayDestroy(array);
    if (!source.ok || FAILED(first) || !same) {
        state.SkipWithError((std::string(what) + " failed or gave other values: " + HexStatus(first)).c_str());
        return;
    }
    for (auto _ : state) {
        source.Serve(reply);
        array = nullptr;
        const HRESULT hr = read(&array);
        benchmark::DoNotOptimize(hr);
        SafeArrayDestroy(array);
    }
}

// ---- ListRead ----

void ListReadSession(benchmark::State& state)
{
    CMemorySession session;
    TimeArrayRead(state, session, TheData().list, TheData().listValues, "the session's list read",
                  [&](SAFEARRAY** array) { return session.ReadListNoPoll(array, VT_R8, ",", -2); });
}

void ListReadScanfEngine(benchmark::State& state)
{
    CBenchChannel channel;
    TimeArrayRead(state, channel, TheData().list, TheData().listValues, "the scanf list read",
                  [&](SAFEARRAY** array) { return Scan(channel.buffer, "%,$Slf", array); });
}

void ListReadFromChars(benchmark::State& state)
{
    const Data& data = TheData();
    if (data.listValues.size() != kListLength) {
        state.SkipWithError("the baseline does not read the whole list");
        return;
    }
    for (auto _ : state) {
        std::vector<double> values = ParseWithFromChars(data.list);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
}

// ---- BlockRead ----

void BlockReadSession(benchmark::State& state)
{
    CMemorySession session;
    TimeArrayRead(state, session, TheData().block, TheData().blockReadings, "the session's block read",
                  [&](SAFEARRAY** array) { return session.ReadBinaryBlockNoPoll(array, VT_R8, false, true, -2); });
}

void BlockReadScanfEngine(benchmark::State& state)
{
    CBenchChannel channel;
    TimeArrayRead(state, channel, TheData().block, TheData().blockReadings, "the scanf block read",
                  [&](SAFEARRAY** array) { return Scan(channel.buffer, "%$SZb", array); });
}

void BlockReadCopySwap(benchmark::State& state)
{
    const Data& data = TheData();
    const std::size_t count = data.blockReadings.size();
    for (auto _ : state) {
        // One pass: each element is copied and swapped on its way.
        std::unique_ptr<std::uint64_t[]> values(new std::uint64_t[count]);
        const char* from = data.block.data() + data.blockOffset;
        for (std::size_t i = 0; i < count; ++i) {
            std::uint64_t value;
            std::memcpy(&value, from + i * sizeof value, sizeof value);
            values[i] = __builtin_bswap64(value);
        }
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

// Engine and baseline of each pair; their names are the ones the bars refer to.
struct Registration {
    const char* name;
    void (*run)(benchmark::State&);
};
constexpr Registration kBenchmarks[] = {
    {"ListRead/SessionReadList", ListReadSession},     {"ListRead/ScanfEngine", ListReadScanfEngine},
    {"ListRead/FromChars", ListReadFromChars},         {"BlockRead/SessionReadBlock", BlockReadSession},
    {"BlockRead/ScanfEngine", BlockReadScanfEngine},   {"BlockRead/CopySwap", BlockReadCopySwap},
    {"ListWrite/PrintfEngine", ListWritePrintfEngine}, {"ListWrite/ToChars", ListWriteToChars},
};

const bool kRegistered = [] {
    for (const Registration& entry : kBenchmarks)
        benchmark::RegisterBenchmark(entry.name, entry.run)->UseRealTime()->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

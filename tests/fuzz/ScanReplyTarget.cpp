// Fuzz target: an instrument reply read against each kind of reply format the driver and
// its callers use (numbers, lists, blocks, texts, enumerations), into destinations of the
// exact size, so that a write past one is a sanitizer report.
//
// Input: [format] [buffer mode] [count] [width] [chunking] reply bytes...
#include "FuzzEnumFormatter.h"
#include "FuzzInput.h"
#include "MemoryReply.h"

#include "fakes/lowlevelio/FakeLowLevelIo.h"
#include "fakes/lowlevelio/RecordingErrorReporter.h"
#include "io/format/FormattedIo.h"
#include "io/session/InstrBuffer.h"

#include <comrt/com.h>

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Setting {
    int count;   // element count or capacity behind a '#'
    int width;   // width behind a '#', at least 1
    bool preset; // the destination BSTR or SAFEARRAY already holds a value
};

struct Reply {
    IIoBuffer& buffer;
    IEnumFormatter& formatter;
    const Setting& setting;
};

HRESULT Scan(Reply& r, const char* format, ...)
{
    va_list list;
    va_start(list, format);
    const HRESULT hr = CFormattedIo::Scanf(&r.buffer, &r.formatter, format, &list);
    va_end(list);
    // Every argument is valid, so only the reply can make a conversion fail.
    FUZZ_CHECK(hr == S_OK || hr == IO_S_MORE_DATA || hr == E_UNEXPECTED || hr == E_OUTOFMEMORY ||
               hr == CMemoryReply::kTimeout || hr == FakeLowLevelIo::kTimeout ||
               hr == RecordingErrorReporter::kStatus || hr == CFuzzEnumFormatter::kNoText);
    return hr;
}

template <typename T>
void ScanValue(Reply& r, const char* format)
{
    auto value = std::make_unique<T>();
    Scan(r, format, value.get());
}

// '#' gives the element count; the count read comes back through it.
// A list never reads more elements than the count; a block reports its whole length.
template <typename T>
void ScanIntoArray(Reply& r, const char* format, bool bounded = true)
{
    const int capacity = r.setting.count;
    auto elements = std::make_unique<T[]>(static_cast<std::size_t>(capacity));
    int count = capacity;
    if (SUCCEEDED(Scan(r, format, &count, elements.get())))
        FUZZ_CHECK(count >= 0 && (!bounded || count <= capacity));
}

void CheckNewArray(HRESULT hr, SAFEARRAY* before, SAFEARRAY* after, VARTYPE type)
{
    if (FAILED(hr)) {
        FUZZ_CHECK(after == before); // a failure leaves the caller's pointer alone
    } else if (after && after != before) {
        // before was destroyed by the conversion; the new array is one-dimensional and zero-based.
        FUZZ_CHECK(SafeArrayGetDim(after) == 1);
        LONG lower = -1, upper = -2;
        FUZZ_CHECK(SafeArrayGetLBound(after, 1, &lower) == S_OK && lower == 0);
        FUZZ_CHECK(SafeArrayGetUBound(after, 1, &upper) == S_OK && upper >= -1);
        VARTYPE vt = VT_EMPTY;
        FUZZ_CHECK(SafeArrayGetVartype(after, &vt) == S_OK && vt == type);
    }
    if (after)
        FUZZ_CHECK(SafeArrayDestroy(after) == S_OK);
}

SAFEARRAY* Preset(const Setting& s, VARTYPE type) { return s.preset ? SafeArrayCreateVector(type, 0, 2) : nullptr; }

void ScanNewArray(Reply& r, const char* format, VARTYPE type)
{
    SAFEARRAY* before = Preset(r.setting, type);
    SAFEARRAY* array = before;
    CheckNewArray(Scan(r, format, &array), before, array, type);
}

void ScanNewArrayCounted(Reply& r, const char* format, VARTYPE type)
{
    SAFEARRAY* before = Preset(r.setting, type);
    SAFEARRAY* array = before;
    int count = r.setting.count;
    const HRESULT hr = Scan(r, format, &count, &array);
    if (SUCCEEDED(hr) && array != before && array) {
        LONG upper = -1;
        SafeArrayGetUBound(array, 1, &upper);
        FUZZ_CHECK(count == upper + 1);
    }
    CheckNewArray(hr, before, array, type);
}

// A character buffer of exactly width bytes behind '%#...': at most width - 1 characters and
// the NUL, and the count stored comes back through the '#'.
void ScanText(Reply& r, const char* format)
{
    const int width = r.setting.width;
    auto text = std::make_unique<char[]>(static_cast<std::size_t>(width));
    int stored = width;
    if (SUCCEEDED(Scan(r, format, &stored, text.get()))) {
        FUZZ_CHECK(stored >= 0 && stored < width);
        FUZZ_CHECK(text[static_cast<std::size_t>(stored)] == '\0');
    }
}

void ScanChars(Reply& r)
{
    const int width = r.setting.width;
    auto text = std::make_unique<char[]>(static_cast<std::size_t>(width));
    int read = width;
    if (SUCCEEDED(Scan(r, "%#c", &read, text.get())))
        FUZZ_CHECK(read >= 0 && read <= width);
}

template <std::size_t Size>
void ScanFixedText(Reply& r, const char* format)
{
    auto text = std::make_unique<char[]>(Size);
    if (SUCCEEDED(Scan(r, format, text.get())))
        FUZZ_CHECK(std::memchr(text.get(), '\0', Size) != nullptr);
}

void ScanBstr(Reply& r, const char* format)
{
    BSTR before = r.setting.preset ? SysAllocString(u"old") : nullptr;
    BSTR text = before;
    const HRESULT hr = Scan(r, format, &text);
    if (FAILED(hr))
        FUZZ_CHECK(text == before);
    SysFreeString(text); // on success the conversion freed the old one
}

void ScanCString(Reply& r, const char* format, bool counted)
{
    std::string text = "old";
    int width = r.setting.width;
    const HRESULT hr = counted ? Scan(r, format, &width, &text) : Scan(r, format, &text);
    if (counted && SUCCEEDED(hr)) {
        FUZZ_CHECK(width >= 0 && static_cast<std::size_t>(width) == text.size());
        FUZZ_CHECK(text.size() < static_cast<std::size_t>(r.setting.width));
    }
}

void ScanCharBufferArray(Reply& r, const char* format)
{
    const int count = r.setting.count;
    const int width = r.setting.width;
    std::vector<std::unique_ptr<char[]>> buffers;
    auto pointers = std::make_unique<char*[]>(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        buffers.push_back(std::make_unique<char[]>(static_cast<std::size_t>(width) + 1));
        pointers[static_cast<std::size_t>(i)] = buffers.back().get();
    }
    int w = width, n = count;
    if (SUCCEEDED(Scan(r, format, &w, &n, pointers.get())))
        FUZZ_CHECK(n >= 0 && n <= count);
}

void ScanBstrArray(Reply& r)
{
    const int count = r.setting.count;
    auto texts = std::make_unique<BSTR[]>(static_cast<std::size_t>(count));
    int n = count;
    if (SUCCEEDED(Scan(r, "%(,;)#$Bs", &n, texts.get())))
        FUZZ_CHECK(n >= 0 && n <= count);
    for (int i = 0; i < count; ++i)
        SysFreeString(texts[static_cast<std::size_t>(i)]);
}

void ScanCStringArray(Reply& r)
{
    const int count = r.setting.count;
    auto texts = std::make_unique<std::string[]>(static_cast<std::size_t>(count));
    int n = count;
    if (SUCCEEDED(Scan(r, "%,#$CQs", &n, texts.get())))
        FUZZ_CHECK(n >= 0 && n <= count);
}

void ScanErrorQueueReply(Reply& r)
{
    auto code = std::make_unique<LONG>();
    std::string message;
    Scan(r, "%d,%$Ct", code.get(), &message);
}

void ScanMixed(Reply& r)
{
    auto reading = std::make_unique<double>();
    auto flag = std::make_unique<VARIANT_BOOL>();
    std::string unit;
    Scan(r, "VAL %lf %{VARIANT_BOOL}s%*[ \t]%$Cs %%", reading.get(), flag.get(), &unit);
}

void ScanSuppressedCounted(Reply& r, const char* format)
{
    int count = r.setting.count;
    Scan(r, format, &count);
}

using Case = void (*)(Reply&);

// One entry per format; the first input byte chooses.
constexpr Case kCases[] = {
    // single numbers
    [](Reply& r) { ScanValue<double>(r, "%lf"); },
    [](Reply& r) { ScanValue<double>(r, "%lg"); },
    [](Reply& r) { ScanValue<float>(r, "%f"); },
    [](Reply& r) { ScanValue<int32_t>(r, "%d"); },
    [](Reply& r) { ScanValue<int32_t>(r, "%ld"); },
    [](Reply& r) { ScanValue<int16_t>(r, "%hd"); },
    [](Reply& r) { ScanValue<uint8_t>(r, "%bd"); },
    [](Reply& r) { ScanValue<int64_t>(r, "%Id"); },
    [](Reply& r) { ScanValue<int32_t>(r, "%x"); },
    [](Reply& r) { ScanValue<int32_t>(r, "%o"); },
    [](Reply& r) { ScanValue<int32_t>(r, "%3d"); },
    [](Reply& r) { ScanValue<int32_t>(r, "%@Hd"); },
    [](Reply& r) { ScanValue<int64_t>(r, "%@BId"); },
    [](Reply& r) { ScanValue<uint8_t>(r, "%@Qbd"); },
    [](Reply& r) { ScanValue<double>(r, "%@3lf"); },
    [](Reply& r) { ScanValue<float>(r, "%@Hf"); },
    [](Reply& r) { ScanValue<double>(r, "%5le"); },
    [](Reply& r) { ScanSuppressedCounted(r, "%*#lf"); },
    // lists into the caller's arrays
    [](Reply& r) { ScanIntoArray<double>(r, "%,#lf"); },
    [](Reply& r) { ScanIntoArray<float>(r, "%(;s)#f"); },
    [](Reply& r) { ScanIntoArray<int32_t>(r, "%,#d"); },
    [](Reply& r) { ScanIntoArray<int16_t>(r, "%(strn)#hd"); },
    [](Reply& r) { ScanIntoArray<uint8_t>(r, "%,#bd"); },
    [](Reply& r) { ScanIntoArray<int64_t>(r, "%@H,#Id"); },
    [](Reply& r) { ScanIntoArray<int16_t>(r, "%{VARIANT_BOOL},#s"); },
    [](Reply& r) { ScanIntoArray<int32_t>(r, "%{DorvexRangeEnum}(;)#s"); },
    [](Reply& r) { ScanIntoArray<int32_t>(r, "%{Echo},#Qs"); },
    [](Reply& r) { ScanSuppressedCounted(r, "%*,#lf"); },
    [](Reply& r) { ScanCharBufferArray(r, "%#,#s"); },
    [](Reply& r) { ScanCharBufferArray(r, "%#(s)#qs"); },
    ScanBstrArray,
    ScanCStringArray,
    // lists into new SAFEARRAYs
    [](Reply& r) { ScanNewArray(r, "%,$Slf", VT_R8); },
    [](Reply& r) { ScanNewArray(r, "%(;:)$Sf", VT_R4); },
    [](Reply& r) { ScanNewArray(r, "%,$Sd", VT_I4); },
    [](Reply& r) { ScanNewArray(r, "%,$Shd", VT_I2); },
    [](Reply& r) { ScanNewArray(r, "%,$Sbd", VT_UI1); },
    [](Reply& r) { ScanNewArray(r, "%,$SId", VT_I8); },
    [](Reply& r) { ScanNewArray(r, "%,$S$Bs", VT_BSTR); },
    [](Reply& r) { ScanNewArray(r, "%{VARIANT_BOOL},$Ss", VT_I2); },
    [](Reply& r) { ScanNewArray(r, "%{DorvexIviDmmFunctionEnum}(s)$Ss", VT_I4); },
    [](Reply& r) { ScanNewArrayCounted(r, "%,#$Slf", VT_R8); },
    [](Reply& r) { ScanNewArrayCounted(r, "%{Echo},#$Sqs", VT_I4); },
    // blocks and raw binary data
    [](Reply& r) { ScanIntoArray<char>(r, "%#b", false); },
    [](Reply& r) { ScanIntoArray<int16_t>(r, "%#hb", false); },
    [](Reply& r) { ScanIntoArray<int32_t>(r, "%#lb", false); },
    [](Reply& r) { ScanIntoArray<float>(r, "%#zb", false); },
    [](Reply& r) { ScanIntoArray<double>(r, "%#Zb", false); },
    [](Reply& r) { ScanIntoArray<int64_t>(r, "%#Ib", false); },
    [](Reply& r) { ScanIntoArray<char>(r, "%#y"); },
    [](Reply& r) { ScanIntoArray<int16_t>(r, "%#!olhy"); },
    [](Reply& r) { ScanIntoArray<int32_t>(r, "%#!obly"); },
    [](Reply& r) { ScanNewArray(r, "%$Sb", VT_UI1); },
    [](Reply& r) { ScanNewArray(r, "%$Slb", VT_I4); },
    [](Reply& r) { ScanNewArray(r, "%$SZb", VT_R8); },
    [](Reply& r) { ScanNewArray(r, "%$Sy", VT_UI1); },
    [](Reply& r) { ScanNewArray(r, "%$Shy", VT_I2); },
    [](Reply& r) { ScanNewArrayCounted(r, "%#$Szb", VT_R4); },
    [](Reply& r) { ScanNewArrayCounted(r, "%#$SIy", VT_I8); },
    [](Reply& r) { Scan(r, "%*b"); },
    [](Reply& r) { Scan(r, "%*y"); },
    [](Reply& r) { ScanSuppressedCounted(r, "%*#hb"); },
    [](Reply& r) { ScanSuppressedCounted(r, "%*#ly"); },
    // texts
    [](Reply& r) { ScanText(r, "%#s"); },
    [](Reply& r) { ScanText(r, "%#T"); },
    [](Reply& r) { ScanText(r, "%#t"); },
    [](Reply& r) { ScanText(r, "%#[^,]"); },
    [](Reply& r) { ScanText(r, "%#[0-9.eE+-]"); },
    ScanChars,
    [](Reply& r) { ScanFixedText<10>(r, "%10s"); },
    [](Reply& r) { ScanFixedText<6>(r, "%5[A-Z]"); },
    [](Reply& r) { ScanBstr(r, "%$Bs"); },
    [](Reply& r) { ScanBstr(r, "%$BT"); },
    [](Reply& r) { ScanCString(r, "%#$Cs", true); },
    [](Reply& r) { ScanCString(r, "%#$Ct", true); },
    [](Reply& r) { ScanCString(r, "%$C[^;]", false); },
    [](Reply& r) { Scan(r, "%*s %*T%*t"); },
    // enumerations
    [](Reply& r) { ScanValue<VARIANT_BOOL>(r, "%{VARIANT_BOOL}s"); },
    [](Reply& r) { ScanValue<int32_t>(r, "%{DorvexRangeEnum}s"); },
    [](Reply& r) { ScanValue<int32_t>(r, "%{Echo}qs"); },
    [](Reply& r) { ScanValue<int32_t>(r, "%{Echo}Qs"); },
    [](Reply& r) { ScanValue<int32_t>(r, "%{Empty}s"); },
    [](Reply& r) { ScanValue<int32_t>(r, "%{Unknown}s"); },
    [](Reply& r) { ScanValue<int32_t>(r, "%{DorvexReadingRateEnum}[A-Z]"); },
    [](Reply& r) { ScanValue<VARIANT_BOOL>(r, "%{VARIANT_BOOL}[^,]"); },
    [](Reply& r) {
        auto value = std::make_unique<int32_t>();
        int stored = r.setting.width;
        Scan(r, "%{Echo}#s", &stored, value.get());
    },
    // whole replies as the driver reads them
    ScanErrorQueueReply,
    ScanMixed,
};

constexpr unsigned kCaseCount = sizeof kCases / sizeof kCases[0];

// The reply through the session's own buffer, delivered in chunks of a chosen size, the
// read area small enough to be refilled often.
void RunThroughSessionBuffer(Case run, const Setting& setting, CFuzzInput& input, const std::string& reply)
{
    FakeLowLevelIo io;
    RecordingErrorReporter reporter;
    CInstrBuffer buffer(&io, &reporter, "\n", 1, "\n", 1);
    FUZZ_CHECK(SUCCEEDED(buffer.AllocateAreas()));
    const uint8_t shape = input.Byte();
    FUZZ_CHECK(SUCCEEDED(buffer.SetBufferSize(kIoBufferRead, 1 + (shape >> 3))));
    buffer.SetByteSwap((shape & 4) != 0);
    const std::size_t chunk = 1 + (shape & 3) * 5;
    for (std::size_t at = 0; at < reply.size(); at += chunk) {
        const bool last = at + chunk >= reply.size();
        io.QueueChunk(reply.substr(at, chunk), last ? S_OK : IO_S_MORE_DATA);
    }
    CFuzzEnumFormatter formatter;
    Reply r{buffer, formatter, setting};
    run(r);
    buffer.FlushReadBuffer();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    CFuzzInput input(data, size);
    const Case run = kCases[input.Pick(kCaseCount)];
    const uint8_t mode = input.Byte();
    Setting setting;
    setting.count = static_cast<int>(input.Pick(24));
    setting.width = 1 + static_cast<int>(input.Pick(40));
    setting.preset = (mode & 2) != 0;
    if (mode & 1) {
        const uint8_t shape = input.Byte();
        CFuzzInput shapeInput(&shape, 1);
        RunThroughSessionBuffer(run, setting, shapeInput, input.Rest());
    } else {
        CMemoryReply reply(input.Rest(), (mode & 4) != 0);
        CFuzzEnumFormatter formatter;
        Reply r{reply, formatter, setting};
        run(r);
    }
    return 0;
}

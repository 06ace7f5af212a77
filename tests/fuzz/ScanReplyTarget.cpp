// Fuzz target: an instrument reply read against each kind of reply format the driver and
// its callers use (numbers, lists, blocks, texts, enumerations), into destinations of the
// exact size, so that a write past one is a sanitizer report.
//
// Input: [format] [buffer mode] [count] [width] [chunking] reply bytes...
// Buffer mode: 1 through the session's buffer as well, and compare; 2 preset destinations;
// 4 byte swap; 8 CR LF terminator; 16 device reads as VISA makes them (each fills its count).
#include "FuzzEnumFormatter.h"
#include "FuzzInput.h"

#include "fakes/format/ReplyBuffer.h"
#include "fakes/lowlevelio/FakeLowLevelIo.h"
#include "fakes/lowlevelio/RecordingErrorReporter.h"
#include "io/format/FormattedIo.h"
#include "io/session/InstrBuffer.h"

#include <algorithm>
#include <comrt/com.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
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

// What a run stored, in order: results and destination bytes. The same reply must give the
// same digest whether it comes from memory or in chunks through the session's buffer.
std::string g_digest;

void Digest(const void* data, std::size_t size)
{
    g_digest.append(static_cast<const char*>(data), size);
}
template <typename T>
void Digest(const T& value)
{
    Digest(&value, sizeof value);
}
void DigestText(const std::string& text)
{
    Digest(text.size());
    g_digest += text;
}

std::string Hex(const std::string& bytes)
{
    std::string text;
    char two[4];
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        text += two;
    }
    return text;
}

HRESULT Scan(Reply& r, const char* format, ...)
{
    va_list list;
    va_start(list, format);
    const HRESULT hr = CFormattedIo::Scanf(&r.buffer, &r.formatter, format, &list);
    va_end(list);
    // Every argument is valid, so only the reply can make a conversion fail.
    FUZZ_CHECK(hr == S_OK || hr == IO_S_MORE_DATA || hr == E_UNEXPECTED || hr == E_OUTOFMEMORY ||
               hr == CReplyBuffer::kTimeout || hr == FakeLowLevelIo::kTimeout ||
               hr == RecordingErrorReporter::kStatus || hr == CFuzzEnumFormatter::kNoText);
    // Both ways of running out of input are one outcome, and so are both successes: a buffer may
    // not know yet that the byte it delivers is the last one.
    const bool timedOut = hr == CReplyBuffer::kTimeout || hr == FakeLowLevelIo::kTimeout;
    Digest(timedOut ? CReplyBuffer::kTimeout : SUCCEEDED(hr) ? S_OK : hr);
    return hr;
}

template <typename T>
void ScanValue(Reply& r, const char* format)
{
    auto value = std::make_unique<T>();
    if (SUCCEEDED(Scan(r, format, value.get())))
        Digest(*value);
}

// '#' gives the element count; the count read comes back through it.
// A list never reads more elements than the count; a block reports its whole length.
template <typename T>
void ScanIntoArray(Reply& r, const char* format, bool bounded = true)
{
    const int capacity = r.setting.count;
    auto elements = std::make_unique<T[]>(static_cast<std::size_t>(capacity));
    int count = capacity;
    if (SUCCEEDED(Scan(r, format, &count, elements.get()))) {
        FUZZ_CHECK(count >= 0 && (!bounded || count <= capacity));
        Digest(count);
        Digest(elements.get(), sizeof(T) * static_cast<std::size_t>(std::min(count, capacity)));
    }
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
        Digest(upper);
        if (type != VT_BSTR && upper >= 0) {
            void* data = nullptr;
            FUZZ_CHECK(SafeArrayAccessData(after, &data) == S_OK);
            Digest(data, static_cast<std::size_t>(upper + 1) * SafeArrayGetElemsize(after));
            SafeArrayUnaccessData(after);
        }
    }
    if (after)
        FUZZ_CHECK(SafeArrayDestroy(after) == S_OK);
}

SAFEARRAY* Preset(const Setting& s, VARTYPE type)
{
    return s.preset ? SafeArrayCreateVector(type, 0, 2) : nullptr;
}

void ScanNewArray(Reply& r, const char* format, VARTYPE type)
{
    SAFEARRAY* before = Preset(r.setting, type);
    SAFEARRAY* array = before;
    const HRESULT hr = Scan(r, format, &array);
    CheckNewArray(hr, before, array, type);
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
        Digest(text.get(), static_cast<std::size_t>(stored));
    }
}

void ScanChars(Reply& r)
{
    const int width = r.setting.width;
    auto text = std::make_unique<char[]>(static_cast<std::size_t>(width));
    int read = width;
    if (SUCCEEDED(Scan(r, "%#c", &read, text.get()))) {
        FUZZ_CHECK(read >= 0 && read <= width);
        Digest(text.get(), static_cast<std::size_t>(read));
    }
}

template <std::size_t Size>
void ScanFixedText(Reply& r, const char* format)
{
    auto text = std::make_unique<char[]>(Size);
    if (SUCCEEDED(Scan(r, format, text.get()))) {
        FUZZ_CHECK(std::memchr(text.get(), '\0', Size) != nullptr);
        DigestText(text.get());
    }
}

void ScanBstr(Reply& r, const char* format)
{
    BSTR before = r.setting.preset ? SysAllocString(u"old") : nullptr;
    BSTR text = before;
    const HRESULT hr = Scan(r, format, &text);
    if (FAILED(hr))
        FUZZ_CHECK(text == before);
    else
        DigestText(NarrowFromBstr(text));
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
    if (SUCCEEDED(hr))
        DigestText(text);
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
    if (SUCCEEDED(Scan(r, format, &w, &n, pointers.get()))) {
        FUZZ_CHECK(n >= 0 && n <= count);
        for (int i = 0; i < n; ++i)
            DigestText(pointers[static_cast<std::size_t>(i)]);
    }
}

void ScanBstrArray(Reply& r)
{
    const int count = r.setting.count;
    auto texts = std::make_unique<BSTR[]>(static_cast<std::size_t>(count));
    int n = count;
    if (SUCCEEDED(Scan(r, "%(,;)#$Bs", &n, texts.get()))) {
        FUZZ_CHECK(n >= 0 && n <= count);
        for (int i = 0; i < n; ++i)
            DigestText(NarrowFromBstr(texts[static_cast<std::size_t>(i)]));
    }
    for (int i = 0; i < count; ++i)
        SysFreeString(texts[static_cast<std::size_t>(i)]);
}

void ScanCStringArray(Reply& r)
{
    const int count = r.setting.count;
    auto texts = std::make_unique<std::string[]>(static_cast<std::size_t>(count));
    int n = count;
    if (SUCCEEDED(Scan(r, "%,#$CQs", &n, texts.get()))) {
        FUZZ_CHECK(n >= 0 && n <= count);
        for (int i = 0; i < n; ++i)
            DigestText(texts[static_cast<std::size_t>(i)]);
    }
}

void ScanErrorQueueReply(Reply& r)
{
    auto code = std::make_unique<LONG>();
    std::string message;
    if (SUCCEEDED(Scan(r, "%d,%$Ct", code.get(), &message))) {
        Digest(*code);
        DigestText(message);
    }
}

void ScanMixed(Reply& r)
{
    auto reading = std::make_unique<double>();
    auto flag = std::make_unique<VARIANT_BOOL>();
    std::string unit;
    if (SUCCEEDED(Scan(r, "VAL %lf %{VARIANT_BOOL}s%*[ \t]%$Cs %%", reading.get(), flag.get(), &unit))) {
        Digest(*reading);
        Digest(*flag);
        DigestText(unit);
    }
}

void ScanSuppressedCounted(Reply& r, const char* format)
{
    int count = r.setting.count;
    if (SUCCEEDED(Scan(r, format, &count)))
        Digest(count);
}

using Case = void (*)(Reply&);
struct Entry {
    Case run;
    bool binary; // reads bytes as they are: the session buffer's terminator is part of them
};

// One entry per format; the first input byte chooses.
constexpr Entry kCases[] = {
    // single numbers
    {[](Reply& r) { ScanValue<double>(r, "%lf"); }, false},
    {[](Reply& r) { ScanValue<double>(r, "%lg"); }, false},
    {[](Reply& r) { ScanValue<float>(r, "%f"); }, false},
    {[](Reply& r) { ScanValue<int32_t>(r, "%d"); }, false},
    {[](Reply& r) { ScanValue<int32_t>(r, "%ld"); }, false},
    {[](Reply& r) { ScanValue<int16_t>(r, "%hd"); }, false},
    {[](Reply& r) { ScanValue<uint8_t>(r, "%bd"); }, false},
    {[](Reply& r) { ScanValue<int64_t>(r, "%Id"); }, false},
    {[](Reply& r) { ScanValue<int32_t>(r, "%x"); }, false},
    {[](Reply& r) { ScanValue<int32_t>(r, "%o"); }, false},
    {[](Reply& r) { ScanValue<int32_t>(r, "%3d"); }, false},
    {[](Reply& r) { ScanValue<int32_t>(r, "%@Hd"); }, false},
    {[](Reply& r) { ScanValue<int64_t>(r, "%@BId"); }, false},
    {[](Reply& r) { ScanValue<uint8_t>(r, "%@Qbd"); }, false},
    {[](Reply& r) { ScanValue<double>(r, "%@3lf"); }, false},
    {[](Reply& r) { ScanValue<float>(r, "%@Hf"); }, false},
    {[](Reply& r) { ScanValue<double>(r, "%5le"); }, false},
    {[](Reply& r) { ScanSuppressedCounted(r, "%*#lf"); }, false},
    // lists into the caller's arrays
    {[](Reply& r) { ScanIntoArray<double>(r, "%,#lf"); }, false},
    {[](Reply& r) { ScanIntoArray<float>(r, "%(;s)#f"); }, false},
    {[](Reply& r) { ScanIntoArray<int32_t>(r, "%,#d"); }, false},
    {[](Reply& r) { ScanIntoArray<int16_t>(r, "%(strn)#hd"); }, false},
    {[](Reply& r) { ScanIntoArray<uint8_t>(r, "%,#bd"); }, false},
    {[](Reply& r) { ScanIntoArray<int64_t>(r, "%@H,#Id"); }, false},
    {[](Reply& r) { ScanIntoArray<int16_t>(r, "%{VARIANT_BOOL},#s"); }, false},
    {[](Reply& r) { ScanIntoArray<int32_t>(r, "%{DorvexRangeEnum}(;)#s"); }, false},
    {[](Reply& r) { ScanIntoArray<int32_t>(r, "%{Echo},#Qs"); }, false},
    {[](Reply& r) { ScanSuppressedCounted(r, "%*,#lf"); }, false},
    {[](Reply& r) { ScanCharBufferArray(r, "%#,#s"); }, false},
    {[](Reply& r) { ScanCharBufferArray(r, "%#(s)#qs"); }, false},
    {ScanBstrArray, false},
    {ScanCStringArray, false},
    // lists into new SAFEARRAYs
    {[](Reply& r) { ScanNewArray(r, "%,$Slf", VT_R8); }, false},
    {[](Reply& r) { ScanNewArray(r, "%(;:)$Sf", VT_R4); }, false},
    {[](Reply& r) { ScanNewArray(r, "%,$Sd", VT_I4); }, false},
    {[](Reply& r) { ScanNewArray(r, "%,$Shd", VT_I2); }, false},
    {[](Reply& r) { ScanNewArray(r, "%,$Sbd", VT_UI1); }, false},
    {[](Reply& r) { ScanNewArray(r, "%,$SId", VT_I8); }, false},
    {[](Reply& r) { ScanNewArray(r, "%,$S$Bs", VT_BSTR); }, false},
    {[](Reply& r) { ScanNewArray(r, "%{VARIANT_BOOL},$Ss", VT_I2); }, false},
    {[](Reply& r) { ScanNewArray(r, "%{DorvexIviDmmFunctionEnum}(s)$Ss", VT_I4); }, false},
    {[](Reply& r) { ScanNewArrayCounted(r, "%,#$Slf", VT_R8); }, false},
    {[](Reply& r) { ScanNewArrayCounted(r, "%{Echo},#$Sqs", VT_I4); }, false},
    // blocks and raw binary data
    {[](Reply& r) { ScanIntoArray<char>(r, "%#b", false); }, true},
    {[](Reply& r) { ScanIntoArray<int16_t>(r, "%#hb", false); }, true},
    {[](Reply& r) { ScanIntoArray<int32_t>(r, "%#lb", false); }, true},
    {[](Reply& r) { ScanIntoArray<float>(r, "%#zb", false); }, true},
    {[](Reply& r) { ScanIntoArray<double>(r, "%#Zb", false); }, true},
    {[](Reply& r) { ScanIntoArray<int64_t>(r, "%#Ib", false); }, true},
    {[](Reply& r) { ScanIntoArray<char>(r, "%#y"); }, true},
    {[](Reply& r) { ScanIntoArray<int16_t>(r, "%#!olhy"); }, true},
    {[](Reply& r) { ScanIntoArray<int32_t>(r, "%#!obly"); }, true},
    {[](Reply& r) { ScanNewArray(r, "%$Sb", VT_UI1); }, true},
    {[](Reply& r) { ScanNewArray(r, "%$Slb", VT_I4); }, true},
    {[](Reply& r) { ScanNewArray(r, "%$SZb", VT_R8); }, true},
    {[](Reply& r) { ScanNewArray(r, "%$Sy", VT_UI1); }, true},
    {[](Reply& r) { ScanNewArray(r, "%$Shy", VT_I2); }, true},
    {[](Reply& r) { ScanNewArrayCounted(r, "%#$Szb", VT_R4); }, true},
    {[](Reply& r) { ScanNewArrayCounted(r, "%#$SIy", VT_I8); }, true},
    {[](Reply& r) { Scan(r, "%*b"); }, true},
    {[](Reply& r) { Scan(r, "%*y"); }, true},
    {[](Reply& r) { ScanSuppressedCounted(r, "%*#hb"); }, true},
    {[](Reply& r) { ScanSuppressedCounted(r, "%*#ly"); }, true},
    // texts
    {[](Reply& r) { ScanText(r, "%#s"); }, false},
    {[](Reply& r) { ScanText(r, "%#T"); }, false},
    {[](Reply& r) { ScanText(r, "%#t"); }, false},
    {[](Reply& r) { ScanText(r, "%#[^,]"); }, false},
    {[](Reply& r) { ScanText(r, "%#[0-9.eE+-]"); }, false},
    {ScanChars, false},
    {[](Reply& r) { ScanFixedText<10>(r, "%10s"); }, false},
    {[](Reply& r) { ScanFixedText<6>(r, "%5[A-Z]"); }, false},
    {[](Reply& r) { ScanBstr(r, "%$Bs"); }, false},
    {[](Reply& r) { ScanBstr(r, "%$BT"); }, false},
    {[](Reply& r) { ScanCString(r, "%#$Cs", true); }, false},
    {[](Reply& r) { ScanCString(r, "%#$Ct", true); }, false},
    {[](Reply& r) { ScanCString(r, "%$C[^;]", false); }, false},
    {[](Reply& r) { Scan(r, "%*s %*T%*t"); }, false},
    // enumerations
    {[](Reply& r) { ScanValue<VARIANT_BOOL>(r, "%{VARIANT_BOOL}s"); }, false},
    {[](Reply& r) { ScanValue<int32_t>(r, "%{DorvexRangeEnum}s"); }, false},
    {[](Reply& r) { ScanValue<int32_t>(r, "%{Echo}qs"); }, false},
    {[](Reply& r) { ScanValue<int32_t>(r, "%{Echo}Qs"); }, false},
    {[](Reply& r) { ScanValue<int32_t>(r, "%{Empty}s"); }, false},
    {[](Reply& r) { ScanValue<int32_t>(r, "%{Unknown}s"); }, false},
    {[](Reply& r) { ScanValue<int32_t>(r, "%{DorvexReadingRateEnum}[A-Z]"); }, false},
    {[](Reply& r) { ScanValue<VARIANT_BOOL>(r, "%{VARIANT_BOOL}[^,]"); }, false},
    {[](Reply& r) {
         auto value = std::make_unique<int32_t>();
         int stored = r.setting.width;
         if (SUCCEEDED(Scan(r, "%{Echo}#s", &stored, value.get()))) {
             Digest(stored);
             Digest(*value);
         }
     },
     false},
    // whole replies as the driver reads them
    {ScanErrorQueueReply, false},
    {ScanMixed, false},
};

constexpr unsigned kCaseCount = sizeof kCases / sizeof kCases[0];

// DORVEX_FUZZ_CHUNK_ORACLE=off leaves out the comparison of the two ways of reading (for a
// known difference being fixed, so that it does not hide other findings).
bool CompareChunkedReads()
{
    static const bool on = [] {
        const char* setting = std::getenv("DORVEX_FUZZ_CHUNK_ORACLE");
        return setting == nullptr || std::string(setting) != "off";
    }();
    return on;
}

// The reply through the session's own buffer: one message with its terminator, the read area
// small enough to be refilled often. The device delivers it in short chunks of a chosen size,
// each marked "more data" but the last, or as VISA does: every read fills its count, and says
// "more data" until the read that takes the message's last byte.
void RunThroughSessionBuffer(Case run, const Setting& setting, uint8_t shape, const std::string& reply, bool swap,
                             bool crlf, bool visaReads)
{
    FakeLowLevelIo io;
    RecordingErrorReporter reporter;
    const std::string terminator = crlf ? "\r\n" : "\n";
    const CLineRules rules{.readTerminator = terminator};
    CExchange exchange(&io, &reporter, rules);
    CInstrBuffer buffer(exchange, &io, &reporter);
    FUZZ_CHECK(SUCCEEDED(buffer.AllocateAreas()));
    // The smallest read area holds the terminator and one byte.
    const int readArea = std::max(1 + (shape >> 3), crlf ? 3 : 2);
    FUZZ_CHECK(SUCCEEDED(buffer.SetBufferSize(kIoBufferRead, readArea)));
    buffer.SetByteSwap(swap);
    const std::string message = reply + terminator;
    const std::size_t chunk = visaReads ? message.size() : 1 + (shape & 7) * 3;
    for (std::size_t at = 0; at < message.size(); at += chunk) {
        const bool last = at + chunk >= message.size();
        io.QueueChunk(message.substr(at, chunk), last ? S_OK : IO_S_MORE_DATA);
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
    const Entry& entry = kCases[input.Pick(kCaseCount)];
    const uint8_t mode = input.Byte();
    Setting setting;
    setting.count = static_cast<int>(input.Pick(24));
    setting.width = 1 + static_cast<int>(input.Pick(40));
    setting.preset = (mode & 2) != 0;
    const bool swap = (mode & 4) != 0;
    const uint8_t shape = (mode & 1) ? input.Byte() : 0;
    const std::string reply = input.Rest();

    g_digest.clear();
    {
        CReplyBuffer memory(reply);
        memory.byteSwap = swap;
        CFuzzEnumFormatter formatter;
        Reply r{memory, formatter, setting};
        entry.run(r);
    }
    if (mode & 1) {
        const std::string fromMemory = std::move(g_digest);
        g_digest.clear();
        RunThroughSessionBuffer(entry.run, setting, shape, reply, swap, (mode & 8) != 0, (mode & 16) != 0);
        // However the message is cut into chunks, a text conversion reads the same.
        if (CompareChunkedReads() && !entry.binary && !reply.empty() && g_digest != fromMemory) {
            std::fprintf(stderr, "from memory: %s\nin chunks:   %s\n", Hex(fromMemory).c_str(), Hex(g_digest).c_str());
            FUZZ_CHECK(g_digest == fromMemory);
        }
    }
    return 0;
}

// Fuzz target: caller values (every double bit pattern, extreme integers, widths, precisions,
// counts, texts with quotes and NULs) through the printf engine with the driver's command
// templates and the other conversions. Numbers must read back as the value they came from.
//
// Input: [template] values...
#include "FuzzEnumFormatter.h"
#include "FuzzInput.h"

#include "io/format/FormattedIo.h"

#include <comrt/com.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The first pick from the input chooses one entry of kCases, and that case draws its own values
// from the same CFuzzInput, so what the remaining bytes mean depends on the case. Cases write
// through Format, which shares this formatter, and demand S_OK, or also kNoText where an
// enumeration is named. Where the text can be predicted it is checked too: LastNumber reads the
// number back and CheckClose compares it, while other cases check a prefix, a minimum length or
// the status alone.
CFuzzEnumFormatter g_formatter;

template <typename... A>
HRESULT Format(std::string& out, const char* format, A... args)
{
    return CFormattedIo::FormatToString(out, &g_formatter, format, args...);
}

// The last number of text, read back in the "C" locale (long double: 15 digits of the
// largest double round up past its range).
long double LastNumber(const std::string& text)
{
    // With no blank the whole text is the number; "WATTS 2.5" leaves "2.5".
    const std::size_t blank = text.find_last_of(' ');
    const std::string tail = blank == std::string::npos ? text : text.substr(blank + 1);
    char* end = nullptr;
    const long double value = std::strtold(tail.c_str(), &end);
    // Something must have been read and nothing may follow it, so "2.5x" fails as surely as an
    // empty tail.
    FUZZ_CHECK(end != tail.c_str() && *end == '\0');
    return value;
}

// The bound scales with the value, so zero must read back as exactly zero. NaN and infinities have
// no usable difference and are passed over.
void CheckClose(long double written, double value, double relative)
{
    if (!std::isfinite(value))
        return;
    FUZZ_CHECK(std::fabs(written - value) <= relative * std::fabs(static_cast<long double>(value)));
}

// Exponents are written with three digits at least.
void CheckExponent(const std::string& text)
{
    // The first e or E is taken for the exponent, so a template checked here must have neither
    // letter in its fixed text.
    const std::size_t e = text.find_first_of("eE");
    if (e == std::string::npos)
        return;
    // At least three characters must follow the letter, which also keeps the index e + 1 inside
    // the text.
    FUZZ_CHECK(e + 4 < text.size() + 1 && (text[e + 1] == '+' || text[e + 1] == '-'));
    std::size_t digits = 0;
    for (std::size_t i = e + 2; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        ++digits;
    // "1e+005" counts three digits and passes; "1e+05" counts two and fails.
    FUZZ_CHECK(digits >= 3);
}

void RealTemplate(CFuzzInput& in, const char* format, double relative)
{
    const double value = in.Double();
    std::string out;
    // NaN and infinities must format without error too; only the reading back is limited to finite
    // values.
    FUZZ_CHECK(Format(out, format, value) == S_OK);
    if (std::isfinite(value)) {
        CheckClose(LastNumber(out), value, relative);
        CheckExponent(out);
    }
}

void ConfigureTemplate(CFuzzInput& in)
{
    const LONG function = in.Flag() ? 1 : in.Int32();
    const double value = in.Double();
    std::string out;
    const HRESULT hr = Format(out, "%{DorvexIviDmmFunctionEnum}s %0.15lg", function, value);
    // An arbitrary function value may have no text, so kNoText is accepted, and the number is then
    // not looked at.
    FUZZ_CHECK(hr == S_OK || hr == CFuzzEnumFormatter::kNoText);
    if (hr == S_OK && std::isfinite(value))
        CheckClose(LastNumber(out), value, 1e-14);
}

void TwoRealTemplate(CFuzzInput& in)
{
    const double a = in.Double();
    const double b = in.Double();
    std::string out;
    FUZZ_CHECK(Format(out, "AXB %0.15lg %0.15lg", a, b) == S_OK);
    FUZZ_CHECK(out.compare(0, 4, "AXB ") == 0);
}

// The int must be cut to its low 16 bits and written as signed: 70000 gives "DB 4464" and 40000
// gives "DB -25536".
void ShortTemplate(CFuzzInput& in)
{
    const int value = in.Int32();
    std::string out;
    FUZZ_CHECK(Format(out, "DB %hd", value) == S_OK);
    FUZZ_CHECK(out == "DB " + std::to_string(static_cast<int16_t>(value)));
}

// Each format takes width, precision and value, in that order. The largest doubles have 309 digits
// before the point, so "%*.*lf" with precision 119 writes at least 429 characters whatever the
// width.
void WidthPrecision(CFuzzInput& in)
{
    const int width = static_cast<int>(in.Pick(300));
    const int precision = static_cast<int>(in.Pick(120));
    static const char* const kFormats[] = {"%*.*lf", "%-*.*le", "%+0*.*lG", "% *.*lg", "%*.*E"};
    const char* format = kFormats[in.Pick(5)];
    const double value = in.Double();
    std::string out;
    FUZZ_CHECK(Format(out, format, width, precision, value) == S_OK);
    FUZZ_CHECK(out.size() >= static_cast<std::size_t>(width));
}

void Integers(CFuzzInput& in)
{
    static const char* const kFormats[] = {"%d",   "%-+08d", "% 5i", "%x",  "%o",  "%u",  "%@Hd",
                                           "%@Qd", "%@Bd",   "%@1d", "%bd", "%hx", "%ld", "%.*d"};
    const unsigned which = in.Pick(sizeof kFormats / sizeof kFormats[0]);
    const int value = in.Int32();
    std::string out;
    // Entry 13, "%.*d", takes a precision before the value. The index is fixed here, so a format
    // inserted ahead of it must move this number as well.
    if (which == 13)
        FUZZ_CHECK(Format(out, kFormats[which], static_cast<int>(in.Pick(80)), value) == S_OK);
    else
        FUZZ_CHECK(Format(out, kFormats[which], value) == S_OK);
    if (which == 0)
        FUZZ_CHECK(out == std::to_string(value));
}

void Int64(CFuzzInput& in)
{
    // The unsigned casts stop a negative low half from being sign-extended over the high half, and
    // keep the shift off a negative number.
    const int64_t value = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(in.Int32())) << 32 |
                                               static_cast<uint32_t>(in.Int32()));
    std::string out;
    FUZZ_CHECK(Format(out, in.Flag() ? "%Id" : "%@HId", value) == S_OK);
}

void IeeeReals(CFuzzInput& in)
{
    static const char* const kFormats[] = {"%@1lf", "%@2lf", "%@3lf", "%@2.3lf", "%@3.12le"};
    const double value = in.Double();
    std::string out;
    FUZZ_CHECK(Format(out, kFormats[in.Pick(5)], value) == S_OK);
}

void Arrays(CFuzzInput& in)
{
    // Exactly count elements (new[] of 0 is still a valid pointer), so a read past the end is a report.
    const int count = static_cast<int>(in.Pick(20));
    const auto n = static_cast<std::size_t>(count);
    auto reals = std::make_unique<double[]>(n);
    auto ints = std::make_unique<int[]>(n);
    auto shorts = std::make_unique<int16_t[]>(n);
    for (std::size_t i = 0; i < n; ++i) {
        reals[i] = in.Double();
        ints[i] = in.Int32();
        // The shorts reuse the low 16 bits of the ints, so they take no input of their own.
        shorts[i] = static_cast<int16_t>(ints[i]);
    }
    std::string out;
    // The '*' takes the element count ahead of the pointer; a count of 0 must succeed as well.
    FUZZ_CHECK(Format(out, "%,*lf", count, reals.get()) == S_OK);
    FUZZ_CHECK(Format(out, "%.3(;)*le", count, reals.get()) == S_OK);
    FUZZ_CHECK(Format(out, "%(t)*d", count, ints.get()) == S_OK);
    FUZZ_CHECK(Format(out, "%@H,*hd", count, shorts.get()) == S_OK);
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(count));
    FUZZ_CHECK(array);
    void* place = nullptr;
    FUZZ_CHECK(SafeArrayAccessData(array, &place) == S_OK);
    // An empty array may give a null place, which memcpy must not receive even for zero bytes.
    if (count > 0)
        std::memcpy(place, reals.get(), n * sizeof(double));
    // The access lock has to be released, or SafeArrayDestroy would refuse the array.
    SafeArrayUnaccessData(array);
    FUZZ_CHECK(Format(out, "%,$Slg", array) == S_OK);
    SafeArrayDestroy(array);
}

void Blocks(CFuzzInput& in)
{
    const int count = static_cast<int>(in.Pick(64));
    // Eight bytes per element cover the widest conversion below, "%*Zb", which reads doubles; the
    // narrower ones use only the front of the buffer.
    auto bytes = std::make_unique<char[]>(static_cast<std::size_t>(count) * 8);
    for (int i = 0; i < count * 8; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(in.Byte());
    std::string out;
    FUZZ_CHECK(Format(out, "%*b", count, bytes.get()) == S_OK);
    // Besides the data there must be '#' and at least one more character, so even a count of 0
    // gives two.
    FUZZ_CHECK(out.size() >= static_cast<std::size_t>(count) + 2 && out[0] == '#');
    out.clear();
    FUZZ_CHECK(Format(out, "%*hB", count, bytes.get()) == S_OK);
    FUZZ_CHECK(Format(out, "%*Zb", count, bytes.get()) == S_OK);
    FUZZ_CHECK(Format(out, "%*!obly", count, bytes.get()) == S_OK);
}

void Texts(CFuzzInput& in)
{
    // The precision is drawn first because Rest takes all the bytes that remain.
    const int precision = static_cast<int>(in.Pick(40));
    const std::string text = in.Rest();
    std::string out;
    FUZZ_CHECK(Format(out, "%s|%qs|%Qs|%.*s", text.c_str(), text.c_str(), text.c_str(), precision, text.c_str()) ==
               S_OK);
    // These conversions get the std::string itself, which knows its length, whereas the c_str()
    // arguments end at the first NUL.
    FUZZ_CHECK(Format(out, "%$Cs%$CQs", &text, &text) == S_OK);
    BSTR wide = SysAllocStringFromNarrow(text);
    FUZZ_CHECK(wide);
    FUZZ_CHECK(Format(out, "%$Bs %$Bqs", wide, wide) == S_OK);
    SysFreeString(wide);
    // Three entries, to match the 3 in "%(s)3Qs", with an empty text between two others.
    const char* list[] = {text.c_str(), "", text.c_str()};
    FUZZ_CHECK(Format(out, "%(s)3Qs", list) == S_OK);
}

void Enums(CFuzzInput& in)
{
    LONG values[4];
    // Half of the draws stay between -1 and 48 so that values with a text turn up often; the rest
    // can be any 32-bit number.
    for (LONG& v : values)
        v = in.Flag() ? static_cast<LONG>(in.Pick(50)) - 1 : in.Int32();
    std::string out;
    HRESULT hr = Format(out, "%{VARIANT_BOOL}s %{DorvexRangeEnum}s", static_cast<int>(values[0]), values[1]);
    FUZZ_CHECK(hr == S_OK || hr == CFuzzEnumFormatter::kNoText);
    // The list conversion reads four elements, the exact size of values.
    hr = Format(out, "%{DorvexRangeEnum},4s", values);
    FUZZ_CHECK(hr == S_OK || hr == CFuzzEnumFormatter::kNoText);
}

using Case = void (*)(CFuzzInput&);
// A saved input selects its case by position, so reordering or inserting entries changes what it
// tests. The tolerances follow the digits written: 15 significant digits are off by at most 5e-15
// of the value, within 1e-14, and the seven of "%le" by 5e-7, within 1e-6.
constexpr Case kCases[] = {
    [](CFuzzInput& in) { RealTemplate(in, "WATTS %0.15lg", 1e-14); },
    [](CFuzzInput& in) { RealTemplate(in, "%.15g", 1e-14); },
    [](CFuzzInput& in) { RealTemplate(in, "%le", 1e-6); },
    [](CFuzzInput& in) { RealTemplate(in, "%.17E", 1e-16); },
    ConfigureTemplate,
    TwoRealTemplate,
    ShortTemplate,
    WidthPrecision,
    Integers,
    Int64,
    IeeeReals,
    Arrays,
    Blocks,
    Texts,
    Enums,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    CFuzzInput input(data, size);
    kCases[input.Pick(sizeof kCases / sizeof kCases[0])](input);
    return 0;
}

// The engine as a whole: tokenizing before writing, literal text and the end flag,
// failures part-way, argument-list sharing, and the string writer.
#include "FakeFormatIo.h"

#include "io/format/FormattedIo.h"
#include "io/format/StringWriter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Passes the list by pointer, so the arguments one run consumes stay consumed for the caller's
// next run.
HRESULT VPrint(CMemoryBuffer& buffer, std::string_view format, va_list* list)
{
    return CFormattedIo::Printf(&buffer, nullptr, format, list);
}

// Owns the list for a single run. The arguments must already have the types the format expects
// after promotion, since nothing here converts them.
HRESULT Print(CMemoryBuffer& buffer, const char* format, ...)
{
    va_list list;
    va_start(list, format);
    HRESULT hr = VPrint(buffer, format, &list);
    va_end(list);
    return hr;
}

TEST(PrintfEngine, LiteralTextAndPercent)
{
    // None of these formats takes an argument, so only the literal path runs. "%%" produces one
    // percent sign wherever it stands.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"*IDN?", "*IDN?"}, {"%%", "%"}, {"100%%", "100%"}, {"a%%b%%", "a%b%"},
    };
    for (const auto& [format, expected] : cases) {
        CMemoryBuffer buffer;
        EXPECT_EQ(Print(buffer, format), S_OK);
        EXPECT_EQ(buffer.data, expected);
    }
    CMemoryBuffer buffer;
    ASSERT_EQ(Print(buffer, "*IDN?"), S_OK);
    // Separate writes let the end flag apply to the newline character alone.
    EXPECT_EQ(buffer.writeCalls, 5); // one character at a time
}

TEST(PrintfEngine, NewlineOfLiteralTextEndsTheMessage)
{
    CMemoryBuffer buffer;
    ASSERT_EQ(Print(buffer, "*RST\n*CLS\r"), S_OK);
    EXPECT_EQ(buffer.data, "*RST\n*CLS\r");
    // "*RST\n" is five bytes long. The final carriage return is ordinary text and does not set the
    // flag.
    EXPECT_EQ(buffer.endsAt, std::vector<std::size_t>{5}); // after the newline only
}

TEST(PrintfEngine, FormatThatDoesNotCutWritesNothing)
{
    // Several of these start with valid tokens, such as "*RST;%d;%q". They show that the whole
    // format is cut before the first byte goes out.
    const char* formats[] = {"50%", "%q", "%5", "%", "%X", "%lld", "%p", "*RST;%d;%q", "%s %{}s", "%(x),d"};
    for (const char* format : formats) {
        CMemoryBuffer buffer;
        // The arguments must not be fetched either: for "%s %{}s" the first one is the integer 1,
        // which would be read as a string pointer if conversion began early.
        EXPECT_EQ(Print(buffer, format, 1, "x"), E_UNEXPECTED) << format;
        EXPECT_EQ(buffer.writeCalls, 0) << format;
    }
}

TEST(PrintfEngine, FailurePartWayKeepsEarlierOutput)
{
    CMemoryBuffer buffer;
    // The null string is found at the second conversion. The number and comma before it stay in
    // the buffer, and ";2" never follows.
    EXPECT_EQ(Print(buffer, "%d,%s;%d", 1, static_cast<const char*>(nullptr), 2), E_INVALIDARG);
    EXPECT_EQ(buffer.data, "1,");

    CMemoryBuffer nullBstr;
    // A single null BSTR is refused, although a null element inside a BSTR array counts as empty
    // text.
    EXPECT_EQ(Print(nullBstr, "%$Bs", static_cast<BSTR>(nullptr)), E_INVALIDARG);
    EXPECT_EQ(nullBstr.data, "");

    CMemoryBuffer failing;
    // Call 0 writes "A" and call 1 the number. The "B" after it is not attempted.
    failing.failAtCall = 1;
    failing.failure = static_cast<HRESULT>(0x80047077);
    EXPECT_EQ(Print(failing, "A%dB", 5), failing.failure);
    EXPECT_EQ(failing.data, "A");

    CMemoryBuffer shortWrite;
    shortWrite.shortAtCall = 0;
    EXPECT_EQ(Print(shortWrite, "%d", 12345), E_UNEXPECTED);
    // The five digits go out in one write, of which the fake keeps all but the last character. The
    // engine does not retry the rest.
    EXPECT_EQ(shortWrite.data, "1234");
}

TEST(PrintfEngine, RefusesMissingBufferAndArguments)
{
    EXPECT_EQ(CFormattedIo::Printf(nullptr, nullptr, "x", nullptr), E_INVALIDARG);
    CMemoryBuffer buffer;
    // A missing list is an error only when a conversion needs an argument. The purely literal
    // format below succeeds without one.
    EXPECT_EQ(CFormattedIo::Printf(&buffer, nullptr, "%d", nullptr), E_INVALIDARG);
    EXPECT_EQ(CFormattedIo::Printf(&buffer, nullptr, "plain", nullptr), S_OK);
    EXPECT_EQ(buffer.data, "plain");
}

TEST(PrintfEngine, FormatEndsAtItsFirstNul)
{
    CMemoryBuffer buffer;
    // The length of 5 includes the NUL and the "%q" behind it. If the engine went by the view's
    // length, the bad conversion would make the call fail.
    EXPECT_EQ(CFormattedIo::Printf(&buffer, nullptr, std::string_view("ab\0%q", 5), nullptr), S_OK);
    EXPECT_EQ(buffer.data, "ab");
}

// Two engine runs over one list consume consecutive arguments (a query's printf and
// scanf share the caller's list).
HRESULT TwoRuns(CMemoryBuffer& buffer, ...)
{
    va_list list;
    va_start(list, buffer);
    // This run takes one int. The next takes three arguments, width, precision and value, starting
    // where this one stopped.
    HRESULT hr = VPrint(buffer, "%d;", &list);
    if (SUCCEEDED(hr))
        hr = VPrint(buffer, "%*.*f", &list);
    va_end(list);
    return hr;
}

TEST(PrintfEngine, ArgumentListIsSharedAcrossRuns)
{
    CMemoryBuffer buffer;
    ASSERT_EQ(TwoRuns(buffer, 7, 6, 2, 1.5), S_OK);
    // 7 goes to the first run, then 6, 2 and 1.5 give "1.50" padded to six characters. Restarting
    // the list would have used 7 as the width.
    EXPECT_EQ(buffer.data, "7;  1.50");
}

TEST(PrintfEngine, CharacterZeroIsOneByte)
{
    CMemoryBuffer buffer;
    ASSERT_EQ(Print(buffer, "<%c>", 0), S_OK);
    // The explicit length is needed because a plain literal would end at the NUL and lose the '>'.
    EXPECT_EQ(buffer.data, std::string("<\0>", 3));
}

TEST(FormatToString, AppendsToTheTarget)
{
    std::string target = "A";
    ASSERT_EQ(CFormattedIo::FormatToString(target, nullptr, "B"), S_OK);
    EXPECT_EQ(target, "AB");
    // 'g' drops trailing zeros, so 2.0 becomes "2", and the exponent is written with three digits
    // on every platform.
    ASSERT_EQ(CFormattedIo::FormatToString(target, nullptr, "AXB %0.15lg %0.15lg", 2.0, 1e-20), S_OK);
    EXPECT_EQ(target, "ABAXB 2 1e-020");
    EXPECT_EQ(CFormattedIo::FormatToString(target, nullptr, nullptr), E_INVALIDARG);
}

// A format cut into tokens once formats as the format itself does, its failures included.
TEST(FormatToString, APreparedFormatFormatsAsItsText)
{
    // The conversions here take at most a double and then an int, which is what the fixed
    // arguments 2.5 and 7 supply. The entry with an embedded NUL ends there, and "%q" does not cut
    // at all.
    static constexpr const char* kFormats[] = {"READ?", "AXB %0.15lg %d", "A%%B %0.15lg", "%0.15lg\0 %d", "", "%q"};
    for (const char* format : kFormats) {
        SCOPED_TRACE(format);
        // A format that does not cut can still be prepared. The error appears only when it is used
        // for formatting.
        const CPreparedFormat prepared(format);
        // Starting from "<" shows that both calls append, and that they leave the same text behind
        // when they fail.
        std::string fromText = "<";
        std::string fromTokens = "<";
        const HRESULT textResult = CFormattedIo::FormatToString(fromText, nullptr, format, 2.5, 7);
        EXPECT_EQ(CFormattedIo::FormatPreparedToString(fromTokens, nullptr, &prepared, 2.5, 7), textResult);
        EXPECT_EQ(fromTokens, fromText);
    }
    std::string target;
    EXPECT_EQ(CFormattedIo::FormatPreparedToString(target, nullptr, nullptr), E_INVALIDARG);
}

TEST(StringWriter, AppendsWritesAndRefusesReads)
{
    std::string target = "x";
    // The writer refers to the target rather than keeping its own text, so target must outlive it
    // and shows its writes at once.
    CFormattedIo::CCStringWriter writer(target);
    // Starts at a value no write can report, so a count left unset would be noticed.
    int written = -1;
    EXPECT_EQ(writer.WriteBytes("a\0b", 3, &written, true), S_OK);
    EXPECT_EQ(written, 3);
    EXPECT_EQ(writer.WriteChar('c', false), S_OK);
    // WriteString finds the length itself by the terminator, while WriteBytes is told it and so
    // can carry the NUL above.
    EXPECT_EQ(writer.WriteString("de", &written, false), S_OK);
    EXPECT_EQ(written, 2);
    // A BSTR stores its own length, so the NUL in the middle survives and three characters are
    // counted.
    BSTR wide = SysAllocStringFromNarrow(std::string("f\0g", 3));
    EXPECT_EQ(writer.WriteBstr(wide, &written, false), S_OK);
    EXPECT_EQ(written, 3);
    SysFreeString(wide);
    EXPECT_EQ(target, std::string("xa\0bcdef\0g", 10));

    // These stay uninitialized, which is fine only because the refused calls are never expected to
    // fill them.
    char c;
    int size;
    BSTR bstr;
    SAFEARRAY* array;
    EXPECT_EQ(writer.ReadChar(&c), E_NOTIMPL);
    EXPECT_EQ(writer.ReadBstr(&bstr, 1, false), E_NOTIMPL);
    EXPECT_EQ(writer.ReadSafeArray(&array, 1, false), E_NOTIMPL);
    EXPECT_EQ(writer.Read(&c, 1, nullptr, false), E_NOTIMPL);
    EXPECT_EQ(writer.ReadChars(&c, 1, nullptr, false), E_NOTIMPL);
    EXPECT_EQ(writer.ReadBinary(&c, 1, nullptr, false), E_NOTIMPL);
    EXPECT_EQ(writer.UnreadChar(), E_NOTIMPL);
    EXPECT_EQ(writer.FlushReadBuffer(), E_NOTIMPL);
    EXPECT_EQ(writer.SetBufferSize(2, 10), E_NOTIMPL);
    EXPECT_EQ(writer.GetReadBufferSize(&size), E_NOTIMPL);
    EXPECT_EQ(writer.GetWriteBufferSize(&size), E_NOTIMPL);
    // Flushing succeeds where the other buffer calls are refused, since nothing is pending: the
    // text was already complete in target above.
    EXPECT_EQ(writer.FlushWriteBuffer(true), S_OK);
    // The request is ignored and swapping stays off. This is why blocks formatted into a string
    // keep the machine's byte order.
    writer.SetByteSwap(true);
    EXPECT_FALSE(writer.GetByteSwap());
}

TEST(StringWriter, WritesTheFirstBytesOfASafeArray)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 4);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
    std::memcpy(data, "wxyz", 4);
    SafeArrayUnaccessData(array);

    std::string target;
    CFormattedIo::CCStringWriter writer(target);
    int written = 0;
    EXPECT_EQ(writer.WriteSafeArray(array, 3, &written, true), S_OK);
    EXPECT_EQ(target, "wxy");
    EXPECT_EQ(written, 3);
    // A size beyond the four bytes present is refused outright, not reduced to fit, and target
    // stays as it was.
    EXPECT_EQ(writer.WriteSafeArray(array, 5, &written, false), E_INVALIDARG); // never past the data
    EXPECT_EQ(writer.WriteSafeArray(nullptr, 1, &written, false), E_INVALIDARG);
    EXPECT_EQ(target, "wxy");
    // This raw pointer has no deleter, so the test frees it. Success also shows that neither the
    // completed write nor the refused one left the data locked.
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

} // namespace

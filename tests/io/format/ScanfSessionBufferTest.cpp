// The scanf engine over the session's own read buffer, where long replies arrive in
// several chunks and number lists take the buffer's direct (non-virtual) path.
#include "ScanHelpers.h"

#include "FakeLowLevelIo.h"
#include "RecordingErrorReporter.h"
#include "io/session/InstrBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

class SessionBufferScan : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(buffer.AllocateAreas(), S_OK); }

    FakeLowLevelIo io;
    RecordingErrorReporter reporter;
    CLineRules rules;
    CExchange exchange{&io, &reporter, rules};
    CInstrBuffer buffer{exchange, &io, &reporter};
};

TEST_F(SessionBufferScan, LongNumberListAcrossChunks)
{
    std::string reply;
    for (int i = 0; i < 2000; ++i)
        reply += std::to_string(i) + ".25" + (i + 1 < 2000 ? "," : "\n");
    ASSERT_GT(reply.size(), 3u * 4096u);
    // The device hands the message over in segments that cut through numbers.
    for (std::size_t at = 0; at < reply.size(); at += 3000)
        io.QueueChunk(reply.substr(at, 3000), at + 3000 < reply.size() ? IO_S_MORE_DATA : S_OK);

    SAFEARRAY* values = nullptr;
    int count = 5000;
    EXPECT_EQ(ScanWithList(&buffer, nullptr, "%,#$Slf", &count, &values), S_OK);
    EXPECT_EQ(count, 2000);
    double* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(values, reinterpret_cast<void**>(&data)), S_OK);
    EXPECT_EQ(data[0], 0.25);
    EXPECT_EQ(data[1999], 1999.25);
    SafeArrayUnaccessData(values);
    SafeArrayDestroy(values);
}

TEST_F(SessionBufferScan, NumbersThenABlockThenText)
{
    io.QueueMessage(std::string("+1.5E+00;#14") + std::string("\x01\x02\x03\x04", 4) + ";done\n");
    double number = 0;
    short shorts[2] = {};
    char text[8] = {};
    EXPECT_EQ(ScanWithList(&buffer, nullptr, "%lf;%2hb;%7s", &number, shorts, text), S_OK);
    EXPECT_EQ(number, 1.5);
    EXPECT_EQ(shorts[1], 0x0304);
    EXPECT_STREQ(text, "done");
}

// The same buffer behind an interface that is no CInstrBuffer: the engine then reads it
// character by character, the reference for its in-place path.
class CForwardingBuffer final : public IIoBuffer {
public:
    explicit CForwardingBuffer(IIoBuffer& inner) : m(inner) {}
    HRESULT ReadChar(char* c) override { return m.ReadChar(c); }
    HRESULT ReadBstr(BSTR* t, int n, bool f) override { return m.ReadBstr(t, n, f); }
    HRESULT ReadSafeArray(SAFEARRAY** d, int n, bool f) override { return m.ReadSafeArray(d, n, f); }
    HRESULT ReadChars(char* d, int n, int* a, bool f) override { return m.ReadChars(d, n, a, f); }
    HRESULT Read(char* d, int n, int* a, bool f) override { return m.Read(d, n, a, f); }
    HRESULT UnreadChar() override { return m.UnreadChar(); }
    HRESULT ReadBinary(char* d, int n, int* a, bool f) override { return m.ReadBinary(d, n, a, f); }
    HRESULT WriteChar(char c, bool e) override { return m.WriteChar(c, e); }
    HRESULT WriteBstr(BSTR t, int* w, bool e) override { return m.WriteBstr(t, w, e); }
    HRESULT WriteSafeArray(SAFEARRAY* d, int n, int* w, bool e) override { return m.WriteSafeArray(d, n, w, e); }
    HRESULT WriteString(const char* t, int* w, bool e) override { return m.WriteString(t, w, e); }
    HRESULT WriteBytes(const char* d, int n, int* w, bool e) override { return m.WriteBytes(d, n, w, e); }
    HRESULT FlushReadBuffer() override { return m.FlushReadBuffer(); }
    HRESULT FlushWriteBuffer(bool e) override { return m.FlushWriteBuffer(e); }
    HRESULT SetBufferSize(int w, int n) override { return m.SetBufferSize(w, n); }
    HRESULT GetReadBufferSize(int* n) override { return m.GetReadBufferSize(n); }
    HRESULT GetWriteBufferSize(int* n) override { return m.GetWriteBufferSize(n); }
    bool GetByteSwap() override { return m.GetByteSwap(); }
    void SetByteSwap(bool s) override { m.SetByteSwap(s); }

private:
    IIoBuffer& m;
};

// What a list read gives: status, count, values and the input it leaves.
struct ListOutcome {
    HRESULT hr = S_OK;
    int count = 0;
    std::vector<double> values;
    std::string rest;
    bool operator==(const ListOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ListOutcome& o)
{
    out << "hr 0x" << std::hex << static_cast<uint32_t>(o.hr) << std::dec << ", count " << o.count << ", values";
    for (double v : o.values)
        out << ' ' << v;
    return out << ", rest \"" << o.rest << '"';
}

ListOutcome ReadList(const std::string& reply, std::size_t chunk, bool direct, const char* format, int limit)
{
    FakeLowLevelIo io;
    RecordingErrorReporter reporter;
    CLineRules rules;
    CExchange exchange{&io, &reporter, rules};
    CInstrBuffer buffer{exchange, &io, &reporter};
    CForwardingBuffer generic(buffer);
    ListOutcome outcome;
    if (buffer.AllocateAreas() != S_OK) {
        outcome.hr = E_OUTOFMEMORY;
        return outcome;
    }
    for (std::size_t at = 0; at < reply.size(); at += chunk)
        io.QueueChunk(reply.substr(at, chunk), at + chunk < reply.size() ? IO_S_MORE_DATA : S_OK);
    SAFEARRAY* array = nullptr;
    outcome.count = limit;
    outcome.hr =
        ScanWithList(direct ? static_cast<IIoBuffer*>(&buffer) : &generic, nullptr, format, &outcome.count, &array);
    if (array) {
        void* data = nullptr;
        SafeArrayAccessData(array, &data);
        for (ULONG i = 0; i < array->rgsabound[0].cElements; ++i)
            outcome.values.push_back(array->cbElements == 4 ? static_cast<float*>(data)[i]
                                                            : static_cast<double*>(data)[i]);
        SafeArrayUnaccessData(array);
        SafeArrayDestroy(array);
    }
    char rest[64];
    int got = 0;
    if (buffer.Read(rest, sizeof rest, &got, false) >= 0)
        outcome.rest.assign(rest, static_cast<std::size_t>(got));
    return outcome;
}

// Real-number lists parsed in place from the buffer's chunk must give exactly what the
// character-by-character reader gives, wherever the device cuts the reply.
TEST(SessionBufferInPlace, RealListsMatchTheCharacterReader)
{
    struct Case {
        const char* reply;
        int limit;
    };
    const Case cases[] = {
        {"+1.234567890123E-03,-2.5e+2,3,.5,-.5,5.,0\n", 100},
        {" 1 ,\t2 , 3 \n", 100},
        {"1e,2,1e+,3,1E-,4\n", 100}, // a bare exponent mark is part of the number's text
        {"1.5.3,2\n", 100},
        {"1,,2\n", 100},
        {"1,abc\n", 100},
        {"1;2\n", 100}, // no separator: the list ends, the ';' consumed
        {"inf,1\n", 100},
        {"1,nan\n", 100},
        {"+-1,2\n", 100},
        {"1,+-2\n", 100},
        {"1e400,2\n", 100},         // too large for a double
        {"2,1e-400,1e39,3\n", 100}, // too small for both, too large for a float
        {"0x1A,2\n", 100},
        {"1,2,\n", 100},
        {"1,2, \n", 100},
        {"-,1\n", 100},
        {"12345678901234567890123456789012345678901234567890.5e-30,1\n", 100},
        {"1,2,3,4\n", 2}, // the count stops it: ",3,4" stays
    };
    for (const char* format : {"%,#$Slf", "%,#$Sf"}) {
        for (const Case& c : cases) {
            for (std::size_t chunk : {1u, 2u, 3u, 7u, 4096u}) {
                const ListOutcome expected = ReadList(c.reply, chunk, false, format, c.limit);
                EXPECT_EQ(ReadList(c.reply, chunk, true, format, c.limit), expected)
                    << format << " on \"" << c.reply << "\" in chunks of " << chunk;
            }
        }
    }
    // Replies made of the characters that matter to a number's text, cut anywhere.
    std::mt19937 random(7452);
    const std::string alphabet = "0123456789+-.eE, \tx;";
    for (int round = 0; round < 300; ++round) {
        std::string reply(1 + random() % 30, ' ');
        for (char& c : reply)
            c = alphabet[random() % alphabet.size()];
        reply += '\n';
        const std::size_t chunk = 1 + random() % 8;
        for (const char* format : {"%,#$Slf", "%,#$Sf"}) {
            EXPECT_EQ(ReadList(reply, chunk, true, format, 100), ReadList(reply, chunk, false, format, 100))
                << format << " on \"" << reply << "\" in chunks of " << chunk;
            EXPECT_EQ(ReadList(reply, 4096, true, format, 100), ReadList(reply, 4096, false, format, 100))
                << format << " on \"" << reply << '"';
        }
    }
    // The reference itself reads the common case as expected.
    const ListOutcome usual = ReadList("+1.5E+00,-2.25e-3,7\n", 4096, true, "%,#$Slf", 100);
    EXPECT_EQ(usual.hr, S_OK);
    EXPECT_EQ(usual.values, (std::vector<double>{1.5, -2.25e-3, 7}));
}

// A large definite block into a new array: it grows through several steps, part of it comes
// from the read area and the rest straight from the device; every element is swapped, a
// trailing odd byte is dropped, and the text after the block stays for the next conversion.
TEST_F(SessionBufferScan, LargeBlockIntoANewArray)
{
    constexpr int kCount = 1500000; // 3 MB of shorts: past the first step of the array
    std::string data;
    data.reserve(2 * kCount + 1);
    for (int i = 0; i < kCount; ++i) {
        const auto value = static_cast<uint16_t>(i * 7);
        data.push_back(static_cast<char>(value >> 8));
        data.push_back(static_cast<char>(value & 0xFF));
    }
    data.push_back('\x55');
    const std::string reply = "#7" + std::to_string(data.size()) + data + ";ok\n";
    io.QueueMessage(reply);

    SAFEARRAY* array = nullptr;
    char rest[8] = {};
    EXPECT_EQ(ScanWithList(&buffer, nullptr, "%$Shb;%7s", &array, rest), S_OK);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->rgsabound[0].cElements, static_cast<ULONG>(kCount));
    void* values = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array, &values), S_OK);
    int wrong = 0;
    for (int i = 0; i < kCount; ++i)
        wrong += static_cast<uint16_t>(static_cast<short*>(values)[i]) != static_cast<uint16_t>(i * 7);
    EXPECT_EQ(wrong, 0);
    SafeArrayUnaccessData(array);
    SafeArrayDestroy(array);
    EXPECT_STREQ(rest, "ok");
}

} // namespace

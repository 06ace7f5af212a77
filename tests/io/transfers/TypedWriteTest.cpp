// Typed writes of numbers, lists and definite-length binary blocks, checked byte for byte.
#include <cstring>

#include "TransferFixture.h"

namespace {

// Every write that went out, as (bytes, END).
std::vector<std::pair<std::string, bool>> Messages(const FakeLowLevelIo& io)
{
    // One pair is kept for each low-level write, in order, so a test can check where messages
    // split and which write carried END. The joined text from Sent() cannot show either.
    std::vector<std::pair<std::string, bool>> out;
    for (const auto& w : io.writes) {
        out.emplace_back(w.data, w.end);
    }
    return out;
}

SAFEARRAY* Vector(VARTYPE type, ULONG count, const void* data, std::size_t elementSize)
{
    // The caller owns the returned array and must call SafeArrayDestroy on it. The elementSize
    // argument has to match type, because count * elementSize bytes are copied blindly: three
    // LONGs copy 12 bytes.
    SAFEARRAY* array = SafeArrayCreateVector(type, 0, count);
    void* p = nullptr;
    SafeArrayAccessData(array, &p);
    std::memcpy(p, data, count * elementSize);
    SafeArrayUnaccessData(array);
    return array;
}

} // namespace

TEST_F(Transfers, NumbersAreWrittenAsDecimalText)
{
    // With END false each piece only joins the write buffer, so the text builds up until the last
    // number sends it. The BYTE comes out as the digits 200, not as a character with that code.
    session.WriteNumberNoPoll(static_cast<BYTE>(200), false, -2);
    session.WriteStringNoPoll(" ", false, -2);
    session.WriteNumberNoPoll(static_cast<short>(-5), false, -2);
    session.WriteStringNoPoll(" ", false, -2);
    // The lowest LONG is written as a subtraction because 2147483648 does not fit in a LONG, so
    // negating that literal would start from another type.
    session.WriteNumberNoPoll(static_cast<LONG>(-2147483647 - 1), false, -2);
    session.WriteStringNoPoll(" ", false, -2);
    session.WriteNumberNoPoll(1.5f, false, -2);
    session.WriteStringNoPoll(" ", false, -2);
    session.WriteNumberNoPoll(0.1, false, -2);
    session.WriteStringNoPoll(" ", false, -2);
    // Reals get six decimals, so 1e-7 is sent as 0.000000. END also adds the newline that closes
    // the expected line.
    EXPECT_EQ(S_OK, session.WriteNumberNoPoll(1e-7, true, -2));
    EXPECT_EQ("200 -5 -2147483648 1.500000 0.100000 0.000000\n", session.io.Sent());
    EXPECT_EQ(0, poller.polls);

    // The polling form hands back the poll's result when it ends a message. Without END it returns
    // S_OK and leaves the poller alone, hence one poll for two calls.
    EXPECT_EQ(kPollResult, session.WriteNumber("VOLT ", 2.5, true, -2));
    EXPECT_EQ(S_OK, session.WriteNumber("VOLT ", 2.5, false, -2));
    EXPECT_EQ(1, poller.polls);
}

TEST_F(Transfers, ListsAreWrittenWithTheirSeparators)
{
    const LONG values[] = {1, 2, 3};
    // Separators stand only between elements, never after the last, and an empty one runs the
    // digits together as "123".
    EXPECT_EQ(S_OK, session.WriteListNoPoll(values, 3, ", ", true, -2));
    EXPECT_EQ(S_OK, session.WriteListNoPoll(values, 3, "", true, -2));
    // The count decides how many elements go out, not the size of the array: 2 of the 3 values
    // give "DATA 1,2".
    EXPECT_EQ(S_OK, session.WriteListNoPoll("DATA ", values, 2, ",", true, -2));
    const double reals[] = {2.5};
    EXPECT_EQ(kPollResult, session.WriteList(reals, 1, ",", true, -2));
    EXPECT_EQ((std::vector<std::pair<std::string, bool>>{
                  {"1, 2, 3\n", true}, {"123\n", true}, {"DATA 1,2\n", true}, {"2.500000\n", true}}),
              Messages(session.io));
    EXPECT_EQ(1, poller.polls);

    // No elements: only the END flush, which sends what the buffer holds.
    session.WriteStringNoPoll("CMD", false, -2);
    // A null pointer is accepted here because a count of 0 means no element is read. The cast is
    // needed to choose the overload.
    EXPECT_EQ(S_OK, session.WriteListNoPoll(static_cast<const short*>(nullptr), 0, ",", true, -2));
    EXPECT_EQ("CMD\n", session.io.writes.back().data);
    EXPECT_EQ(S_OK, session.WriteList(values, 3, ",", false, -2));
    EXPECT_EQ(1, poller.polls) << "no poll without END";
}

TEST_F(Transfers, BlocksCarryTheirHeaderAndBigEndianElements)
{
    // The header is '#', the number of length digits, then the length in bytes. Five bytes need
    // one digit, giving "#15".
    EXPECT_EQ(S_OK, session.WriteBinaryBlockNoPoll(reinterpret_cast<const BYTE*>("HELLO"), 5, true, -2));
    const short shorts[] = {0x0102, 0x0304};
    // The length counts bytes, not elements: two shorts give "#14". The first short, 0x0102, goes
    // out as 01 02 here and as 02 01 once big-endian is switched off.
    EXPECT_EQ(S_OK, session.WriteBinaryBlockNoPoll(shorts, 2, true, -2));
    session.SetInstrumentBigEndian(false);
    EXPECT_EQ(S_OK, session.WriteBinaryBlockNoPoll(shorts, 2, true, -2));
    // Big-endian order is restored because the check of the doubles further down expects the high
    // byte first.
    session.SetInstrumentBigEndian(true);
    EXPECT_EQ(S_OK, session.WriteBinaryBlockNoPoll(static_cast<const double*>(nullptr), 0, true, -2));
    EXPECT_EQ(S_OK, session.WriteBinaryBlockNoPoll("DATA ", reinterpret_cast<const BYTE*>("ab\n"), 3, true, -2));
    EXPECT_EQ((std::vector<std::pair<std::string, bool>>{
                  {"#15HELLO\n", true},
                  {std::string("#14\x01\x02\x03\x04\n", 8), true},
                  {std::string("#14\x02\x01\x04\x03\n", 8), true},
                  {"#10\n", true},
                  {"DATA #13ab\n", true}, // the data's own last byte is the terminator
              }),
              Messages(session.io));

    std::vector<double> hundred(100, 1.0);
    // 100 doubles make 800 bytes, so the header is "#3800", five characters. The later flush adds
    // the newline, for 806 bytes in all.
    EXPECT_EQ(S_OK, session.WriteBinaryBlockNoPoll(hundred.data(), 100, false, -2));
    EXPECT_EQ(5u, session.io.writes.size()) << "without END the block stays buffered";
    EXPECT_EQ(S_OK, session.FlushWriteBuffer(true, -2));
    const std::string& sent = session.io.writes.back().data;
    ASSERT_EQ(5u + 800u + 1u, sent.size());
    EXPECT_EQ("#3800", sent.substr(0, 5));
    // The explicit length 8 is needed because the bytes of 1.0 contain zeros, at which a plain
    // string literal would be cut off.
    EXPECT_EQ(std::string("\x3F\xF0\0\0\0\0\0\0", 8), sent.substr(5, 8));
}

TEST_F(Transfers, LargeSwappedBlockGoesOutWholeAndInOrder)
{
    std::vector<LONG> values(5000);
    for (LONG i = 0; i < 5000; ++i) {
        // Multiplying by 65537 puts i in both halves of the value (1 becomes 0x00010001), so every
        // element differs and a lost or misplaced piece shows up. The largest, 4999 * 65537 =
        // 327619463, still fits a LONG.
        values[static_cast<std::size_t>(i)] = i * 65537;
    }
    EXPECT_EQ(kPollResult, session.WriteBinaryBlock(values.data(), 5000, true, -2));
    // The writes are joined first, so the byte checks do not depend on how many pieces the block
    // was sent in.
    const std::string sent = session.io.Sent();
    ASSERT_EQ(7u + 20000u + 1u, sent.size());
    EXPECT_EQ("#520000", sent.substr(0, 7));
    for (std::size_t i = 0; i < 5000; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(sent.data() + 7 + i * 4);
        // The bytes are read as unsigned and widened before shifting, so a high byte of 0x80 or
        // more could not disturb the sign. The first byte is the most significant.
        const LONG back = static_cast<LONG>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                            (std::uint32_t{p[2]} << 8) | p[3]);
        ASSERT_EQ(values[i], back) << i;
    }
    EXPECT_TRUE(session.io.writes.back().end);
    // Writing i + 1 < size() rather than subtracting 1 from the unsigned size keeps the loop from
    // wrapping when there are no writes.
    for (std::size_t i = 0; i + 1 < session.io.writes.size(); ++i) {
        EXPECT_FALSE(session.io.writes[i].end) << "only the last write ends the message";
    }
    EXPECT_EQ(1, poller.polls);
}

TEST_F(Transfers, SafeArrayFormsWriteByTheirElementType)
{
    const LONG longs[] = {1, 2, 3};
    SAFEARRAY* array = Vector(VT_I4, 3, longs, sizeof(LONG));
    EXPECT_EQ(S_OK, session.WriteListNoPoll(array, ",", true, -2));
    EXPECT_EQ(kPollResult, session.WriteBinaryBlock("B ", array, true, -2));
    SafeArrayDestroy(array);
    // Length 12 keeps the embedded zero bytes. Three LONGs take 12 bytes, a two-digit length, so
    // the header is "#212".
    const std::string data("\0\0\0\x01\0\0\0\x02\0\0\0\x03", 12);
    EXPECT_EQ("1,2,3\nB #212" + data + "\n", session.io.Sent());

    SAFEARRAY* strings = SafeArrayCreateVector(VT_BSTR, 0, 1);
    // The count is taken before the refused calls, so the final comparison proves that none of
    // them sent anything.
    const std::size_t before = session.io.writes.size();
    EXPECT_EQ(kReported, session.WriteListNoPoll(strings, ",", true, -2));
    EXPECT_EQ("Dorvex: Invalid value '<Unknown Array Type>' for method 'TestMethod', parameter 'pszValues'.\r\n"
              "Unknown type of array passed to WriteList function.",
              LastText());
    EXPECT_EQ(kReported, session.WriteBinaryBlockNoPoll(strings, true, -2));
    SafeArrayDestroy(strings);

    // Two dimensions of two elements, each from index 0. VT_I4 was accepted above, so here it is
    // the shape that is refused.
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    SAFEARRAY* square = SafeArrayCreate(VT_I4, 2, bounds);
    EXPECT_EQ(kReported, session.WriteList(square, ",", true, -2));
    SafeArrayDestroy(square);
    EXPECT_EQ(kReported, session.WriteList(static_cast<SAFEARRAY*>(nullptr), ",", true, -2));
    EXPECT_EQ(before, session.io.writes.size());
    EXPECT_EQ(1, poller.polls);
}

TEST_F(Transfers, FailedWritesEndTheOperationWithoutAPoll)
{
    session.io.QueueWriteResult(FakeLowLevelIo::kTimeout);
    const double values[] = {1, 2};
    // The queued failure is returned in place of the poll's result, although END is true.
    EXPECT_EQ(FakeLowLevelIo::kTimeout, session.WriteList("DATA ", values, 2, ",", true, -2));
    EXPECT_EQ(0, poller.polls);

    session.Close();
    EXPECT_EQ(kNotConnected, session.WriteBinaryBlock(values, 2, true, -2));
    EXPECT_EQ(kNotConnected, session.WriteList("X ", values, 2, ",", true, -2));
    // With no elements and no END the call succeeds even on a closed session, unlike the two calls
    // above, which have data to send.
    EXPECT_EQ(S_OK, session.WriteListNoPoll(values, 0, ",", false, -2)) << "nothing to do";
    EXPECT_EQ(0, poller.polls);
}

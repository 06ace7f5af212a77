// Direct I/O of IDorvexSystem against the simulator: whole responses and whole arrays in one call, the array shapes
// WriteBytes takes and refuses, the order of its pointer checks, the formatted-I/O object of the same session and the
// refusal of every direct-I/O member while simulating.

#include "fakes/driver/ErrorInfoProbe.h"
#include "fakes/meter/MeterOnSimulator.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

namespace {

using namespace std::chrono_literals;

// Sends raw bytes and strings through IDorvexSystem and compares them with the bytes the simulator
// received, so that added, lost or reordered bytes show. Bytes and Text convert between C++
// strings and SAFEARRAYs, and Pattern fills transfers that are too long for a single read. The
// fixture takes the interface before any session exists; each test then opens a real or a
// simulated one itself. Output variables often start at -1, so that a zero afterwards proves the
// driver wrote it.
constexpr uint32_t kInvalidValue = 0x80047010;
constexpr uint32_t kNullPointer = 0x80047058;
constexpr uint32_t kIoGeneral = 0x80044214;

// Keeps the bits and drops the sign, so that a failure HRESULT, negative as a LONG, compares equal
// to the unsigned constants above.
uint32_t Code(HRESULT hr)
{
    return static_cast<uint32_t>(hr);
}

// A one-dimensional array of the bytes with the given lower bound.
CComSafeArrayHolder Bytes(std::string_view bytes, LONG lower = 0)
{
    CComSafeArrayHolder array;
    EXPECT_TRUE(array.CreateVector(VT_UI1, lower, static_cast<ULONG>(bytes.size())));
    // An empty array has nothing to copy, so it is neither locked nor written.
    if (!bytes.empty()) {
        void* data = nullptr;
        EXPECT_EQ(SafeArrayAccessData(array, &data), S_OK);
        std::memcpy(data, bytes.data(), bytes.size());
        // Each access locks the array, and a locked SAFEARRAY cannot be destroyed; the unlock has
        // to come before the array is handed on.
        SafeArrayUnaccessData(array);
    }
    return array;
}

// Takes only a one-dimensional array that starts at 0, the shape the driver's reads must return.
// The length comes from the bounds: 0 to 9999 gives 10 000 bytes.
std::string Text(SAFEARRAY* array)
{
    // If the bounds cannot be read, these values give a length of -2 - (-1) + 1 = 0.
    LONG lower = -1;
    LONG upper = -2;
    EXPECT_EQ(SafeArrayGetDim(array), 1u);
    EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
    EXPECT_EQ(lower, 0);
    void* data = nullptr;
    EXPECT_EQ(SafeArrayAccessData(array, &data), S_OK);
    std::string text(static_cast<const char*>(data), static_cast<std::size_t>(upper - lower + 1));
    SafeArrayUnaccessData(array);
    return text;
}

// Printable bytes that do not repeat every few hundred, so a lost or doubled piece shows.
std::string Pattern(std::size_t size)
{
    // Steps of 7 visit all 94 characters from '!' to '~' in each block of 94, and i / 94 shifts
    // the next block by one: index 0 gives '!', 1 gives '(' and 94 gives '"'. The whole repeats
    // after 94 * 94 = 8836 bytes. No space, CR or LF occurs in it, so it never ends a line early.
    std::string text(size, ' ');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('!' + (i * 7 + i / 94) % 94);
    return text;
}

class DirectIo : public MeterOnSimulator {
protected:
    void SetUp() override
    {
        MeterOnSimulator::SetUp();
        system = As<IDorvexSystem>();
    }
    // The bytes that reached the simulator since the last ClearWire, once `count` of them have arrived.
    std::string Received(std::size_t count)
    {
        // A time-out is recorded as a failure, but the bytes so far are still returned. The result
        // is not cut to the count, so surplus bytes spoil the caller's comparison.
        EXPECT_TRUE(sim.WaitForBytes(count, 5s));
        return sim.ReceivedBytes();
    }

    CComPtr<IDorvexSystem> system;
};

TEST_F(DirectIo, ReadsAWholeLongResponseAsOneArrayAndOneString)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    const std::string response = Pattern(9998); // and the meter's CR LF: 10 000 bytes, more than two reads
    // The simulator matches the query without its line end and adds CR LF to the reply itself.
    sim.SetCannedReply("BIG?", response);

    ASSERT_EQ(system->WriteString(CComBSTR("BIG?\n")), S_OK) << LastError();
    CComSafeArrayHolder bytes;
    ASSERT_EQ(system->ReadBytes(&bytes), S_OK) << LastError();
    EXPECT_EQ(Text(bytes), response + "\r\n");

    // The query is sent again because ReadBytes used up the first reply. Anything it had left
    // behind would now appear at the front of the string.
    ASSERT_EQ(system->WriteString(CComBSTR("BIG?\n")), S_OK) << LastError();
    CComBSTR text;
    ASSERT_EQ(system->ReadString(&text), S_OK) << LastError();
    EXPECT_EQ(NarrowFromBstr(text), response + "\r\n");
}

TEST_F(DirectIo, WritesExactlyTheElementsOfAByteArray)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    // The lower bound must change neither the count nor the first byte sent. The long case has no
    // line end, so it also shows that the driver does not append one.
    const struct {
        const char* name;
        std::string bytes;
        LONG lower;
    } cases[] = {
        {"five bytes", "*CLS\n", 0},
        {"lower bound 1", "*CLS\n", 1},
        {"10 000 bytes, no line end", Pattern(10000), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearWire();
        CComSafeArrayHolder array = Bytes(c.bytes, c.lower);
        // WriteBytes takes the address of a SAFEARRAY pointer, so the holder's array goes in
        // through a plain copy of the pointer.
        SAFEARRAY* buffer = array;
        LONGLONG written = -1;
        ASSERT_EQ(system->WriteBytes(&buffer, &written), S_OK) << LastError();
        EXPECT_EQ(written, static_cast<LONGLONG>(c.bytes.size()));
        EXPECT_EQ(Received(c.bytes.size()), c.bytes);
        // The exact count catches a terminator or a second copy that comes after the expected
        // bytes.
        EXPECT_EQ(sim.ReceivedByteCount(), c.bytes.size());
    }

    ClearWire();
    // An array of no elements is a valid write of zero bytes, unlike a null array, which is
    // refused.
    CComSafeArrayHolder empty = Bytes("");
    SAFEARRAY* buffer = empty;
    LONGLONG written = -1;
    EXPECT_EQ(system->WriteBytes(&buffer, &written), S_OK) << LastError();
    EXPECT_EQ(written, 0);
    // A write after it is the first thing the meter sees.
    ASSERT_EQ(system->WriteString(CComBSTR("*CLS\n")), S_OK);
    EXPECT_EQ(Received(5), "*CLS\n");
}

TEST_F(DirectIo, RefusesArraysThatAreNotOneDimensionalBytes)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    CComSafeArrayHolder longs;
    ASSERT_TRUE(longs.CreateVector(VT_I4, 0, 2));
    // Each bound is an element count and then a lower bound, so this is 2 by 2 from 0. The matrix
    // has the right element type but too many dimensions, while the other array has one dimension
    // but the wrong type.
    const SAFEARRAYBOUND square[2] = {{2, 0}, {2, 0}};
    CComSafeArrayHolder matrix(SafeArrayCreate(VT_UI1, 2, square));
    for (SAFEARRAY* array : {longs.Get(), matrix.Get()}) {
        SAFEARRAY* buffer = array;
        LONGLONG written = -1;
        EXPECT_EQ(Code(system->WriteBytes(&buffer, &written)), kInvalidValue);
        EXPECT_NE(LastError().find("SAFEARRAY is not a one-dimensional array of bytes."), std::string::npos);
        EXPECT_EQ(written, 0);
    }
    // There is no ClearWire in this test, so the check relies on Initialize leaving no bytes
    // counted.
    EXPECT_FALSE(sim.WaitForBytes(1, 100ms));
}

TEST_F(DirectIo, ChecksTheCountBeforeTheBufferAndRefusesANullString)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    // Both pointers are null, and the message names the count's parameter 'val'; that is what
    // shows the order of the checks.
    EXPECT_EQ(Code(system->WriteBytes(nullptr, nullptr)), kNullPointer);
    EXPECT_EQ(LastError(), "Dorvex: Null pointer passed for method 'WriteBytes', parameter 'val'.");

    LONGLONG written = -1;
    EXPECT_EQ(Code(system->WriteBytes(nullptr, &written)), kNullPointer);
    EXPECT_EQ(LastError(), "Dorvex: Null pointer passed for method 'WriteBytes', parameter 'Buffer'.");

    // A buffer that points at no array, and a null string: refused by the member's own parameter, not by the name the
    // session's direct I/O gives its own.
    SAFEARRAY* none = nullptr;
    EXPECT_EQ(Code(system->WriteBytes(&none, &written)), kNullPointer);
    EXPECT_EQ(LastError(), "Dorvex: Null pointer passed for method 'WriteBytes', parameter 'Buffer'.");

    EXPECT_EQ(Code(system->WriteString(nullptr)), kNullPointer);
    EXPECT_EQ(LastError(), "Dorvex: Null pointer passed for method 'WriteString', parameter 'Data'.");
    EXPECT_FALSE(sim.WaitForBytes(1, 100ms));
}

TEST_F(DirectIo, HandsOutTheSessionsTimeoutAndFormattedIo)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    LONG timeout = 0;
    EXPECT_EQ(system->get_IOTimeout(&timeout), S_OK) << LastError();
    EXPECT_EQ(timeout, 5000);

    CComPtr<IFormattedIO488> formatted;
    ASSERT_EQ(system->get_DirectIO(&formatted), S_OK) << LastError();
    ASSERT_NE(formatted, nullptr);
    // VARIANT_TRUE flushes the formatted buffer at once; otherwise the line could stay in the
    // object and not reach the meter.
    EXPECT_EQ(formatted->WriteString(CComBSTR("*CLS\n"), VARIANT_TRUE), S_OK);
    EXPECT_EQ(Wire(1), (Lines{"*CLS"}));

    // It stays bound to the driver's own session.
    CComPtr<IMessage> io;
    ASSERT_EQ(formatted->get_IO(&io), S_OK);
    ASSERT_NE(io, nullptr);
    // Putting back the object's own IO is accepted, as a program may do so without changing
    // anything; null would cut the binding and is refused.
    EXPECT_EQ(formatted->putref_IO(io), S_OK);
    EXPECT_EQ(formatted->putref_IO(nullptr), E_INVALIDARG);
    EXPECT_NE(LastError().find("stays bound to the driver's own session"), std::string::npos);
    // The first "*CLS" has to go, or it would pass for the line written after the refusal.
    ClearWire();
    EXPECT_EQ(formatted->WriteString(CComBSTR("*CLS\n"), VARIANT_TRUE), S_OK);
    EXPECT_EQ(Wire(1), (Lines{"*CLS"}));
}

// A program sets the time-out through DirectIO's IO, which IOTimeout then reads; Reset and ResetWithDefaults put
// the driver's 5000 ms back.
TEST_F(DirectIo, ATimeoutSetThroughDirectIoHoldsUntilAReset)
{
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    CComPtr<IFormattedIO488> formatted;
    ASSERT_EQ(system->get_DirectIO(&formatted), S_OK) << LastError();
    CComPtr<IMessage> io;
    ASSERT_EQ(formatted->get_IO(&io), S_OK) << LastError();
    const CComPtr<IIviDriverUtility> utility = As<IIviDriverUtility>();
    // The first pass ends at 5000 again, so each pass sets 1234 anew and tests its own reset
    // method.
    for (HRESULT (IIviDriverUtility::*reset)() : {&IIviDriverUtility::Reset, &IIviDriverUtility::ResetWithDefaults}) {
        ASSERT_EQ(io->put_Timeout(1234), S_OK) << LastError();
        LONG timeout = 0;
        EXPECT_EQ(system->get_IOTimeout(&timeout), S_OK) << LastError();
        EXPECT_EQ(timeout, 1234);
        ASSERT_EQ((utility.p->*reset)(), S_OK) << LastError();
        EXPECT_EQ(system->get_IOTimeout(&timeout), S_OK) << LastError();
        EXPECT_EQ(timeout, 5000);
    }
}

TEST_F(DirectIo, EveryDirectIoMemberRefusesWhileSimulating)
{
    ASSERT_EQ(InitializeSimulated(), S_OK) << LastError();
    // The arguments are valid for a real session, so the simulated mode is the only reason left
    // for a refusal.
    SAFEARRAY* array = nullptr;
    CComSafeArrayHolder five = Bytes("*CLS\n");
    SAFEARRAY* buffer = five;
    CComBSTR text;
    LONGLONG written = -1;
    LONG timeout = -1;
    CComPtr<IFormattedIO488> formatted;
    const struct {
        const char* member;
        std::function<HRESULT()> call;
    } members[] = {
        {"ReadBytes", [&] { return system->ReadBytes(&array); }},
        {"ReadString", [&] { return system->ReadString(&text); }},
        {"WriteBytes", [&] { return system->WriteBytes(&buffer, &written); }},
        {"WriteString", [&] { return system->WriteString(CComBSTR("*CLS\n")); }},
        {"get_IOTimeout", [&] { return system->get_IOTimeout(&timeout); }},
        {"get_DirectIO", [&] { return system->get_DirectIO(&formatted); }},
    };
    for (const auto& m : members) {
        SCOPED_TRACE(m.member);
        EXPECT_EQ(Code(m.call()), kIoGeneral);
        const ErrorInfoProbe error = ErrorInfoProbe::Take();
        EXPECT_EQ(error.description,
                  "Dorvex: I/O error: Direct I/O operations are not available in simulation mode.");
        EXPECT_EQ(error.helpFile, "Dorvex.chm");
        EXPECT_EQ(error.helpContext, 3u);
        EXPECT_EQ(error.source, "Dorvex.Dorvex.1");
        EXPECT_TRUE(IsEqualGUID(error.iid, IID_IDorvexSystem));
    }
    // A refusal still clears the outputs: the counts that began at -1 are 0, and no array, string
    // or object is handed out that the caller would have to release.
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(text.m_str, nullptr);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(timeout, 0);
    EXPECT_EQ(formatted, nullptr);
    EXPECT_EQ(sim.ReceivedByteCount(), 0u);
}

} // namespace

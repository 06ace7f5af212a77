// Register and memory I/O against a scripted resource that offers IRegister and ISharedRegister, and the refusals
// of a resource that does not.
#include "VisaComSessionFixture.h"

#include <functional>

namespace {

// Exercises register moves, single-value access, settings and shared memory through the session's
// memory interface. The fake logs the calls that reach it in registerCalls with their translated
// arguments, so an empty log shows that a refusal came before the resource was touched. Two tables
// of named calls are shared between the fixtures: the same call can be refused for different
// reasons, depending on whether the resource has a register interface. The texts below are
// compared with the reporter's extra text.
const char kNoRegister[] = "The VISA-COM session does not support register-based operations.";
const char kNoShared[] = "The VISA-COM session does not support shared memory register-based operations.";
const char kNo64Bit[] = "The VISA-COM session does not support 64-bit register-based operations.";
const char kNoMoveAsync[] = "The VISA-COM session does not support the MoveAsync operation.";
const char kOffsetTooLarge[] = "Address space offset is greater than the 32-bit maximum value supported by VISA-COM.";

using MemoryCall = std::function<HRESULT(IVisaMemoryIo&)>;
// One call to try. The name labels failures in the trace, and one test also uses it to choose the
// expected message.
struct Refusal {
    const char* name;
    MemoryCall call;
};

// The operations that need a register interface, with valid arguments.
std::vector<Refusal> RegisterOperations()
{
    // The lambdas run after this function has returned, so the storage they use has to be static;
    // that also lets them name it without a capture.
    static BYTE bytes[4];
    static CRegisterArray<USHORT> words;
    return {
        {"In32",
         [](IVisaMemoryIo& m) {
             LONG v;
             return m.In32(0, 0, &v);
         }},
        {"Out8", [](IVisaMemoryIo& m) { return m.Out8(0, 0, 1); }},
        {"MoveIn8 bytes", [](IVisaMemoryIo& m) { return m.MoveIn8(0, 0, 4, bytes); }},
        {"MoveIn16 object", [](IVisaMemoryIo& m) { return m.MoveIn16(0, 0, 4, words); }},
        {"MoveOut8 bytes", [](IVisaMemoryIo& m) { return m.MoveOut8(0, 0, 4, static_cast<const BYTE*>(bytes)); }},
        {"MoveOut16 object", [](IVisaMemoryIo& m) { return m.MoveOut16(0, 0, 4, words); }},
        {"Move", [](IVisaMemoryIo& m) { return m.Move(0, 0, 0, 1, 0, 0, 4); }},
        {"SetSourceBigEndian", [](IVisaMemoryIo& m) { return m.SetSourceBigEndian(true); }},
        {"GetDestinationIncrement",
         [](IVisaMemoryIo& m) {
             LONG v;
             return m.GetDestinationIncrement(&v);
         }},
    };
}

// The operations refused even with a register interface.
std::vector<Refusal> AlwaysRefused()
{
    static CRegisterArray<ULONGLONG> quads;
    static ULONGLONG quad[1];
    // The null source of "MoveOut64 array" is deliberate input: the expected message is still the
    // refusal of the operation, so that check comes before any complaint about the null array.
    return {
        {"In64",
         [](IVisaMemoryIo& m) {
             LONGLONG v;
             return m.In64(0, 0, &v);
         }},
        {"Out64", [](IVisaMemoryIo& m) { return m.Out64(0, 0, 1); }},
        {"MoveIn64 object", [](IVisaMemoryIo& m) { return m.MoveIn64(0, 0, 1, quads); }},
        {"MoveIn64 array",
         [](IVisaMemoryIo& m) {
             // The address of a null array pointer is a valid output argument, so nothing but the
             // operation itself can be refused here.
             SAFEARRAY* a = nullptr;
             return m.MoveIn64(0, 0, 1, &a);
         }},
        {"MoveIn64 bytes", [](IVisaMemoryIo& m) { return m.MoveIn64(0, 0, 1, quad); }},
        {"MoveOut64 object", [](IVisaMemoryIo& m) { return m.MoveOut64(0, 0, 1, quads); }},
        {"MoveOut64 array", [](IVisaMemoryIo& m) { return m.MoveOut64(0, 0, 1, static_cast<SAFEARRAY*>(nullptr)); }},
        {"MoveOut64 bytes", [](IVisaMemoryIo& m) { return m.MoveOut64(0, 0, 1, static_cast<const ULONGLONG*>(quad)); }},
        {"MoveAsync",
         [](IVisaMemoryIo& m) {
             LONG job;
             return m.MoveAsync(0, 0, 0, 0, 0, 0, 1, &job);
         }},
    };
}

// Opens the session on a resource with neither the register nor the shared-memory interface.
class VisaComNoRegister : public VisaComSessionFixture {
protected:
    void SetUp() override { ASSERT_EQ(S_OK, Open()); }
};

TEST_F(VisaComNoRegister, EveryRegisterOperationIsRefused)
{
    IVisaMemoryIo& memory = *session.get_MemoryIo();
    // The 64-bit operations and MoveAsync are added because here they must give the register
    // message too: the missing interface is noticed before the unsupported width or operation.
    std::vector<Refusal> all = RegisterOperations();
    for (Refusal& r : AlwaysRefused()) {
        all.push_back(r);
    }
    for (const Refusal& r : all) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(RecordingErrorReporter::kStatus, r.call(memory));
        EXPECT_EQ(kNoRegister, reporter.Last().extra);
    }
    // Shared memory is a separate interface with its own message, so these two calls are kept out
    // of the table.
    ULONGLONG offset = 0;
    EXPECT_EQ(RecordingErrorReporter::kStatus, memory.AllocateMemory(16, &offset));
    EXPECT_EQ(kNoShared, reporter.Last().extra);
    EXPECT_EQ(RecordingErrorReporter::kStatus, memory.FreeMemory(0));
    EXPECT_EQ(kNoShared, reporter.Last().extra);

    // The null check comes first.
    EXPECT_EQ(RecordingErrorReporter::kStatus, memory.In8(0, 0, nullptr));
    EXPECT_EQ("Dorvex: Null pointer passed for method 'In8', parameter 'puVal'.", reporter.Last().text);
}

class VisaComMemory : public VisaComRegisterSessionFixture {
protected:
    IVisaMemoryIo& Memory() { return *session.get_MemoryIo(); }
};

TEST_F(VisaComMemory, SixtyFourBitOperationsAndMoveAsyncAreRefused)
{
    for (const Refusal& r : AlwaysRefused()) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(RecordingErrorReporter::kStatus, r.call(Memory()));
        // MoveAsync is picked out by its table name, so renaming that entry would make this line
        // expect the 64-bit message.
        EXPECT_EQ(std::string(r.name) == "MoveAsync" ? kNoMoveAsync : kNo64Bit, reporter.Last().extra);
    }
    EXPECT_TRUE(visa->registerCalls.empty());
}

TEST_F(VisaComMemory, OffsetsBeyondThirtyOneBitsNeverReachVisaCom)
{
    BYTE value = 0;
    // 0x80000000 is one more than the largest positive LONG, 0x7FFFFFFF, and would turn negative
    // if it were simply narrowed.
    EXPECT_EQ(RecordingErrorReporter::kStatus, Memory().In8(0, 0x80000000ull, &value));
    EXPECT_EQ(kOffsetTooLarge, reporter.Last().extra);
    // Here the source offset is fine and the destination is too large. Cut to 32 bits, 0x100000000
    // would become 0 and address the wrong place, so both offsets need the check.
    EXPECT_EQ(RecordingErrorReporter::kStatus, Memory().Move(0, 0, 0, 0, 0x100000000ull, 0, 1));
    EXPECT_EQ(kOffsetTooLarge, reporter.Last().extra);
    // The size to allocate is held to the same limit as an offset, and the 5 shows that a refused
    // call leaves the output alone.
    ULONGLONG offset = 5;
    EXPECT_EQ(RecordingErrorReporter::kStatus, Memory().AllocateMemory(0x80000000ull, &offset));
    EXPECT_EQ(kOffsetTooLarge, reporter.Last().extra);
    EXPECT_EQ(5u, offset);
    EXPECT_TRUE(visa->registerCalls.empty());

    // The limit itself is accepted and arrives unchanged, with address space 2 translated to
    // A32_SPACE.
    EXPECT_EQ(S_OK, Memory().In8(2, 0x7FFFFFFF, &value));
    EXPECT_EQ(0x78, value);
    ASSERT_EQ(1u, visa->registerCalls.size());
    EXPECT_EQ((std::vector<LONGLONG>{A32_SPACE, 0x7FFFFFFF}), visa->registerCalls[0].args);
}

TEST_F(VisaComMemory, SingleValuesMovesAndSettingsReachTheRegisterInterface)
{
    SHORT word = 0;
    EXPECT_EQ(S_OK, Memory().In16(1, 8, &word));
    EXPECT_EQ(0x5678, word);
    // The value must keep its sign on the way: the log holds -2, not 4294967294.
    EXPECT_EQ(S_OK, Memory().Out32(0, 12, -2));
    // The arguments are space, offset and width of the source, the same three for the destination,
    // then the count. Spaces 0 and 11 become A16_SPACE and PXI_ALLOC_SPACE; widths 1 and 2 become
    // WIDTH_16 and WIDTH_32.
    EXPECT_EQ(S_OK, Memory().Move(0, 16, 1, 11, 32, 2, 10));
    ASSERT_EQ(3u, visa->registerCalls.size());
    EXPECT_EQ((std::vector<LONGLONG>{A24_SPACE, 8}), visa->registerCalls[0].args);
    EXPECT_EQ((std::vector<LONGLONG>{A16_SPACE, 12, -2}), visa->registerCalls[1].args);
    EXPECT_EQ((std::vector<LONGLONG>{A16_SPACE, 16, WIDTH_16, PXI_ALLOC_SPACE, 32, WIDTH_32, 10}),
              visa->registerCalls[2].args);

    EXPECT_EQ(S_OK, Memory().SetSourceBigEndian(true));
    EXPECT_EQ(VARIANT_TRUE, visa->sourceBigEndian);
    visa->destinationBigEndian = 1; // any non-zero value
    bool bigEndian = false;
    EXPECT_EQ(S_OK, Memory().GetDestinationBigEndian(&bigEndian));
    EXPECT_TRUE(bigEndian);
    // Zero is a valid increment, and the -1 below makes sure that the 0 read back was really
    // written.
    EXPECT_EQ(S_OK, Memory().SetDestinationIncrement(0));
    LONG increment = -1;
    EXPECT_EQ(S_OK, Memory().GetDestinationIncrement(&increment));
    EXPECT_EQ(0, increment);
    EXPECT_EQ(RecordingErrorReporter::kStatus, Memory().GetSourceBigEndian(nullptr));
    EXPECT_EQ("Dorvex: Null pointer passed for method 'GetSourceBigEndian', parameter 'pbBigEndian'.", reporter.Last().text);
}

TEST_F(VisaComMemory, MovesInFillEachKindOfDestination)
{
    USHORT words[3] = {};
    EXPECT_EQ(S_OK, Memory().MoveIn16(0, 0, 3, words));
    EXPECT_EQ((std::vector<USHORT>{1, 2, 3}), std::vector<USHORT>(words, words + 3));

    // The array object starts without elements, so the move has to size it to the count asked for.
    // The fake numbers elements from 1, which puts 4 at index 3.
    CRegisterArray<ULONG> longs;
    EXPECT_EQ(S_OK, Memory().MoveIn32(0, 0, 4, longs));
    ASSERT_EQ(4u, longs.GetCount());
    EXPECT_EQ(4u, longs[3]);

    // For this form the call creates the array and the caller owns it, hence the SafeArrayDestroy
    // at the end.
    SAFEARRAY* bytes = nullptr;
    EXPECT_EQ(S_OK, Memory().MoveIn8(0, 0, 2, &bytes));
    ASSERT_NE(nullptr, bytes);
    EXPECT_EQ(2u, bytes->rgsabound[0].cElements);
    SafeArrayDestroy(bytes);
}

TEST_F(VisaComMemory, AFailedMoveInLeavesTheArrayObjectAsItWas)
{
    CRegisterArray<USHORT> words;
    ASSERT_EQ(S_OK, words.Create(2));
    // Known contents, so that a failed move which resized or overwrote the object would show.
    words[0] = 41;
    words[1] = 42;

    // VT_I2 and USHORT are both two bytes wide, so a check of the element size alone would let
    // this through; the type has to be compared as well.
    visa->moveInType = VT_I2; // the right size, not the object's type
    EXPECT_EQ(E_INVALIDARG, Memory().MoveIn16(0, 0, 2, words));
    ASSERT_EQ(2u, words.GetCount());
    EXPECT_EQ(41, words[0]);

    visa->moveInType = VT_EMPTY;
    // The fake now delivers one element fewer than asked. With 1 of 2 arrived, the object must
    // keep both old values rather than take a partial result.
    visa->moveInShortBy = 1;
    EXPECT_EQ(RecordingErrorReporter::kStatus, Memory().MoveIn16(0, 0, 2, words));
    EXPECT_EQ("MoveIn16 transferred 1 of 2 elements.", reporter.Last().extra);
    EXPECT_EQ(42, words[1]);

    // The caller's buffer is not written past what arrived, and the short transfer is no success either.
    BYTE buffer[4] = {9, 9, 9, 9};
    // The shortage of one still applies, so 3 of 4 bytes arrive. A raw buffer, unlike the array
    // object, may have been partly filled, so only its last byte is checked.
    EXPECT_EQ(RecordingErrorReporter::kStatus, Memory().MoveIn8(0, 0, 4, buffer));
    EXPECT_EQ("MoveIn8 transferred 3 of 4 elements.", reporter.Last().extra);
    EXPECT_EQ(9, buffer[3]);
}

TEST_F(VisaComMemory, MovesOutSendEachKindOfSource)
{
    const ULONG longs[2] = {0xDEADBEEF, 7};
    EXPECT_EQ(S_OK, Memory().MoveOut32(1, 64, 2, longs));
    CRegisterArray<BYTE> bytes;
    ASSERT_EQ(S_OK, bytes.Create(3));
    // Elements 0 and 1 are not assigned, so the expected {0, 0, 0xAB} also relies on Create
    // returning zeroed elements.
    bytes[2] = 0xAB;
    EXPECT_EQ(S_OK, Memory().MoveOut8(0, 0, 3, bytes));
    ASSERT_EQ(2u, visa->moveOuts.size());
    EXPECT_EQ((std::vector<ULONG>{0xDEADBEEF, 7}), visa->moveOuts[0]);
    EXPECT_EQ((std::vector<ULONG>{0, 0, 0xAB}), visa->moveOuts[1]);
    EXPECT_EQ((std::vector<LONGLONG>{A24_SPACE, 64, 2}), visa->registerCalls[0].args);

    // The cast selects the raw-pointer overload; a bare nullptr would not say which form is meant.
    EXPECT_EQ(RecordingErrorReporter::kStatus, Memory().MoveOut16(0, 0, 1, static_cast<const USHORT*>(nullptr)));
    EXPECT_EQ("Dorvex: Null pointer passed for method 'MoveOut16', parameter 'pBuf'.", reporter.Last().text);
}

TEST_F(VisaComMemory, SharedMemoryOffsetsAreWidenedWithTheirSign)
{
    ULONGLONG offset = 0;
    // The largest size accepted, one below the value refused in the offset test.
    EXPECT_EQ(S_OK, Memory().AllocateMemory(0x7FFFFFFF, &offset));
    EXPECT_EQ(0x1000u, offset);
    // As a LONG this is -2147483648. Widening it with its sign fills the upper half with ones,
    // giving 0xFFFFFFFF80000000; going through an unsigned 32-bit type would give 0x80000000
    // instead.
    visa->allocatedOffset = static_cast<LONG>(0x80000000u);
    EXPECT_EQ(S_OK, Memory().AllocateMemory(16, &offset));
    EXPECT_EQ(0xFFFFFFFF80000000ull, offset);
    EXPECT_EQ(S_OK, Memory().FreeMemory(0x1000));
    EXPECT_EQ((std::vector<LONGLONG>{0x1000}), visa->registerCalls.back().args);
}

} // namespace

// The session forwarders: which session operation each reaches, and the conversions of
// VARIANTs, VARTYPEs and buffer masks on the way.

#include "NodeIoFixture.h"

#include <comlib/comlib.h>

#include <functional>

namespace {

// One row of the forwarder table: a call made on the node and the exact line the scripted session
// must log for it. The call hands back its HRESULT, so the loop can check the result and the log
// together.
struct ForwardCase {
    std::function<HRESULT(CNode&)> call;
    const char* expected;
};

TEST_F(NodeIoTest, TypedForwardersReachTheMatchingSessionOperation)
{
    // The lambdas capture these buffers by reference, so they must outlive the table. Their
    // contents do not matter, because the session logs the element count and not the elements.
    BYTE bytes[2] = {};
    SHORT shorts[2] = {};
    LONG longs[2] = {};
    double doubles[2] = {};
    LONG actual = 0;
    // Arguments differ between rows so that a swapped or dropped one shows up in the text. The
    // byte block read passes true, false and must log skip=1 discard=0, while the long one passes
    // false, true and must log skip=0 discard=1; a forwarder that exchanged the two flags would
    // fail both.
    const ForwardCase cases[] = {
        {[](CNode& n) { return n.IoWriteNumberByte(7, true, 5); }, "WriteNumber<byte> 7 end=1 t=5"},
        {[](CNode& n) { return n.IoWriteNumberLong(-7, false, 5); }, "WriteNumber<long> -7 end=0 t=5"},
        {[](CNode& n) { return n.IoWriteNumberDouble(0.5, true, -2); }, "WriteNumber<double> 0.500000 end=1 t=-2"},
        {[&](CNode& n) { return n.IoWriteListByte(bytes, 2, ";", true, 1); }, "WriteList<byte> n=2 sep=; end=1 t=1"},
        {[&](CNode& n) { return n.IoWriteListLong(longs, 2, ",", false, 1); }, "WriteList<long> n=2 sep=, end=0 t=1"},
        {[&](CNode& n) { return n.IoWriteListDouble(doubles, 1, ",", true, 1); },
         "WriteList<double> n=1 sep=, end=1 t=1"},
        {[&](CNode& n) { return n.IoWriteBinaryBlockByte("DATA ", bytes, 2, true, 3); },
         "WriteBinaryBlock<byte> DATA  n=2 end=1 t=3"},
        {[&](CNode& n) { return n.IoWriteBinaryBlockShort("D ", shorts, 2, false, 3); },
         "WriteBinaryBlock<short> D  n=2 end=0 t=3"},
        {[&](CNode& n) { return n.IoWriteBinaryBlockLong("D ", longs, 1, true, 3); },
         "WriteBinaryBlock<long> D  n=1 end=1 t=3"},
        {[&](CNode& n) { return n.IoWriteBinaryBlockDouble("D ", doubles, 2, true, 3); },
         "WriteBinaryBlock<double> D  n=2 end=1 t=3"},
        {[&](CNode& n) { return n.IoReadNumberByte(bytes, false, 4); }, "ReadNumber<byte> flush=0 t=4"},
        {[&](CNode& n) { return n.IoReadNumberLong(longs, true, 4); }, "ReadNumber<long> flush=1 t=4"},
        {[&](CNode& n) { return n.IoReadNumberDouble(doubles, false, -1); }, "ReadNumber<double> flush=0 t=-1"},
        {[&](CNode& n) { return n.IoReadListByte(bytes, 2, &actual, ",", 6); }, "ReadList<byte> n=2 sep=, t=6"},
        {[&](CNode& n) { return n.IoReadListLong(longs, 2, &actual, ",", 6); }, "ReadList<long> n=2 sep=, t=6"},
        {[&](CNode& n) { return n.IoReadListDouble(doubles, 1, &actual, ";", 6); }, "ReadList<double> n=1 sep=; t=6"},
        {[&](CNode& n) { return n.IoReadBinaryBlockByte(bytes, 2, &actual, true, false, 8); },
         "ReadBinaryBlock<byte> n=2 skip=1 discard=0 t=8"},
        {[&](CNode& n) { return n.IoReadBinaryBlockLong(longs, 2, &actual, false, true, 8); },
         "ReadBinaryBlock<long> n=2 skip=0 discard=1 t=8"},
        {[&](CNode& n) { return n.IoReadBinaryBlockDouble(doubles, 2, &actual, true, true, 8); },
         "ReadBinaryBlock<double> n=2 skip=1 discard=1 t=8"},
    };
    for (const ForwardCase& c : cases) {
        session.calls.clear();
        EXPECT_EQ(c.call(Node()), S_OK);
        // The whole log is compared, so a forwarder that reaches the right operation but also
        // makes a second session call fails here.
        EXPECT_EQ(session.calls, Strings{c.expected});
    }
}

TEST_F(NodeIoTest, ForwardersReturnTheSessionsFailureUnchanged)
{
    // The scripted session returns this code from its typed operations, and the forwarder must
    // hand back the same bits.
    session.typedResult = static_cast<HRESULT>(0x80044214);
    LONG value = 0;
    EXPECT_EQ(Node().IoReadNumberLong(&value, true, -2), static_cast<HRESULT>(0x80044214));
    // The forwarder passes on the code without publishing an error object of its own. SetUp
    // empties the thread's slot, so anything found here came from this call.
    EXPECT_FALSE(ErrorInfoProbe::Take().present);
}

TEST_F(NodeIoTest, NumberVariantSelectsTheTypedWriteByItsType)
{
    // The C++ type given to CComVariant decides its vt, and the vt alone must pick the typed
    // write. The values expose a wrong width: 70000 cut to 16 bits would log 4464, and 200 read as
    // a signed byte would log -56.
    const std::pair<CComVariant, const char*> cases[] = {
        {CComVariant(static_cast<BYTE>(200)), "WriteNumber<byte> 200 end=1 t=-2"},
        {CComVariant(static_cast<SHORT>(-3)), "WriteNumber<short> -3 end=1 t=-2"},
        {CComVariant(static_cast<LONG>(70000)), "WriteNumber<long> 70000 end=1 t=-2"},
        {CComVariant(1.5F), "WriteNumber<float> 1.500000 end=1 t=-2"},
        {CComVariant(2.25), "WriteNumber<double> 2.250000 end=1 t=-2"},
    };
    for (const auto& [value, expected] : cases) {
        session.calls.clear();
        EXPECT_EQ(Node().IoWriteNumberVariant(value, true, -2), S_OK);
        EXPECT_EQ(session.calls, Strings{expected});
    }

    // Numeric text is not parsed, and a Boolean is not taken as a short although both are 16 bits
    // wide. The refusal comes before the session or its io is touched.
    session.calls.clear();
    EXPECT_EQ(Node().IoWriteNumberVariant(CComVariant("12"), true, -2), E_INVALIDARG);
    EXPECT_EQ(Node().IoWriteNumberVariant(CComVariant(true), true, -2), E_INVALIDARG);
    EXPECT_TRUE(session.calls.empty());
    EXPECT_TRUE(session.io.writes.empty());
}

TEST_F(NodeIoTest, ArrayVariantsAreReadThroughTheirReferenceAndOthersRefused)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, 2);
    // Both VARIANTs borrow the one array and are deliberately plain, without a destructor. A
    // CComVariant would destroy the array itself, and the SafeArrayDestroy at the end would then
    // free it twice.
    VARIANT direct;
    VariantInit(&direct);
    V_VT(&direct) = VT_ARRAY | VT_R8;
    V_ARRAY(&direct) = array;
    VARIANT byReference;
    VariantInit(&byReference);
    V_VT(&byReference) = VT_ARRAY | VT_R8 | VT_BYREF;
    // With VT_BYREF the VARIANT holds the address of the array pointer, so the reader has to
    // follow one more level than for the direct form. Equal log lines for the two forms show that
    // they end in the same session call.
    byReference.pparray = &array;

    EXPECT_EQ(Node().IoWriteListVariant(direct, 0, ",", true, -2), S_OK);
    EXPECT_EQ(Node().IoWriteListVariant(byReference, 0, ",", true, -2), S_OK);
    EXPECT_EQ(Node().IoWriteBinaryBlockVariant("D ", byReference, true, -2), S_OK);
    EXPECT_EQ(session.calls, (Strings{"WriteList<array> sep=, end=1 t=-2", "WriteList<array> sep=, end=1 t=-2",
                                      "WriteBinaryBlock<array> D  end=1 t=-2"}));

    // A VARIANT holding no array is never read as one.
    session.calls.clear();
    const CComVariant text("1,2,3");
    EXPECT_EQ(Node().IoWriteListVariant(text, 0, ",", true, -2), E_INVALIDARG);
    EXPECT_EQ(Node().IoWriteBinaryBlockVariant("D ", text, true, -2), E_INVALIDARG);
    EXPECT_TRUE(session.calls.empty());
    SafeArrayDestroy(array);
}

TEST_F(NodeIoTest, ElementTypesMapToTheSessionsCodes)
{
    // Each row holds the VARTYPE, the session's code for it, with -1 for a type that has none, and
    // whether binary blocks accept it. VT_BSTR has a code but is refused in blocks, so the two
    // reads need separate checks.
    const std::tuple<VARTYPE, LONG, bool> cases[] = {
        {VT_UI1, 0, true}, {VT_I2, 1, true},    {VT_I4, 2, true},     {VT_R4, 4, true},
        {VT_R8, 5, true},  {VT_BSTR, 6, false}, {VT_BOOL, -1, false}, {VT_I8, -1, false},
    };
    for (const auto& [type, code, inBlocks] : cases) {
        SCOPED_TRACE(type);
        session.calls.clear();
        // Null before each call, so that the clean-up below is not given an indeterminate pointer
        // when the type is refused.
        SAFEARRAY* list = nullptr;
        const HRESULT listHr = Node().IoReadListArray(type, &list, ",", 9);
        SAFEARRAY* block = nullptr;
        const HRESULT blockHr = Node().IoReadBinaryBlockArray(type, &block, true, true, 9);
        EXPECT_EQ(listHr, code >= 0 ? S_OK : E_INVALIDARG);
        EXPECT_EQ(blockHr, inBlocks ? S_OK : E_INVALIDARG);
        // The expected log is built from the row: VT_I2 gives a list line and a block line with
        // code=1, VT_BSTR the list line alone, and VT_BOOL nothing, which shows that a refused
        // type does not reach the session.
        Strings expected;
        if (code >= 0)
            expected.push_back("ReadList<array> code=" + std::to_string(code) + " sep=, t=9");
        if (inBlocks)
            expected.push_back("ReadBinaryBlock<array> code=" + std::to_string(code) + " skip=1 discard=1 t=9");
        EXPECT_EQ(session.calls, expected);
        SafeArrayDestroy(list);
        SafeArrayDestroy(block);
    }
}

TEST_F(NodeIoTest, VariantReadsHandOverTheArrayAndTheNumber)
{
    CComVariant list;
    EXPECT_EQ(Node().IoReadListVariant(VT_I2, &list, ",", -2), S_OK);
    // The type carries no VT_BYREF, so the VARIANT owns the array it was given and frees it in its
    // destructor.
    EXPECT_EQ(list.vt, VT_ARRAY | VT_I2);
    CComVariant block;
    EXPECT_EQ(Node().IoReadBinaryBlockVariant(VT_R4, &block, true, true, -2), S_OK);
    EXPECT_EQ(block.vt, VT_ARRAY | VT_R4);

    // -0.25 has an exact binary form, so the comparison below needs no tolerance. The number
    // arrives as VT_R8 whatever the VARIANT held before.
    session.numberToRead = -0.25;
    CComVariant number("replaced"); // its string is freed, not leaked
    EXPECT_EQ(Node().IoReadNumberVariant(&number, true, -2), S_OK);
    EXPECT_EQ(number.vt, VT_R8);
    EXPECT_EQ(V_R8(&number), -0.25);
    EXPECT_EQ(Node().IoReadNumberVariant(nullptr, true, -2), E_POINTER);
}

TEST_F(NodeIoTest, BufferMaskSelectsTheBuffers)
{
    // 48 is 16 + 32 and selects both buffers, which reaches the session as one call with code 2
    // and not as two calls.
    EXPECT_EQ(Node().IoSetBufferSize(48, 8192), S_OK);
    int readSize = 0;
    int writeSize = 0;
    session.GetReadBufferSize(&readSize);
    session.GetWriteBufferSize(&writeSize);
    EXPECT_EQ(readSize, 8192);
    EXPECT_EQ(writeSize, 8192);
    EXPECT_EQ(Node().IoSetBufferSize(16, 100), S_OK);
    EXPECT_EQ(Node().IoSetBufferSize(32, 200), S_OK);
    EXPECT_EQ(session.calls, (Strings{"SetBufferSize 2 8192", "SetBufferSize 0 100", "SetBufferSize 1 200"}));

    session.calls.clear();
    // 0 selects no buffer and 64 is no known bit. 17 and 49 are the valid masks 16 and 48 with an
    // extra 1, so the mask has to be matched as a whole; testing single bits would let them
    // through.
    for (int mask : {0, 64, 17, 49})
        EXPECT_EQ(Node().IoSetBufferSize(mask, 100), E_INVALIDARG);
    EXPECT_TRUE(session.calls.empty());
}

} // namespace

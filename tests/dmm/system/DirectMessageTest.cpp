// The IO object of the driver's formatted-I/O object, against the simulator: its transfers reach the meter through
// the driver with VISA's count and statuses, its time-out is the driver session's, its Close leaves the driver's
// session open, and a held one refuses every member once the driver's session it served is gone.

#include "fakes/meter/MeterOnSimulator.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

namespace {

// Uses the IMessage object behind DirectIO as a client would and checks that it shares one session
// with the driver. Replies started through one are finished in step with the other, and the
// time-out is common to both. The fixture opens the session and takes the IO through TakeIo, while
// Identify makes a full query and reply to prove that an IO still works. An IO belongs to the
// session it was taken from, so after Close and a new Initialize it has to be taken again.
constexpr HRESULT kNotInitialized = static_cast<HRESULT>(0x8004701Du);
// 30 bytes with the CR LF that ends a reply; the first nine end at the first comma, which the
// split read below relies on.
const std::string kIdentity = "Brevalon,7452P,SN000001,1.00\r\n";

CComSafeArrayHolder Bytes(std::string_view bytes)
{
    CComSafeArrayHolder array;
    EXPECT_TRUE(array.CreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size())));
    CComSafeArrayAccess<BYTE> data(array);
    EXPECT_TRUE(data.Succeeded());
    std::memcpy(data.Data(), bytes.data(), bytes.size());
    return array;
}

// Counts on a lower bound of 0, so the length is the upper bound plus one: 29 gives the 30 bytes
// of the identity.
std::string Text(SAFEARRAY* array)
{
    LONG upper = -1;
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
    CComSafeArrayAccess<char> data(array);
    EXPECT_TRUE(data.Succeeded());
    return {data.Data(), static_cast<std::size_t>(upper + 1)};
}

class DirectMessageIo : public MeterOnSimulator {
protected:
    // The IO is taken after Initialize because it serves an open session. A failed ASSERT here
    // keeps the test body from running, so the tests use io without checking it.
    void SetUp() override
    {
        MeterOnSimulator::SetUp();
        system = As<IDorvexSystem>();
        ASSERT_EQ(Initialize(), S_OK) << LastError();
        io = TakeIo();
        ASSERT_NE(io, nullptr);
    }
    // Asks the driver afresh on every call and therefore gets an IO for the session open now. If
    // DirectIO cannot be had, the failure is recorded and the result is null.
    CComPtr<IMessage> TakeIo()
    {
        CComPtr<IFormattedIO488> formatted;
        EXPECT_EQ(system->get_DirectIO(&formatted), S_OK) << LastError();
        CComPtr<IMessage> message;
        if (formatted) {
            EXPECT_EQ(formatted->get_IO(&message), S_OK) << LastError();
        }
        return message;
    }
    // "*IDN?" written through `message` and its reply read whole through it.
    std::string Identify(IMessage* message)
    {
        LONG sent = 0;
        EXPECT_EQ(message->WriteString(CComBSTR("*IDN?\n"), &sent), S_OK) << LastError();
        CComBSTR reply;
        // The 1024 is far above the reply's length, so the read must end on the line feed, and
        // VISA reports that with a success status other than S_OK.
        EXPECT_EQ(message->ReadString(1024, &reply), VISA_S_TERM_CHAR) << LastError();
        return NarrowFromBstr(reply);
    }

    CComPtr<IDorvexSystem> system;
    CComPtr<IMessage> io;
};

TEST_F(DirectMessageIo, TransfersReachTheMeterWithVisasCountAndStatuses)
{
    LONG sent = -1;
    ASSERT_EQ(io->WriteString(CComBSTR("*IDN?\n"), &sent), S_OK) << LastError();
    EXPECT_EQ(sent, 6);
    CComBSTR head;
    // Nine bytes fill the count before the line feed comes, hence the other status. The remaining
    // 21 must stay queued for the next read.
    EXPECT_EQ(io->ReadString(9, &head), VISA_S_MAX_CNT) << LastError();
    EXPECT_EQ(NarrowFromBstr(head), "Brevalon,");
    CComBSTR rest;
    EXPECT_EQ(io->ReadString(1024, &rest), VISA_S_TERM_CHAR) << LastError();
    EXPECT_EQ(NarrowFromBstr(rest), kIdentity.substr(9));

    // Only the count of the array's bytes goes out.
    CComSafeArrayHolder array = Bytes("*IDN?\nVDC\n");
    // The array holds 6 + 4 = 10 bytes. A count of 6 stops before "VDC", and 11 is more than the
    // array has.
    SAFEARRAY* buffer = array;
    ASSERT_EQ(io->Write(&buffer, 6, &sent), S_OK) << LastError();
    EXPECT_EQ(sent, 6);
    CComSafeArrayHolder reply;
    EXPECT_EQ(io->Read(1024, &reply), VISA_S_TERM_CHAR) << LastError();
    EXPECT_EQ(Text(reply), kIdentity);
    EXPECT_EQ(io->Write(&buffer, 11, &sent), E_INVALIDARG);
    EXPECT_NE(LastError().find("not between 0 and the 10 elements"), std::string::npos);
    // Two queries and no "VDC" show that the bytes past the count stayed back and that the refused
    // write sent nothing.
    EXPECT_EQ(Wire(2), (Lines{"*IDN?", "*IDN?"}));

    // The driver's own direct reads go on in step after them.
    ASSERT_EQ(system->WriteString(CComBSTR("*IDN?\n")), S_OK) << LastError();
    // A byte left over from the reads above would turn up at the front of this reply.
    CComBSTR text;
    ASSERT_EQ(system->ReadString(&text), S_OK) << LastError();
    EXPECT_EQ(NarrowFromBstr(text), kIdentity);
}

TEST_F(DirectMessageIo, ItsTimeoutIsTheDriverSessionsTimeout)
{
    ASSERT_EQ(io->put_Timeout(1234), S_OK) << LastError();
    LONG timeout = 0;
    EXPECT_EQ(system->get_IOTimeout(&timeout), S_OK) << LastError();
    EXPECT_EQ(timeout, 1234);
    EXPECT_EQ(io->get_Timeout(&timeout), S_OK);
    EXPECT_EQ(timeout, 1234);
}

TEST_F(DirectMessageIo, CloseIsRefusedAndTheDriversSessionStaysOpen)
{
    EXPECT_EQ(io->Close(), VISA_E_NSUP_OPER);
    EXPECT_NE(LastError().find("closed with the driver's Close (IIviDriver::Close, or dorvex_close)"),
              std::string::npos);
    // Both ways in are tried after the refused Close, first the driver's and then the IO's, since
    // either could have lost the session.
    ASSERT_EQ(system->WriteString(CComBSTR("*IDN?\n")), S_OK) << LastError();
    CComBSTR text;
    ASSERT_EQ(system->ReadString(&text), S_OK) << LastError();
    EXPECT_EQ(NarrowFromBstr(text), kIdentity);
    EXPECT_EQ(Identify(io), kIdentity);
}

TEST_F(DirectMessageIo, AHeldIoRefusesEveryMemberOnceTheDriversSessionIsGone)
{
    // These serve as arguments in both rounds below; they are valid, so each refusal comes from
    // the state of the session.
    CComBSTR text;
    SAFEARRAY* array = nullptr;
    CComSafeArrayHolder bytes = Bytes("*IDN?\n");
    SAFEARRAY* buffer = bytes;
    LONG value = 0;
    const struct {
        const char* member;
        std::function<HRESULT()> call;
    } members[] = {
        {"WriteString", [&] { return io->WriteString(CComBSTR("*IDN?\n"), &value); }},
        {"Write", [&] { return io->Write(&buffer, 6, &value); }},
        {"ReadString", [&] { return io->ReadString(10, &text); }},
        {"Read", [&] { return io->Read(10, &array); }},
        {"put_Timeout", [&] { return io->put_Timeout(1000); }},
        {"Clear", [&] { return io->Clear(); }},
        {"Close", [&] { return io->Close(); }},
        {"get_ResourceName", [&] { return io->get_ResourceName(&text); }},
    };
    CComPtr<IIviDriver> driver = As<IIviDriver>();
    // From here io outlives the session it was taken from, which is the state that both loops
    // test.
    ASSERT_EQ(driver->Close(), S_OK) << LastError();
    for (const auto& m : members) {
        SCOPED_TRACE(m.member);
        EXPECT_EQ(m.call(), kNotInitialized);
        EXPECT_NE(LastError().find("A connection to the instrument has not been established."), std::string::npos);
    }

    // A new session of the driver is not the one the IO served: a new IO serves it.
    ASSERT_EQ(Initialize(), S_OK) << LastError();
    // The same calls on the same object now give another error: the driver is connected again, but
    // the IO must not slip over to the new session.
    for (const auto& m : members) {
        SCOPED_TRACE(m.member);
        EXPECT_EQ(m.call(), VISA_E_INV_OBJECT);
        EXPECT_NE(LastError().find("belongs to a session of the driver that has been closed since"),
                  std::string::npos);
    }
    // This has to stand before Identify, which sends bytes of its own.
    EXPECT_EQ(sim.ReceivedByteCount(), 0u);
    EXPECT_EQ(Identify(TakeIo()), kIdentity);
}

TEST_F(DirectMessageIo, AnswersTheMessageInterfacesAndBindsToTheDriversFormattedIo)
{
    for (const IID* iid : {&IID_IUnknown, &IID_IVisaSession, &IID_IMessage, &IID_ISupportErrorInfo}) {
        // Declared inside the loop, so that the reference from each QueryInterface is released
        // before the next one.
        CComPtr<IUnknown> answered;
        EXPECT_EQ(io->QueryInterface(*iid, reinterpret_cast<void**>(&answered)), S_OK);
    }
    CComPtr<IUnknown> memory;
    // The memory interface is not offered, and a client that asks for it gets the standard COM
    // answer.
    EXPECT_EQ(io->QueryInterface(IID_IMessageMemory, reinterpret_cast<void**>(&memory)), E_NOINTERFACE);

    // Another formatted-I/O object of the driver takes it as the driver's own, and hands it out again.
    CComPtr<IFormattedIO488> formatted;
    ASSERT_EQ(system->get_DirectIO(&formatted), S_OK) << LastError();
    EXPECT_EQ(formatted->putref_IO(io), S_OK) << LastError();
    CComPtr<IMessage> again;
    ASSERT_EQ(formatted->get_IO(&again), S_OK);
    // The pointers are equal, so the object that was put in comes back and not a new one for the
    // same session.
    EXPECT_EQ(again, io);
}

// Each null pointer is named by the member and the parameter the caller used, whichever member the object passes the
// call on to (IO's Write to IDorvexSystem's WriteBytes, DirectIO's ReadString to IDorvexSystem's ReadString,
// IDorvexSystem's members to the session's direct I/O); nothing reaches the meter.
TEST_F(DirectMessageIo, ANullPointerIsNamedByTheMemberAndParameterTheCallerUsed)
{
    CComPtr<IFormattedIO488> formatted;
    ASSERT_EQ(system->get_DirectIO(&formatted), S_OK) << LastError();
    // A valid pointer to no array is a different case from a null pointer, but must give the same
    // message.
    SAFEARRAY* none = nullptr;
    LONG sent = -1;
    LONGLONG written = -1;
    // The first text only labels the trace; the last two are what the message must contain.
    // IO.Write, for example, must say 'buffer' although WriteBytes calls its own parameter
    // 'Buffer'.
    const struct {
        const char* call;
        std::function<HRESULT()> run;
        const char* member;
        const char* parameter;
    } cases[] = {
        {"IO.Write(NULL)", [&] { return io->Write(nullptr, 1, &sent); }, "Write", "buffer"},
        {"IO.Write(&no array)", [&] { return io->Write(&none, 1, &sent); }, "Write", "buffer"},
        {"IO.WriteString(NULL)", [&] { return io->WriteString(nullptr, &sent); }, "WriteString", "buffer"},
        {"IO.Read(NULL)", [&] { return io->Read(1, nullptr); }, "Read", "pBuffer"},
        {"IO.ReadString(NULL)", [&] { return io->ReadString(1, nullptr); }, "ReadString", "pBuffer"},
        {"IO.ReadSTB(NULL)", [&] { return io->ReadSTB(nullptr); }, "ReadSTB", "pStatusByte"},
        {"DirectIO.ReadString(NULL)", [&] { return formatted->ReadString(nullptr); }, "ReadString", "pString"},
        {"DirectIO.get_IO(NULL)", [&] { return formatted->get_IO(nullptr); }, "get_IO", "pVal"},
        {"WriteBytes(&no array)", [&] { return system->WriteBytes(&none, &written); }, "WriteBytes", "Buffer"},
        {"WriteString(NULL)", [&] { return system->WriteString(nullptr); }, "WriteString", "Data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(static_cast<uint32_t>(c.run()), 0x80047058u);
        EXPECT_EQ(LastError(), std::string("Dorvex: Null pointer passed for method '") + c.member + "', parameter '" +
                                   c.parameter + "'.");
    }
    // The count began at -1, so a refused write also sets it to zero.
    EXPECT_EQ(sent, 0);
    EXPECT_FALSE(sim.WaitForBytes(1, std::chrono::milliseconds(100)));
}

TEST_F(DirectMessageIo, TheStatusByteUnderTheStringsProtocolIsAQueryThroughTheDriver)
{
    sim.SetCannedReply("*STB?", "+16");
    // Under this protocol the status byte is asked for with an ordinary "*STB?" line, so a canned
    // reply can supply it.
    ASSERT_EQ(io->put_IOProtocol(P_4882_STRS), S_OK) << LastError();
    SHORT status = -1;
    EXPECT_EQ(io->ReadSTB(&status), S_OK) << LastError();
    EXPECT_EQ(status, 16);
    EXPECT_EQ(Wire(1), (Lines{"*STB?"}));

    // The reply starts with a good number, 1, so this shows that text after the number is refused
    // and not ignored.
    sim.SetCannedReply("*STB?", "1;1");
    EXPECT_EQ(io->ReadSTB(&status), VISA_E_IO);
    // The text searched for stops before the closing quote, so the test leaves open how the end of
    // the reply is shown.
    EXPECT_NE(LastError().find("not a status byte: \"1;1"), std::string::npos);
}

} // namespace

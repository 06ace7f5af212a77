// The code tables: a code outside a table is reported with the table's text and nothing reaches VISA-COM; codes
// inside reach it as VISA's values.
#include "VisaComSessionFixture.h"

#include <functional>

namespace {

// Codes are passed to the session, and the recording object behind it then shows what arrived. A
// refused code yields the reporter's status and a text while the call record stays empty; an
// accepted one is read back from the recorded protocol, triggers, register calls or event calls.
// For the opposite direction a test plants a native value in the recording object and checks the
// code the session returns. The fixture's session, reporter and recorder are shared by all steps
// of one test.
class VisaCodes : public VisaComRegisterSessionFixture {};

TEST_F(VisaCodes, ACodeOutsideItsTableIsRefusedAndNothingIsSent)
{
    struct Case {
        // Only a label for the failure trace; the expected report is in text.
        const char* table;
        std::function<HRESULT(CVisaComSession&)> call;
        const char* text;
    };
    // Several cases sit just past an accepted code: trigger 4 after 3, address space 12 after 11,
    // event type 16 after 15. Event type 3 lies between accepted values, so a plain range check
    // would not be enough. Two event cases also pass null pointers, yet the report is still about
    // the type.
    const Case cases[] = {
        {"I/O protocol", [](CVisaComSession& s) { return s.SetProtocol(5); }, "Unsupported VISA I/O protocol."},
        {"I/O protocol (negative)", [](CVisaComSession& s) { return s.SetProtocol(-1); },
         "Unsupported VISA I/O protocol."},
        {"trigger protocol", [](CVisaComSession& s) { return s.AssertTrigger(4); },
         "Unsupported VISA trigger protocol."},
        {"address space", [](CVisaComSession& s) { return s.Out16(12, 0, 1); }, "Unsupported VISA address space."},
        {"destination space", [](CVisaComSession& s) { return s.Move(0, 0, 0, 12, 0, 0, 1); },
         "Unsupported VISA address space."},
        {"data width (64 bits)", [](CVisaComSession& s) { return s.Move(0, 0, 3, 0, 0, 0, 1); },
         "Unsupported VISA data width."},
        {"destination width", [](CVisaComSession& s) { return s.Move(0, 0, 0, 0, 0, 4, 1); },
         "Unsupported VISA data width."},
        {"event type 3", [](CVisaComSession& s) { return s.EnableEvent(3, 0, 0); }, "Unsupported VISA event type."},
        {"event type 16", [](CVisaComSession& s) { return s.WaitOnEvent(10, 16, 0, nullptr); },
         "Unsupported VISA event type."},
        {"handler event type", [](CVisaComSession& s) { return s.InstallHandler(-1, nullptr, 0, 0); },
         "Unsupported VISA event type."},
        {"event mechanism", [](CVisaComSession& s) { return s.DisableEvent(0, 4, 0); },
         "Unsupported VISA event mechanism."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // The record is shared by all cases, so earlier calls must be cleared or they would fail
        // the emptiness check below.
        visa->calls.clear();
        EXPECT_EQ(RecordingErrorReporter::kStatus, c.call(session));
        EXPECT_EQ(MSG_IO_GENERAL, reporter.Last().messageId);
        EXPECT_EQ(c.text, reporter.Last().extra);
        // The streamed front() is evaluated only when the check fails, so it never runs on an
        // empty list.
        EXPECT_TRUE(visa->calls.empty()) << visa->calls.front();
    }
}

TEST_F(VisaCodes, AnUnknownVisaProtocolIsReportedAndNotStored)
{
    visa->ioProtocol = static_cast<IOProtocol>(9);
    // -7 is not a valid code, so finding it afterwards proves the output was left untouched.
    LONG code = -7;
    EXPECT_EQ(RecordingErrorReporter::kStatus, session.GetProtocol(&code));
    EXPECT_EQ("Unsupported VISA I/O protocol.", reporter.Last().extra);
    EXPECT_EQ(-7, code);
}

TEST_F(VisaCodes, CodesReachVisaComAsVisaValues)
{
    EXPECT_EQ(S_OK, session.SetProtocol(3));
    EXPECT_EQ(P_4882_STRS, visa->ioProtocol);
    LONG code = -1;
    EXPECT_EQ(S_OK, session.GetProtocol(&code));
    EXPECT_EQ(3, code);

    for (LONG trigger : {0, 1, 2, 3}) {
        EXPECT_EQ(S_OK, session.AssertTrigger(trigger));
    }
    // The first three trigger codes keep their value, but code 3 becomes 5.
    EXPECT_EQ((std::vector<LONG>{0, 1, 2, 5}), visa->triggers);

    EXPECT_EQ(S_OK, session.Out16(11, 4, 1)); // PXI allocated memory
    EXPECT_EQ(S_OK, session.Out16(4, 4, 1));  // PXI configuration
    EXPECT_EQ(S_OK, session.Out16(10, 4, 1)); // PXI BAR5
    ASSERT_EQ(3u, visa->registerCalls.size());
    // The address space is the first recorded argument, and the mapping is not the identity: 11
    // becomes 9, 4 becomes 10 and 10 becomes 16.
    EXPECT_EQ(9, visa->registerCalls[0].args[0]);
    EXPECT_EQ(10, visa->registerCalls[1].args[0]);
    EXPECT_EQ(16, visa->registerCalls[2].args[0]);

    EXPECT_EQ(S_OK, session.EnableEvent(15, 3, 42));
    EXPECT_EQ(S_OK, session.DiscardEvents(1, 2, 0));
    EXPECT_EQ(S_OK, session.DisableEvent(14, 1, 0));
    ASSERT_EQ(3u, visa->eventCalls.size());
    // Event type 15 and mechanism 3 both become -1, while the custom value 42 passes through
    // unchanged.
    EXPECT_EQ(-1, visa->eventCalls[0].type);
    EXPECT_EQ(-1, visa->eventCalls[0].mechanism);
    EXPECT_EQ(42, visa->eventCalls[0].custom);
    // The recorded type is a signed LONG, so the constant with its top bit set is cast before
    // comparing. Mechanism 2 arrives as 4, and below, mechanism 1 arrives as 2.
    EXPECT_EQ(static_cast<LONG>(0xBFFF200Au), visa->eventCalls[1].type);
    EXPECT_EQ(4, visa->eventCalls[1].mechanism);
    EXPECT_EQ(0x3FFF7FFF, visa->eventCalls[2].type);
    EXPECT_EQ(2, visa->eventCalls[2].mechanism);
}

TEST_F(VisaCodes, InterfaceTypesOutsideTheTableReadAsOther)
{
    struct Case {
        SHORT visaType;
        LONG code;
    };
    // Unlike the other tables, an unknown native value is no error here: 8, 0 and -1 all succeed
    // and read as code 8.
    for (const Case c : {Case{INTF_GPIB, 0}, Case{INTF_ASRL, 3}, Case{INTF_TCPIP, 5}, Case{INTF_USB, 6}, Case{8, 8},
                         Case{0, 8}, Case{-1, 8}}) {
        visa->interfaceType = c.visaType;
        // Reset on each pass, so a result left from the previous case cannot satisfy the check.
        LONG code = -1;
        EXPECT_EQ(S_OK, session.GetInterfaceType(&code));
        EXPECT_EQ(c.code, code) << c.visaType;
    }
}

} // namespace

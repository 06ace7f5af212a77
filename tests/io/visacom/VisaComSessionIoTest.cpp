// The VISA-level operations and raw transfers of an open session, on a scripted VISA-COM session.
#include "VisaComSessionFixture.h"

#include "io/format/IIoBuffer.h"

namespace {

// Checks how an open session turns its own calls into calls on the scripted resource, and how
// statuses, time-outs, flags and codes are translated on the way. A test queues replies or sets
// fields on the fake, calls the session, then compares the results with what the fake recorded.
// Refused arguments must be reported without the resource being called. The last test uses a
// session that was never opened and so needs no fixture.
class VisaComSessionIo : public VisaComSessionFixture {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, Open());
        // Opening makes calls of its own. They are dropped so that a test's checks on the call
        // list concern only what the test did.
        visa->calls.clear();
    }
};

TEST_F(VisaComSessionIo, ReadStatusesAreMappedForTheBuffer)
{
    struct Case {
        HRESULT visaStatus;
        HRESULT expected;
    };
    const Case cases[] = {
        {VISA_S_MAX_CNT, IO_S_MORE_DATA},
        {VISA_S_TERM_CHAR, S_OK},
        {S_OK, S_OK},
        {VISA_E_TMO, VISA_E_TMO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visaStatus);
        visa->replies.push_back({"1.5\n", c.visaStatus});
        char buffer[8] = {};
        int actual = -1;
        EXPECT_EQ(c.expected, session.LowLevelRead(buffer, 8, &actual, -2));
        // After a time-out the count and the buffer are not checked, so nothing about them is
        // promised here.
        if (SUCCEEDED(c.visaStatus)) {
            EXPECT_EQ(4, actual);
            EXPECT_EQ("1.5\n", std::string(buffer, 4));
        }
    }
}

TEST_F(VisaComSessionIo, WithoutReadsIntoTheCallersMemoryNoByteMoves)
{
    // A session that offers no IMessageMemory has no way to drop what has arrived: nothing is sent or read.
    session.Close();
    // Set between Close and Open, so that the new session is opened on a resource without the
    // interface.
    visa->offerMessageMemory = false;
    ASSERT_EQ(S_OK, Open());
    visa->replies.push_back({"1.5\n", S_OK});
    // The dashes show that the failed read left the caller's memory alone, although a reply was
    // waiting.
    char buffer[5] = {'-', '-', '-', '-', '-'};
    int actual = -1;
    EXPECT_TRUE(FAILED(session.LowLevelRead(buffer, 4, &actual, -2)));
    int written = -1;
    EXPECT_TRUE(FAILED(session.LowLevelWriteString(std::string("*RST\n"), &written, -2)));
    EXPECT_TRUE(visa->writes.empty());
    EXPECT_EQ('-', buffer[0]);
}

TEST_F(VisaComSessionIo, TransfersRunUnderTheOverrideAndRestoreTheSessionTimeout)
{
    int written = 0;
    // The last argument is the time-out: 500 overrides the session's for this call, -2 stands for
    // the session's own 2000 ms, and -1 goes through as -1.
    EXPECT_EQ(S_OK, session.LowLevelWriteString(std::string("*RST\n"), &written, 500));
    EXPECT_EQ(S_OK, session.LowLevelWrite("AB\n", 3, &written, -2));
    EXPECT_EQ(3, written);
    visa->replies.push_back({"ok", S_OK});
    std::string text;
    EXPECT_EQ(S_OK, session.LowLevelReadString(text, 10, -1));
    EXPECT_EQ("ok", text);
    ASSERT_EQ(3u, visa->timeoutsAtTransfer.size());
    // A transfer gets what is left of the time-out, so the exact value depends on elapsed time and
    // only a range can be checked. The next range starts above 500, which shows that the first
    // call's override did not linger.
    EXPECT_TRUE(visa->timeoutsAtTransfer[0] > 0 && visa->timeoutsAtTransfer[0] <= 500);
    EXPECT_TRUE(visa->timeoutsAtTransfer[1] > 500 && visa->timeoutsAtTransfer[1] <= 2000);
    EXPECT_EQ(-1, visa->timeoutsAtTransfer[2]);
    EXPECT_EQ(2000, visa->timeout);
    EXPECT_EQ((std::vector<std::string>{"*RST\n", "AB\n"}), visa->writes);
}

// A call's own time-out bounds its transfers, which are handed what is left of it: the session's setting is neither
// changed for the call nor read back to learn the call's.
TEST_F(VisaComSessionIo, ACallsTimeOutGoesWithItsTransfers)
{
    // Starts the list afresh, so that the loop below judges only this query's transfers.
    visa->timeoutsAtTransfer.clear();
    visa->replies.push_back({"+1.5\n", S_OK});
    double value = 0;
    EXPECT_EQ(S_OK, session.QueryfWithTimeoutNoPoll("READ?", "%lf", 700, &value));
    EXPECT_EQ(1.5, value);
    EXPECT_FALSE(visa->Called("put_Timeout"));
    // Without this, the loop would pass on an empty list and prove nothing.
    ASSERT_FALSE(visa->timeoutsAtTransfer.empty());
    for (const LONG timeout : visa->timeoutsAtTransfer) {
        EXPECT_TRUE(timeout > 0 && timeout <= 700) << timeout;
    }
    EXPECT_EQ(2000, visa->timeout);
}

TEST_F(VisaComSessionIo, LockMapsTheModesAndRefusesOthers)
{
    std::string key;
    // Mode 2 is not supported, and it has to be refused before the resource is asked for a lock.
    EXPECT_EQ(RecordingErrorReporter::kStatus, session.Lock(2, 100, "k", key));
    EXPECT_EQ("Unsupported VISA session access mode.", reporter.Last().extra);
    EXPECT_FALSE(visa->Called("LockRsrc"));
    // The granted key differs from the requested "k", so the check below shows that the output is
    // the resource's answer and not the request echoed.
    visa->lockKey = "granted";
    EXPECT_EQ(S_OK, session.Lock(1, 100, "k", key));
    EXPECT_EQ("granted", key);
    EXPECT_EQ(S_OK, session.Unlock());
}

TEST_F(VisaComSessionIo, NullPointersAreReportedWithTheirNames)
{
    struct Case {
        std::function<HRESULT()> call;
        std::string method;
        std::string parameter;
    };
    const Case cases[] = {
        {[&] { return session.ReadStatusByte(nullptr); }, "ReadStatusBte", "psStatusByte"},
        {[&] { return session.GetTimeout(nullptr); }, "GetTimeout", "plTimeout"},
        {[&] { return session.GetTerminationCharacter(nullptr); }, "GetTerminationCharacter", "pcTermChar"},
        {[&] { return session.GetSendEndEnabled(nullptr); }, "GetSendEndEnabled", "pbEnabled"},
        {[&] { return session.GetInterfaceType(nullptr); }, "GetInterfaceType", "peType"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(RecordingErrorReporter::kStatus, c.call());
        EXPECT_EQ(MSG_NULL_POINTER, reporter.Last().messageId);
        EXPECT_EQ("Dorvex: Null pointer passed for method '" + std::string(c.method) + "', parameter '" + c.parameter +
                      "'.",
                  reporter.Last().text);
    }
    // The pointer is checked before the resource is asked, so not one of these calls shows up
    // there.
    EXPECT_TRUE(visa->calls.empty());
}

TEST_F(VisaComSessionIo, FlagsCrossAsVariantBoolsAndAnyNonZeroIsTrue)
{
    visa->termCharEnabled = 1; // not VARIANT_TRUE, still true
    bool enabled = false;
    EXPECT_EQ(S_OK, session.GetTerminationCharacterEnabled(&enabled));
    EXPECT_TRUE(enabled);
    // VARIANT_TRUE is -1, not 1, so a C++ bool has to be converted in this direction rather than
    // just assigned.
    EXPECT_EQ(S_OK, session.SetSendEndEnabled(false));
    EXPECT_EQ(VARIANT_FALSE, visa->sendEndEnabled);
    EXPECT_EQ(S_OK, session.SetTerminationCharacterEnabled(true));
    EXPECT_EQ(VARIANT_TRUE, visa->termCharEnabled);
}

TEST_F(VisaComSessionIo, InformationGettersTranslateTheInterfaceType)
{
    struct Case {
        SHORT visaType;
        LONG code;
    };
    // Types 8 and 0 both come out as 8, so that code does not identify a single VISA type.
    for (const Case& c :
         {Case{INTF_GPIB, 0}, Case{INTF_ASRL, 3}, Case{INTF_TCPIP, 5}, Case{INTF_USB, 6}, Case{8, 8}, Case{0, 8}}) {
        visa->interfaceType = c.visaType;
        LONG code = -1;
        EXPECT_EQ(S_OK, session.GetInterfaceType(&code));
        EXPECT_EQ(c.code, code);
    }
    // On failure the status passes through, and the caller's string keeps its old value.
    visa->failures["get_ResourceName"] = VISA_E_IO;
    std::string name = "unchanged";
    EXPECT_EQ(VISA_E_IO, session.GetResourceName(name));
    EXPECT_EQ("unchanged", name);
}

TEST(VisaComSessionNotOpen, VisaLevelCallsReportNotConnected)
{
    // Initialize was never called, so there is no reporter to ask, and the failed status is all
    // that can be checked.
    CVisaComSession session;
    LONG timeout = 0;
    EXPECT_TRUE(FAILED(session.GetTimeout(&timeout)));
    EXPECT_TRUE(FAILED(session.Clear()));
    int written = 0;
    EXPECT_TRUE(FAILED(session.LowLevelWriteString(std::string("x"), &written, -2)));
}

} // namespace

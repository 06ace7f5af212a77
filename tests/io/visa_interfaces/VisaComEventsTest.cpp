// Events and asynchronous transfers against a scripted resource that offers IAsyncMessage, and the refusals of
// one that does not.
#include "VisaComSessionFixture.h"

namespace {

// Drives a session's event manager and low-level interface, then reads the outcome from two
// places: what the scripted resource recorded, and what the error reporter was told. Arguments are
// compared with the recorded calls, while refusals are recognised by the reporter's status and
// text. The first fixture covers calls that get through. The second opens a plain session, where
// the asynchronous calls must fail although the session itself is open.
const char kNoAsync[] = "The VISA-COM session does not support asynchronous messaging operations.";

class VisaComEvents : public VisaComRegisterSessionFixture {
protected:
    IVisaComEventManager& Events() { return *session.get_EventManager(); }
    IVisaComLowLevelIo& LowLevel() { return *session.get_LowLevelIo(); }
};

TEST_F(VisaComEvents, HandlersAndWaitsPassTheirArgumentsOn)
{
    EXPECT_EQ(S_OK, Events().InstallHandler(kVisaEventServiceRequest, nullptr, 77, 5));
    EXPECT_EQ(S_OK, Events().UninstallHandler(kVisaEventServiceRequest, 77, 5));
    // The bogus non-null start value proves that a timed-out wait sets the output to null instead
    // of leaving it as it was.
    IEvent* event = reinterpret_cast<IEvent*>(0x1);
    EXPECT_EQ(VISA_E_TMO, Events().WaitOnEvent(250, kVisaEventIoCompletion, 0, &event));
    EXPECT_EQ(nullptr, event);
    ASSERT_EQ(3u, visa->eventCalls.size());
    EXPECT_EQ(EVENT_SERVICE_REQ, visa->eventCalls[0].type);
    EXPECT_EQ(77, visa->eventCalls[0].mechanism); // the fake keeps the user handle there
    EXPECT_EQ(5, visa->eventCalls[1].custom);
    EXPECT_EQ(EVENT_IO_COMPLETION, visa->eventCalls[2].type);
    EXPECT_EQ(250, visa->eventCalls[2].mechanism); // and the time-out here

    // With an event waiting, the same call succeeds and hands the event over through the output
    // pointer.
    visa->pendingEvent = new FakeVisaEvent(EVENT_IO_COMPLETION);
    CComPtr<IEvent> delivered;
    EXPECT_EQ(S_OK, Events().WaitOnEvent(-1, kVisaEventIoCompletion, 0, &delivered));
    ASSERT_TRUE(delivered);
    EventType type{};
    delivered->get_Type(&type);
    EXPECT_EQ(EVENT_IO_COMPLETION, type);

    EXPECT_EQ(S_OK, Events().SetMaxQueueLength(3));
    LONG length = 0;
    EXPECT_EQ(S_OK, Events().GetMaxQueueLength(&length));
    EXPECT_EQ(3, length);
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(VisaComEvents, VisaComEventFailuresPassUnchanged)
{
    // The fake is told to fail by method name. Its status must come back as it is and, unlike a
    // null argument, without a report.
    visa->failures["EnableEvent"] = VISA_E_INV_EVENT;
    EXPECT_EQ(VISA_E_INV_EVENT, Events().EnableEvent(kVisaEventTrigger, kVisaMechanismQueue, 0));
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(VisaComEvents, AsynchronousTransfersGoThroughIAsyncMessage)
{
    char buffer[16];
    LONG job = 0;
    EXPECT_EQ(S_OK, LowLevel().ReadAsync(buffer, 16, &job));
    // The job started at 0, so 7 here and 8 after the write can only have come back through the
    // output parameter.
    EXPECT_EQ(7, job);
    EXPECT_EQ((std::vector<LONG>{16}), visa->asyncReadCounts);

    EXPECT_EQ(S_OK, LowLevel().WriteAsync("*TRG\n", 5, &job));
    EXPECT_EQ(8, job);
    // The count decides what is sent, not the text: seven characters with a count of 0 are
    // recorded as an empty write, which still succeeds.
    EXPECT_EQ(S_OK, LowLevel().WriteAsync("ignored", 0, &job));
    EXPECT_EQ((std::vector<std::string>{"*TRG\n", ""}), visa->asyncWrites);
    EXPECT_EQ((std::vector<LONG>{5, 0}), visa->asyncWriteCounts);

    EXPECT_EQ(RecordingErrorReporter::kStatus, LowLevel().ReadAsync(nullptr, 16, &job));
    EXPECT_EQ("Dorvex: Null pointer passed for method 'ReadAsync', parameter 'pBuf'.", reporter.Last().text);
    // The cast selects the SAFEARRAY overload, whose message names its own parameter.
    EXPECT_EQ(RecordingErrorReporter::kStatus, LowLevel().WriteAsync(static_cast<SAFEARRAY**>(nullptr), 1, &job));
    EXPECT_EQ("Dorvex: Null pointer passed for method 'WriteAsync', parameter 'ppsaBuf'.", reporter.Last().text);
    // A negative count is reported as a failed allocation, not as an invalid value.
    EXPECT_EQ(RecordingErrorReporter::kStatus, LowLevel().WriteAsync("x", -1, &job));
    EXPECT_EQ(MSG_OUT_OF_MEMORY, reporter.Last().messageId);
    EXPECT_EQ("Could not allocate SAFEARRAY memory for WriteAsync.", reporter.Last().extra);
    // Still the two writes from above: neither refused write got as far as the resource.
    EXPECT_EQ(2u, visa->asyncWrites.size());
}

class VisaComNoAsync : public VisaComSessionFixture {
protected:
    void SetUp() override { ASSERT_EQ(S_OK, Open()); }
};

TEST_F(VisaComNoAsync, AsynchronousTransfersAreRefused)
{
    // This reference is used again after Close at the end of the test, so the interface has to
    // stay callable on a closed session.
    IVisaLowLevelIo& lowLevel = *session.get_LowLevelIo();
    char buffer[4];
    LONG job = 0;
    EXPECT_EQ(RecordingErrorReporter::kStatus, lowLevel.ReadAsync(buffer, 4, &job));
    EXPECT_EQ(kNoAsync, reporter.Last().extra);
    EXPECT_EQ(RecordingErrorReporter::kStatus, lowLevel.WriteAsync("abc", 3, &job));
    EXPECT_EQ(kNoAsync, reporter.Last().extra);

    CComPtr<IAsyncMessage> async;
    CComPtr<IRegister> registers;
    // Asking for an interface the resource lacks is no error: the getter returns S_OK with a null
    // pointer, so a caller must test the pointer as well as the status.
    EXPECT_EQ(S_OK, session.GetIAsyncMessagePointer(&async));
    EXPECT_EQ(S_OK, session.GetIRegisterPointer(&registers));
    EXPECT_FALSE(async);
    EXPECT_FALSE(registers);

    session.Close(); // also on a closed session (the reporter went with Close)
    EXPECT_TRUE(FAILED(lowLevel.ReadAsync(buffer, 4, &job)));
}

} // namespace

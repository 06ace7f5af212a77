// Queries: the command goes out with END, the reply is read, and the poll follows as each kind says.
#include <functional>

#include "TransferFixture.h"

// Each row pairs a query with a check of what it stored. The queries write to the locals below
// through reference captures, so a check means something only after its own query has run.
TEST_F(Transfers, EveryQueryKindSendsItsCommandAndReadsItsReply)
{
    struct Case {
        const char* name;
        const char* reply;
        std::function<HRESULT()> query;
        std::function<bool()> check;
        // kPollResult where the kind polls, as the poll's result replaces the query's own status;
        // S_OK where no poll follows.
        HRESULT expected;
        // Zero for the NoPoll kinds, and also for QueryNumber without the discard: ",2" is still
        // unread there, and a status query would meet it.
        int polls;
    };
    std::string text;
    BSTR wide = nullptr;
    double number = 0;
    BYTE byte = 0;
    short shorts[4] = {};
    BSTR strings[2] = {};
    LONG actual = 0;
    SAFEARRAY* array = nullptr;
    const Case cases[] = {
        {"QueryString into a string", "7452P\n", [&] { return session.QueryString("*IDN?", text, -2); },
         [&] { return text == "7452P"; }, kPollResult, 1},
        {"QueryStringNoPoll into a BSTR", "ab\n", [&] { return session.QueryStringNoPoll("*IDN?", &wide, -2); },
         [&] { return NarrowFromBstr(wide) == "ab"; }, S_OK, 0},
        {"QueryNumber without the discard", "1.5,2\n", [&] { return session.QueryNumber("READ?", &number, false, -2); },
         [&] { return number == 1.5 && Rest() == ",2"; }, S_OK, 0},
        {"QueryNumber with the discard", "255,2\n", [&] { return session.QueryNumber("READ?", &byte, true, -2); },
         [&] { return byte == 255; }, kPollResult, 1},
        {"QueryList into a caller's array", "1,2,3,4,5\n",
         [&] { return session.QueryList("DATA?", shorts, 4, &actual, ",", -2); },
         [&] { return actual == 4 && shorts[3] == 4; }, kPollResult, 1},
        {"QueryListNoPoll into BSTRs", "a,b\n",
         [&] { return session.QueryListNoPoll("DATA?", strings, 2, &actual, ",", -2); },
         [&] { return actual == 2 && NarrowFromBstr(strings[1]) == "b"; }, S_OK, 0},
        {"QueryList into a new array", "1,2,3\n", [&] { return session.QueryList("DATA?", &array, 2, ",", -2); },
         [&] {
             // The upper bound is the index of the last element, so three elements counted from 0
             // give 2.
             LONG upper = 0;
             return SafeArrayGetUBound(array, 1, &upper) == S_OK && upper == 2;
         },
         kPollResult, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.io.writes.clear();
        poller.polls = 0;
        session.io.QueueMessage(c.reply);
        EXPECT_EQ(c.expected, c.query());
        // In the row that keeps the rest, the check calls Rest(), which also takes ",2" out of the
        // way of the next row.
        EXPECT_TRUE(c.check());
        ASSERT_EQ(1u, session.io.writes.size());
        EXPECT_TRUE(session.io.writes[0].end);
        // The commands in the table carry no newline, so the session must have appended this one.
        EXPECT_EQ('\n', session.io.writes[0].data.back());
        EXPECT_EQ(c.polls, poller.polls);
        EXPECT_TRUE(session.io.AllChunksRead());
    }
    // The strings and the new array belong to the caller. The free functions accept null, so a
    // query that stored nothing does no harm here.
    SysFreeString(wide);
    SysFreeString(strings[0]);
    SysFreeString(strings[1]);
    SafeArrayDestroy(array);
}

// A null destination or an unusable element code has to be refused before the command goes out;
// otherwise the instrument would answer and its reply would be left for the next query to meet.
TEST_F(Transfers, RefusedQueryArgumentsSendNothing)
{
    const std::vector<std::function<HRESULT()>> queries = {
        [&] { return session.QueryString("*IDN?", static_cast<BSTR*>(nullptr), -2); },
        [&] { return session.QueryNumberNoPoll("READ?", static_cast<double*>(nullptr), true, -2); },
        [&] { return session.QueryList("DATA?", static_cast<LONG*>(nullptr), 3, nullptr, ",", -2); },
        [&] { return session.QueryListNoPoll("DATA?", static_cast<SAFEARRAY**>(nullptr), 5, ",", -2); },
        [&] {
            // The pointer passed is valid here, so only the element code 3 can cause the refusal.
            SAFEARRAY* array = nullptr;
            return session.QueryList("DATA?", &array, 3, ",", -2);
        },
    };
    for (std::size_t i = 0; i < queries.size(); ++i) {
        SCOPED_TRACE(i);
        reporter.reports.clear();
        EXPECT_EQ(kReported, queries[i]());
        EXPECT_EQ(1u, reporter.reports.size());
    }
    // The loop does not clear the writes and reads, so these checks cover the five calls together.
    EXPECT_TRUE(session.io.writes.empty());
    EXPECT_TRUE(session.io.reads.empty());
    EXPECT_EQ(0, poller.polls);
}

TEST_F(Transfers, EveryQueryStartsFromACleanInput)
{
    // The rest of an earlier reply in the read area, and a line the transport already holds after a raw write
    // whose reply nobody read: neither answers the next query, of either kind.
    double first = 0;
    std::string text;
    LONG answer = 0;
    const std::function<HRESULT()> queries[] = {
        [&] { return session.QueryStringNoPoll("NEXT?", text, -2); },
        [&] { return session.QueryfNoPoll("NEXT?\n", "%$Ct", &text); },
        [&] {
            HRESULT hr = session.QueryNumberNoPoll("NEXT?", &answer, true, -2);
            text = std::to_string(answer);
            return hr;
        },
    };
    for (const auto& query : queries) {
        session.io.QueueMessage("1,2\n");
        ASSERT_EQ(S_OK, session.ReadNumberNoPoll(&first, false, -2));
        int written = 0;
        EXPECT_EQ(kPollResult, session.LowLevelWrite("RAW?\n", 5, &written, -2));
        session.io.QueueMessage("3\n");
        // Set while "3\n" is the newest chunk: it counts as arrived, whereas "42\n", queued next,
        // comes only as the reply to the query.
        session.io.arrivedChunks = 1;
        session.io.QueueMessage("42\n");
        EXPECT_EQ(S_OK, query());
        EXPECT_EQ("42", text);
        EXPECT_TRUE(session.io.AllChunksRead());
    }
}

TEST_F(Transfers, EveryQueryDropsWhatHasArrivedBeforeItsCommand)
{
    // After a reply read whole the session believes nothing is left, but a meter may send what nobody asked for: a
    // second reply to the last query is dropped, not read as the next one's.
    double value = 0;
    session.io.QueueMessage("1\n");
    ASSERT_EQ(S_OK, session.QueryNumberNoPoll("READ?", &value, true, -2));
    // The stray line carries 1 and the true reply 2, so the value tells which was read. Three
    // rounds show that dropping one line leaves the session ready to drop the next.
    for (int i = 0; i < 3; ++i) {
        session.io.QueueMessage("1\n");
        session.io.arrivedChunks = 1;
        session.io.QueueMessage("2\n");
        EXPECT_EQ(S_OK, session.QueryNumberNoPoll("READ?", &value, true, -2));
        EXPECT_EQ(2.0, value);
        EXPECT_TRUE(session.io.AllChunksRead());
    }
}

TEST_F(Transfers, AQueryTimeOutCoversTheWholeCall)
{
    session.io.QueueMessage("5\n");
    LONG value = 0;
    EXPECT_EQ(kPollResult, session.QueryNumber("READ?", &value, true, 700));
    // One call, one deadline: the write and the read run under what is left of it, handed to each transfer, and
    // the session's own time-out is never changed for it.
    EXPECT_TRUE(FakeLowLevelIo::WithinTimeout(session.io.writes.front().timeout, 700));
    EXPECT_TRUE(FakeLowLevelIo::WithinTimeout(session.io.reads.front().timeout, 700));
    // The write comes first, so the read has the same or less of the 700 left: if the write used
    // 20, at most 680 remain.
    EXPECT_LE(session.io.reads.front().timeout, session.io.writes.front().timeout);
    EXPECT_TRUE(session.timeoutChanges.empty());
}

// A plain TEST, since the fixture would connect its session in SetUp; here the session is never
// initialized.
TEST(TransfersUnconnected, QueriesWithoutAConnectionSendNothing)
{
    constexpr HRESULT kNotConnected = static_cast<HRESULT>(0x8004701DL);
    FakeIoSession other;
    std::string text;
    double number = 0;
    LONG value = 0;
    SAFEARRAY* array = nullptr;
    // A connected session refuses the null BSTR pointer with a report. Getting kNotConnected for
    // it here shows that the connection is checked before the arguments.
    const std::vector<std::function<HRESULT()>> queries = {
        [&] { return other.QueryString("*IDN?", text, -2); },
        [&] { return other.QueryString("*IDN?", static_cast<BSTR*>(nullptr), -2); },
        [&] { return other.QueryNumber("READ?", &number, true, -2); },
        [&] { return other.QueryList("DATA?", &array, 9, ",", -2); },
        [&] { return other.Queryf("READ?", "%lf", &number); },
        [&] { return other.QueryfWithTimeout("READ?", "%ld", 500, &value); },
    };
    for (const auto& query : queries) {
        EXPECT_EQ(kNotConnected, query());
    }
    EXPECT_TRUE(other.io.writes.empty());
    EXPECT_TRUE(other.timeoutChanges.empty());
}

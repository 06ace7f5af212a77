// The command operations on the heads of the command lists, and the convenience queries.

#include "NodeIoFixture.h"

#include <functional>

namespace {

// Checks how a node turns its command lists, formats and arguments into session traffic. A test
// opens a CCommandScope, which puts a command and optionally a reply format at the head of the
// lists, and then calls the node while that scope is alive. Replies are queued in the order they
// will be read, a query's own reply before the one for "*ESR?". session.Commands() shows the text
// written, while session.calls shows typed reads and queries with their flush flag and time-out.
constexpr HRESULT kUnexpectedResponse = static_cast<HRESULT>(0x80047059);

struct SendCase {
    const char* name;
    std::function<HRESULT(CNode&)> send;
    // Whether this form sends "*ESR?" once polling is switched on; the NoPoll forms must not, even
    // then.
    bool pollsWhenAsked;
};

class SendCommandTest : public NodeIoTest, public ::testing::WithParamInterface<SendCase> {};

TEST_P(SendCommandTest, SendsTheHeadCommandAndPollsOnlyInThePlainForm)
{
    PollStatus(true);
    // Answers the poll; the NoPoll forms leave it unread.
    session.io.QueueMessage("0\n");
    {
        // Present only to be passed over: the innermost scope supplies the command, so "OUTER"
        // must not be written.
        CCommandScope outer(Node(), "OUTER");
        CCommandScope scope(Node(), "SPEED %d");
        EXPECT_EQ(GetParam().send(Node()), S_OK);
    }
    const Strings expected = GetParam().pollsWhenAsked ? Strings{"SPEED 4", "*ESR?"} : Strings{"SPEED 4"};
    EXPECT_EQ(session.Commands(), expected);
}

// The plain forms send the head as it is; the Args forms use it as a format.
HRESULT SendHead(CNode& node, HRESULT (CNode::*send)())
{
    // Opens a further scope above the test's own, because a plain send would write "SPEED %d" with
    // its conversion unfilled.
    CCommandScope scope(node, "SPEED 4");
    return (node.*send)();
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SendCommandTest,
    ::testing::Values(SendCase{"Plain", [](CNode& n) { return SendHead(n, &CNode::SendCommand); }, true},
                      SendCase{"NoPoll", [](CNode& n) { return SendHead(n, &CNode::SendCommandNoPoll); }, false},
                      SendCase{"Args", [](CNode& n) { return n.SendCommandArgs(0, 4); }, true},
                      SendCase{"ArgsNoPoll", [](CNode& n) { return n.SendCommandArgsNoPoll(0, 4); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeIoTest, QueryCommandFeedsOneArgumentListToCommandAndReply)
{
    PollStatus(true);
    // The first reply answers the query, the second the status poll that follows it.
    session.io.QueueMessage("42\n");
    session.io.QueueMessage("0\n");
    int reading = 0;
    {
        CCommandScope scope(Node(), "RANGE? %d", "%d");
        // The conversions take the arguments in turn, command first: 3 fills "RANGE? %d", then the
        // reply's "%d" stores 42 through the pointer.
        EXPECT_EQ(Node().QueryCommand(-2, 3, &reading), S_OK);
    }
    EXPECT_EQ(reading, 42);
    EXPECT_EQ(session.Commands(), (Strings{"RANGE? 3", "*ESR?"}));
}

TEST_F(NodeIoTest, QueryCommandWithoutConversionsInTheCommand)
{
    session.io.QueueMessage("-7\n");
    int reading = 0;
    CCommandScope scope(Node(), "READ?", "%d");
    // The command takes no argument, so the first one already belongs to the reply format.
    EXPECT_EQ(Node().QueryCommand(-2, &reading), S_OK);
    EXPECT_EQ(reading, -7);
    EXPECT_EQ(session.Commands(), (Strings{"READ?"}));
}

// The head and its reply are one query of the session, under the member's time-out.
TEST_F(NodeIoTest, TypedCommandQueriesAreOneQueryWithTheirTimeout)
{
    session.io.QueueMessage("2.5\n");
    double value = 0;
    CCommandScope scope(Node(), "VAL?");
    EXPECT_EQ(Node().QueryCommandDouble(&value, 700), S_OK);
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(session.calls, (Strings{"QueryNumber<double> VAL? flush=1 t=700"}));
}

struct BooleanCase {
    const char* reply;
    bool nullMember;
    HRESULT expected;
    // Expected output, also on failure: an unrecognized reply leaves VARIANT_FALSE.
    VARIANT_BOOL value;
};

class QueryBooleanTest : public NodeIoTest, public ::testing::WithParamInterface<BooleanCase> {};

TEST_P(QueryBooleanTest, ConvertsTheReplyWithTheMembersTable)
{
    const BooleanCase& c = GetParam();
    // Gives the driver the model that the converter is later checked to have received.
    driver->SetIdentityReply("Brevalon", "7452", "1", "2");
    session.io.QueueMessage(std::string(c.reply) + "\n");
    // The current member decides which table is used: "NULL" is true under one context and
    // unrecognized under the other.
    CFakeCall call(*driver, c.nullMember ? nullMember : otherMember);
    CCommandScope scope(Node(), "NULL?");
    // Starts as true, so the failing rows prove that the output is overwritten.
    VARIANT_BOOL value = VARIANT_TRUE;
    EXPECT_EQ(Node().QueryCommandBoolean(&value, -2), c.expected);
    EXPECT_EQ(value, c.value);
    if (c.expected == S_OK) {
        EXPECT_EQ(driver->nullConverter.lastModel, "7452");
    } else {
        EXPECT_EQ(ErrorInfoProbe::Take().description,
                  std::string("Dorvex: Unexpected response from the instrument.\r\nMethod ") +
                      (c.nullMember ? "IDorvex.Null" : "IDorvex.Other") + " received unrecognized string '" + c.reply +
                      "'.");
    }
}

// The match is case-sensitive: "NULL" is recognized, "null" is not.
INSTANTIATE_TEST_SUITE_P(Replies, QueryBooleanTest,
                         ::testing::Values(BooleanCase{"NULL", true, S_OK, VARIANT_TRUE},
                                           BooleanCase{"NULLOFF", true, S_OK, VARIANT_FALSE},
                                           BooleanCase{"null", true, kUnexpectedResponse, VARIANT_FALSE},
                                           BooleanCase{"NULL", false, kUnexpectedResponse, VARIANT_FALSE}));

TEST_F(NodeIoTest, QueryBooleanWithoutOutputIsAPointerError)
{
    CCommandScope scope(Node(), "NULL?");
    // The pointer is checked before any traffic, so no reply is left waiting in the instrument.
    EXPECT_EQ(Node().QueryCommandBoolean(nullptr, -2), E_POINTER);
    EXPECT_TRUE(session.io.writes.empty());
}

TEST_F(NodeIoTest, QueryResponseStringSendsTheCommandAsText)
{
    session.io.QueueMessage("ready\n");
    std::string reply;
    // The command is not used as a format here, so its percent signs go out unchanged.
    EXPECT_EQ(Node().QueryResponseString("DISP %s%d", reply, 100, -2), S_OK);
    EXPECT_EQ(reply, "ready");
    EXPECT_EQ(session.Commands(), (Strings{"DISP %s%d"}));
}

TEST_F(NodeIoTest, QueryNumbersPassCommandFlushAndTimeout)
{
    // Each row has its own command and time-out, so a value passed to the wrong place shows up in
    // the recorded call. The negative time-out is handed on unchanged too.
    const std::vector<std::pair<std::function<HRESULT(CNode&)>, std::string>> cases = {
        {[](CNode& n) {
             BYTE v;
             return n.QueryByte("B?", &v, 1000);
         },
         "QueryNumber<byte> B? flush=1 t=1000"},
        {[](CNode& n) {
             SHORT v;
             return n.QueryShort("S?", &v, 1100);
         },
         "QueryNumber<short> S? flush=1 t=1100"},
        {[](CNode& n) {
             LONG v;
             return n.QueryLong("L?", &v, 1200);
         },
         "QueryNumber<long> L? flush=1 t=1200"},
        {[](CNode& n) {
             float v;
             return n.QueryFloat("F?", &v, 1300);
         },
         "QueryNumber<float> F? flush=1 t=1300"},
        {[](CNode& n) {
             double v;
             return n.QueryDouble("D?", &v, -1);
         },
         "QueryNumber<double> D? flush=1 t=-1"},
    };
    for (const auto& [query, expected] : cases) {
        session.calls.clear();
        session.io.QueueMessage("1\n");
        EXPECT_EQ(query(Node()), S_OK);
        EXPECT_EQ(session.calls, Strings{expected});
    }
}

TEST_F(NodeIoTest, FormattedQueriesWriteTheFormatThenRead)
{
    // The fake's typed read returns this number, so no message is queued for the first query.
    session.numberToRead = 9;
    LONG value = 0;
    // The trailing arguments fill the format: 2 and "FAST" give "MEAS? 2,FAST".
    EXPECT_EQ(Node().QueryFormattedLong("MEAS? %d,%s", &value, 0, 2, "FAST"), S_OK);
    EXPECT_EQ(value, 9);
    EXPECT_EQ(session.Commands(), (Strings{"MEAS? 2,FAST"}));
    // Unlike QueryLong, this is a write followed by a separate read, so a ReadNumber is recorded
    // and no QueryNumber.
    EXPECT_EQ(session.calls, (Strings{"ReadNumber<long> flush=1 t=-2"}));

    session.io.QueueMessage("7452P\n");
    std::string text;
    EXPECT_EQ(Node().QueryFormattedString("MOD%s?", text, 0, "EL"), S_OK);
    EXPECT_EQ(text, "7452P");
}

TEST_F(NodeIoTest, ReadWithoutTerminatorRestoresTheTerminatorAlsoAfterAFailure)
{
    // A known terminator to compare with after each read, the failing one included.
    session.SetReadTerminator("\r\n");
    std::string text;
    EXPECT_TRUE(FAILED(Node().ReadStringWithTerminator(text, 0, -2, false))); // nothing to read
    EXPECT_EQ(session.GetReadTerminator(), "\r\n");

    session.io.QueueMessage("abc\r\n");
    EXPECT_EQ(Node().ReadStringWithTerminator(text, 0, -2, false), S_OK);
    // With the terminator switched off for this read, CR LF stays in the text as data.
    EXPECT_EQ(text, "abc\r\n");
    EXPECT_EQ(session.GetReadTerminator(), "\r\n");
}

TEST_F(NodeIoTest, StatusByteIsSignExtended)
{
    // 0x8000 has the top bit of a short set, so widening it to LONG gives -32768 and not 32768.
    session.statusByte = static_cast<short>(0x8000);
    LONG status = 0;
    EXPECT_EQ(Node().ReadStatusByte(&status), S_OK);
    EXPECT_EQ(status, -32768);
}

} // namespace

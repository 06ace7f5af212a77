// The record of the line, fed as a channel feeds it: replies joined into one stream, cut where they arrive and read in
// every size, each read stopping at the termination character, its count or the end of what has arrived. Whatever the
// cuts, each reply comes out whole, as one, and a definite block's line ends end nothing.
#include "io/session/ReplyRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Stream {
    const char* name;
    std::vector<std::string> replies;
};

const Stream kStreams[] = {
    {"Lines", {"+1.0\r\n", "0\r\n", "\r\n"}},
    // A message end at a block's last data byte ends the reply; the line end behind it is a blank of its own.
    {"BlockWithLineEnds", {"#16\n+5.0\n", "\r\n", "+2.0\r\n"}},
    {"BlockThenItsLineEnd", {"#13abc\r\n", "1\n"}},
    {"LongHeader", {"#210\n\n\n\n\n\n\n\n\n\n", "\n", "#15\n\n\n\n\n", "1\n"}},
    {"EmptyBlock", {"#10\r\n", "#3000\n", "x\n"}},
    {"HashThatIsNoHeader", {"#x\n", "#1\n", "#2a\n", "1\n"}},
    {"Indefinite", {"#0ab\n", "1\n"}},
};

// Reads the stream in reads of at most `size`, stopping at LF and where arrivals end (cut at `a` and `b`); returns
// the replies the record ended, each the bytes taken for it.
std::vector<std::string> ReadAll(const std::string& stream, std::size_t size, std::size_t a, std::size_t b,
                                 CReplyRecord& record)
{
    std::vector<std::string> replies;
    std::string current;
    std::size_t at = 0;
    while (at < stream.size()) {
        const std::size_t arrived = at < a ? a : at < b ? b : stream.size();
        std::size_t n = std::min(size, arrived - at);
        const std::size_t lf = stream.find('\n', at);
        bool ended = false;
        if (lf != std::string::npos && lf < at + n) {
            n = lf - at + 1;
            ended = true;
        }
        const std::string_view piece(stream.data() + at, n);
        current += piece;
        at += n;
        if (record.Took(piece, ended, ReplyOwner::Program)) {
            replies.push_back(current);
            current.clear();
        } else {
            EXPECT_TRUE(record.InReply());
            EXPECT_EQ(record.Owner(), ReplyOwner::Program);
            EXPECT_EQ(record.Taken(), current.size());
        }
    }
    EXPECT_TRUE(current.empty()) << "left open: " << current;
    return replies;
}

TEST(ReplyRecord, EveryReplyComesOutWholeHoweverReadsCutIt)
{
    for (const Stream& s : kStreams) {
        SCOPED_TRACE(s.name);
        std::string stream;
        for (const std::string& reply : s.replies) {
            stream += reply;
        }
        // The first cut that splits a reply wrongly is told; the next stream then runs.
        const auto firstWrongCut = [&] {
            for (std::size_t size = 1; size <= stream.size(); ++size) {
                for (std::size_t a = 1; a <= stream.size(); ++a) {
                    for (std::size_t b = a; b <= stream.size(); ++b) {
                        CReplyRecord record;
                        if (ReadAll(stream, size, a, b, record) != s.replies || record.InReply()) {
                            return "read size " + std::to_string(size) + ", cut at " + std::to_string(a) + " and " +
                                   std::to_string(b);
                        }
                    }
                }
            }
            return std::string();
        };
        EXPECT_EQ(firstWrongCut(), "");
    }
}

TEST(ReplyRecord, OnlyAnIndefiniteBlockLeavesItsRestPossible)
{
    CReplyRecord record;
    EXPECT_TRUE(record.Took("#0ab\n", true, ReplyOwner::Program));
    EXPECT_TRUE(record.IndefiniteEnded());
    EXPECT_TRUE(record.Took("1\n", true, ReplyOwner::Driver));
    EXPECT_FALSE(record.IndefiniteEnded());
    EXPECT_TRUE(record.Took("#15abcde\n", true, ReplyOwner::Driver));
    EXPECT_FALSE(record.IndefiniteEnded());
}

TEST(ReplyRecord, AReplyReadInPartStaysItsReadersUntilSomeoneMovesOn)
{
    CReplyRecord record;
    EXPECT_FALSE(record.Took("#45", false, ReplyOwner::Program));
    EXPECT_FALSE(record.Took("000" + std::string(97, 'x'), false, ReplyOwner::Program));
    EXPECT_EQ(record.Owner(), ReplyOwner::Program);
    EXPECT_EQ(record.BlockLeft(), 4903U);
    record.Abandon();
    EXPECT_EQ(record.Owner(), ReplyOwner::Nobody);
    EXPECT_EQ(record.BlockLeft(), 4903U) << "its rest is still counted";
    record.Restart();
    EXPECT_FALSE(record.InReply());
    // After a proof the next reply is one of its own, not the old block's data.
    EXPECT_TRUE(record.Took("BREVALON,7452P\n", true, ReplyOwner::Program));
}

TEST(ReplyRecord, BytesAFailedReadDroppedMakeTheRestNobodys)
{
    CReplyRecord record;
    record.Lost("");
    EXPECT_FALSE(record.InReply()) << "nothing of a reply came: nothing is lost";
    record.Lost("+4.2");
    EXPECT_TRUE(record.InReply());
    EXPECT_EQ(record.Owner(), ReplyOwner::Nobody);
    EXPECT_TRUE(record.Took("5E+00\r\n", true, ReplyOwner::Nobody));

    EXPECT_FALSE(record.Took("+1", false, ReplyOwner::Driver));
    record.Lost("");
    EXPECT_EQ(record.Owner(), ReplyOwner::Nobody) << "the head the reader took is gone with the failed read";
}

// What was sent, cut anywhere into parts: each line that asks owes one reply with a field per asking unit.
TEST(ReplyRecord, LinesSentOweOneReplyEachWithAFieldPerQuery)
{
    struct Case {
        const char* sent;
        std::vector<int> fields;
    };
    const Case cases[] = {
        {"*IDN?\n", {1}},
        {"*RST;*OPC?\n", {1}},
        {"*OPC?;*OPC?;*OPC?\n", {3}},
        {"VDC 10V\nREAD?\n\n", {1}},
        {"READ?\nREAD?\nEER?;*ESR?\n", {1, 1, 2}},
        {"READ?", {1}}, // the message's end closes the line
        {"?;;?x;y\n", {2}},
    };
    for (const Case& c : cases) {
        const std::string sent = c.sent;
        for (std::size_t cut = 0; cut <= sent.size(); ++cut) {
            SCOPED_TRACE(std::string(c.sent) + " cut at " + std::to_string(cut));
            CReplyRecord record;
            record.Sent(std::string_view(sent).substr(0, cut), false, true);
            record.Sent(std::string_view(sent).substr(cut), true, true);
            std::vector<int> fields;
            for (const CReplyRecord::Owed& line : record.OwedLines()) {
                fields.push_back(line.fields);
                EXPECT_TRUE(line.program);
            }
            EXPECT_EQ(fields, c.fields);
        }
    }
    CReplyRecord record;
    record.Sent("*IDN?", false, false);
    record.LineBroken();
    record.Sent("\n", true, false);
    EXPECT_TRUE(record.OwedLines().empty()) << "a line a failed write broke asks nothing";
}

} // namespace

// The proof's bookkeeping: the count each proof takes, when no proof may be sent, and which proof a marker reply
// answers, driven by short scripts of what was sent, answered and cut.
#include "io/session/ProofLedger.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

namespace {

// A script: "q3" a line asking 3 replies, "p2" a proof of 2 fields, "a1" a line of 1 owed again before all others,
// "s2" the 2 oldest lines settled, "c" a read stopped inside a reply.
CProofLedger Played(const std::string& script)
{
    CProofLedger ledger;
    std::istringstream steps(script);
    std::string step;
    while (steps >> step) {
        const int n = step.size() > 1 ? std::stoi(step.substr(1)) : 0;
        switch (step[0]) {
        case 'q':
            ledger.Owe(n, false);
            break;
        case 'p':
            ledger.Owe(n, true);
            break;
        case 'a':
            ledger.OweAgain(n, false);
            break;
        case 's':
            ledger.Settle(static_cast<std::size_t>(n));
            break;
        case 'c':
            ledger.Cut();
            break;
        default:
            ADD_FAILURE() << "bad step " << step;
        }
    }
    return ledger;
}

std::string Proofs(int count, int from)
{
    std::string script;
    for (int i = 0; i < count; ++i)
        script += " p" + std::to_string(from + i);
    return script;
}

constexpr int kAtMost = 42; // what 256 bytes hold of "*OPC?;"
constexpr int kFast = kAtMost;

using Step = CProofLedger::Step;

struct ChooseRow {
    const char* name;
    std::string script;
    int inTime;
    Step step;
    int fields; // when sent
};

TEST(ProofLedgerTest, ChoosesTheSmallestCountNoOwedLineCouldAnswerWith)
{
    const ChooseRow rows[] = {
        {"nothing owed", "", kFast, Step::Send, 2},
        {"one reading owed", "q1", kFast, Step::Send, 2},
        {"above a line of three queries", "q3", kFast, Step::Send, 4},
        {"above a line owed again", "p2 s1 a5", kFast, Step::Send, 6},
        {"a late proof keeps its count", "q1 p2", kFast, Step::Send, 3},
        {"an answered proof frees its count", "q1 p2 p3 s2", kFast, Step::Send, 2},
        {"every proof late: two counts in turn", "q1 p2 p3 s2 p2 s1", kFast, Step::Send, 3},
        {"a gap between owed proofs", "p2 p4", kFast, Step::Send, 3},
        {"above a line sent before the proofs", "q4 p5 p7", kFast, Step::Send, 6},
        {"a cut proof may show any smaller count", "p2 p4 c", kFast, Step::Send, 5},
        {"a cut leaves later proofs alone", "p4 c p5", kFast, Step::Send, 6},
        {"a settled cut proof frees the counts below it", "p4 c s1", kFast, Step::Send, 2},
        {"the most proofs owed", "q1" + Proofs(CProofLedger::kMostProofs, 2), kFast, Step::Wait, 0},
        {"one fewer than the most", "q1" + Proofs(CProofLedger::kMostProofs - 1, 2), kFast, Step::Send,
         CProofLedger::kMostProofs + 1},
        {"longer than the line carries in time, a proof owed", "p2 p3", 3, Step::Wait, 0},
        {"just what the line carries in time", "p2", 3, Step::Send, 3},
        {"longer than in time but nothing owed that waits", "q5", 3, Step::Send, 6},
        {"longer than in time past a cut: waiting might never end", "p2 p3 c", 3, Step::Send, 4},
        {"longer than any proof, a cut proof owed", "p42 c", kFast, Step::Wait, 0},
        {"a line longer than any proof", "q" + std::to_string(kAtMost), kFast, Step::Unprovable, 0},
        {"a line as long as a proof may out-count", "q" + std::to_string(kAtMost - 1), kFast, Step::Send, kAtMost},
    };
    for (const ChooseRow& row : rows) {
        SCOPED_TRACE(row.name);
        const CProofLedger::Next next = Played(row.script).Choose(row.inTime, kAtMost);
        EXPECT_EQ(next.step, row.step);
        if (row.step == Step::Send) {
            EXPECT_EQ(next.fields, row.fields);
        }
    }
}

struct AnswerRow {
    const char* name;
    const char* script;
    int fields; // of the marker reply read
    std::size_t settles;
};

TEST(ProofLedgerTest, AMarkerReplySettlesOnlyThroughAProofItSurelyAnswers)
{
    const AnswerRow rows[] = {
        {"the one proof", "q1 p2", 2, 2},
        {"the newest proof", "q1 p2 p3", 3, 3},
        {"an older proof: what came before it", "q1 p2 p3", 2, 2},
        {"a reused count after a larger one", "q1 p2 p3 s2 p2", 2, 2},
        {"the larger one before the reused count", "q1 p2 p3 s2 p2", 3, 1},
        {"no proof of that count", "q1 p2", 3, 0},
        {"a count a line's reply may show", "q3 p2", 2, 0},
        {"a proof chosen before a larger one was cut", "p5 p3 c", 3, 0},
        {"the cut proof itself", "p5 p3 c", 5, 1},
        {"nothing owed", "", 2, 0},
    };
    for (const AnswerRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Played(row.script).Answers(row.fields), row.settles);
    }
}

TEST(ProofLedgerTest, TellsWhichCountsAProofAwaits)
{
    const CProofLedger ledger = Played("q3 p4 p2");
    EXPECT_TRUE(ledger.Awaits(2));
    EXPECT_TRUE(ledger.Awaits(4));
    EXPECT_FALSE(ledger.Awaits(3)) << "a line's count is no proof's";
    EXPECT_EQ(ledger.Proofs(), 2);
    EXPECT_EQ(ledger.Owed(), 3U);
}

// Whatever happens to the line, a proof sent is one its reply alone may answer (no line owed before it could show
// its count), and it fits what it was allowed: the time-out's fields unless nothing but waiting were left.
TEST(ProofLedgerTest, EveryProofSentIsOneNoEarlierLineCouldAnswer)
{
    std::mt19937 random(65);
    for (int run = 0; run < 200; ++run) {
        CProofLedger ledger;
        const int inTime = 2 + static_cast<int>(random() % 20);
        const bool cuts = run % 2 == 0;
        for (int step = 0; step < 200; ++step) {
            switch (random() % 6) {
            case 0:
                ledger.Owe(1 + static_cast<int>(random() % 4), false);
                break;
            case 1:
                ledger.Settle(random() % 3);
                break;
            case 2:
                if (cuts && random() % 8 == 0)
                    ledger.Cut();
                break;
            default: {
                const CProofLedger::Next next = ledger.Choose(inTime, kAtMost);
                if (next.step != Step::Send)
                    break;
                ASSERT_TRUE(next.fields <= inTime || ledger.Proofs() == 0 || cuts) << "run " << run << " step " << step;
                ASSERT_LE(next.fields, kAtMost);
                ledger.Owe(next.fields, true);
                ASSERT_EQ(ledger.Answers(next.fields), ledger.Owed()) << "run " << run << " step " << step;
            }
            }
        }
    }
}

} // namespace

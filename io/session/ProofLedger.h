#pragma once

#include <cstddef>
#include <deque>

// What the proof of step has to know about the lines still owed a reply, oldest first, and the choices made from it:
// how many fields the next proof asks for, whether one may be sent now, and which proof a marker reply answers. No
// I/O and no clock: the exchange sends, reads and waits around it.
//
// A line asking f replies may answer with any count of fields from 1 to f: its whole reply, or the rest of one a read
// stopped inside. A proof of k fields answers with exactly k, unless a read may have stopped inside its reply (Cut):
// from then on it counts as any line. A new proof takes a count that no owed line could answer with: at least 2 (one
// field is any single reply's), above every line's that counts as any line, and none an owed proof holds. An answered
// proof frees its count, so a meter that answers every proof late keeps reusing the same few counts.
// A marker reply of c fields answers the owed proof of c fields only while no line owed before that proof could
// answer with c; a cut found after the proof was sent may make that so, and the reply then settles nothing.
class CProofLedger {
public:
    // Unanswered proofs after which no new one is sent until their answers come.
    static constexpr int kMostProofs = 32;

    enum class Step {
        Send,      // send a proof of `fields`
        Wait,      // a proof is owed and no new one may be sent: wait for the answers
        Unprovable // nothing is owed that a proof could wait for, and no proof can out-count the owed lines
    };
    struct Next {
        Step step;
        int fields;
    };

    // A line sent that asks `fields` replies, the newest.
    void Owe(int fields, bool proof);
    // A line owed again before all others (its reply goes on).
    void OweAgain(int fields, bool proof);
    // The `count` oldest lines are answered or their replies dropped.
    void Settle(std::size_t count);
    // A read may have stopped inside an owed proof's reply: the rest of any of them may still come.
    void Cut();

    std::size_t Owed() const { return m_lines.size(); }
    int Proofs() const { return m_proofs; }
    // Whether an owed proof asks for `fields` replies.
    bool Awaits(int fields) const;

    // The next proof: `inTime` is the most fields a proof and its reply carry within the time-out, `atMost` the most
    // any proof line may hold. A longer proof than `inTime` is sent only when no proof is owed, or a cut one is
    // (waiting alone might never bring the session back); past `atMost`, or with kMostProofs owed, the session waits
    // for the owed proofs instead.
    Next Choose(int inTime, int atMost) const;
    // How many of the oldest lines a reply of `fields` marker fields settles: up to and with the proof it answers, or
    // 0 when it answers none for sure.
    std::size_t Answers(int fields) const;

private:
    struct Line {
        int fields;
        bool proof;
        bool cut = false;
    };
    // Whether the line's reply, whole or a rest, may show `fields` fields.
    static bool MayShow(const Line& line, int fields);

    std::deque<Line> m_lines;
    int m_proofs = 0;
};

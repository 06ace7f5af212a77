#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

// Who a reply being received belongs to: the driver's reader, the program's direct reads, or nobody (its reader left
// it, or a failed read dropped part of it, so its rest may only be dropped).
enum class ReplyOwner : std::uint8_t { Nobody, Driver, Program };

// The record of the line at the level of bytes, with no I/O and no clock: what was sent and is still owed a reply,
// and of the reply being received, where it began, where it ends and whose it is. The exchange feeds it every byte
// it sends and every byte a read takes, however the reads cut them.
//
// - Sent: a line (cut at LF; a message's end closes its last line) asks for a reply when one of its ';'-separated
//   units holds a '?', and its reply has one field per such unit.
// - Received: a reply ends at the message end the channel reports, except inside a definite block ("#", a digit n
//   from 1 to 9, n digits of length, then that many data bytes, however the reads cut header and data), whose data
//   bytes end nothing. "#0" starts an indefinite block, which only END could end; the channel cannot show it, so the
//   reply ends at the next message end and IndefiniteEnded says the rest may still come.
class CReplyRecord {
public:
    // A line whose reply may still come.
    struct Owed {
        std::uint16_t fields;
        bool proof;
        bool program; // sent by the program for its own direct reads
    };

    // ---- what was sent ----
    // Bytes of a message that went out; `ends`: the message ended with them. Returns how many owed lines they
    // closed (appended at the back).
    std::size_t Sent(std::string_view bytes, bool ends, bool program);
    // A write failed: nothing of the line being sent stands any more.
    void LineBroken();
    const std::deque<Owed>& OwedLines() const { return m_owed; }
    std::deque<Owed>& OwedLines() { return m_owed; }
    // The oldest owed line is the program's: the next reply is its.
    bool ProgramFirst() const { return !m_owed.empty() && m_owed.front().program; }

    // ---- what is received ----
    // Bytes a read took, and whether the channel said a message ended with them. Starts a reply for `reader` when
    // none is open. True when the reply ends with them.
    bool Took(std::string_view bytes, bool messageEnded, ReplyOwner reader);
    // Bytes of the current reply that a failed read dropped: its rest is nobody's.
    void Lost(std::string_view bytes);
    // Whoever read the current reply moved on: its rest is nobody's.
    void Abandon()
    {
        if (InReply()) {
            m_owner = ReplyOwner::Nobody;
        }
    }
    // In step: nothing of an earlier reply can come any more.
    void Restart();

    bool InReply() const { return m_frame != Frame::Start; }
    ReplyOwner Owner() const { return m_owner; }
    // Bytes of the current reply taken so far.
    std::size_t Taken() const { return m_taken; }
    // Data bytes of a definite block still to come.
    std::size_t BlockLeft() const { return m_frame == Frame::Data ? m_blockLeft : 0; }
    // The last reply that ended was an indefinite block: its rest may still come.
    bool IndefiniteEnded() const { return m_indefiniteEnded; }

private:
    enum class Frame : std::uint8_t { Start, Hash, Digits, Data, Tail, Line, Indefinite };
    void Step(std::string_view& bytes);

    std::deque<Owed> m_owed;
    int m_lineFields = 0;
    bool m_unitAsks = false;

    Frame m_frame = Frame::Start;
    ReplyOwner m_owner = ReplyOwner::Nobody;
    std::size_t m_taken = 0;
    int m_digitsLeft = 0;
    std::size_t m_blockLeft = 0;
    bool m_indefiniteEnded = false;
};

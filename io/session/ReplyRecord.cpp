// The record of what is owed and of where the reply being received ends.
#include "io/session/ReplyRecord.h"

#include <algorithm>
#include <limits>

// The counts live in members, so a line split over several calls is still counted as one. "A?;B
// 1;C?" closed by LF is owed 2 fields; a line without '?' adds nothing.
std::size_t CReplyRecord::Sent(std::string_view bytes, bool ends, bool program)
{
    const std::size_t before = m_owed.size();
    const auto closeUnit = [this] {
        m_lineFields += m_unitAsks ? 1 : 0;
        m_unitAsks = false;
    };
    const auto closeLine = [&] {
        closeUnit();
        if (m_lineFields > 0) {
            m_owed.push_back({static_cast<std::uint16_t>(std::min(m_lineFields, 0xFFFF)), false, program});
        }
        m_lineFields = 0;
    };
    for (const char c : bytes) {
        if (c == '\n') {
            closeLine();
        } else if (c == ';') {
            closeUnit();
        } else if (c == '?') {
            m_unitAsks = true;
        }
    }
    // After a final LF the line is already closed and its count zero, so closing again adds
    // nothing.
    if (ends) {
        closeLine();
    }
    return m_owed.size() - before;
}

// Lines already closed stay in m_owed; only the unfinished line's counts go.
void CReplyRecord::LineBroken()
{
    m_lineFields = 0;
    m_unitAsks = false;
}

void CReplyRecord::Step(std::string_view& bytes)
{
    // One framing step: consumes what the current state decides about.
    const char c = bytes.front();
    switch (m_frame) {
    case Frame::Start:
        m_frame = c == '#' ? Frame::Hash : Frame::Line;
        bytes.remove_prefix(1);
        return;
    case Frame::Hash:
        if (c == '0') {
            m_frame = Frame::Indefinite;
        } else if (c >= '1' && c <= '9') {
            m_frame = Frame::Digits;
            m_digitsLeft = c - '0';
            m_blockLeft = 0;
        } else {
            m_frame = Frame::Line;
        }
        bytes.remove_prefix(1);
        return;
    case Frame::Digits:
        // The byte is left unconsumed, so the loop in Took passes it in again under Frame::Line.
        if (c < '0' || c > '9') {
            m_frame = Frame::Line; // no header after all: a line that starts with '#'
            return;
        }
        // The cap keeps the next multiplication by ten from overflowing.
        m_blockLeft = std::min(m_blockLeft * 10 + static_cast<std::size_t>(c - '0'),
                               std::numeric_limits<std::size_t>::max() / 16);
        bytes.remove_prefix(1);
        // "#15hello" enters Data with 5 bytes left, while "#10" goes straight to Tail.
        if (--m_digitsLeft == 0) {
            m_frame = m_blockLeft > 0 ? Frame::Data : Frame::Tail;
        }
        return;
    case Frame::Data: {
        const std::size_t n = std::min(bytes.size(), m_blockLeft);
        m_blockLeft -= n;
        bytes.remove_prefix(n);
        if (m_blockLeft == 0) {
            m_frame = Frame::Tail;
        }
        return;
    }
    // No byte value ends these frames; Took closes them at the message end.
    case Frame::Tail:
    case Frame::Line:
    case Frame::Indefinite:
        bytes = {};
        return;
    }
}

bool CReplyRecord::Took(std::string_view bytes, bool messageEnded, ReplyOwner reader)
{
    // The reader matters only when a reply opens; later calls keep the owner. A message end
    // without bytes opens and closes an empty reply at once.
    if (!InReply()) {
        if (bytes.empty() && !messageEnded) {
            return false;
        }
        m_owner = reader;
        m_taken = 0;
        m_indefiniteEnded = false;
    }
    m_taken += bytes.size();
    while (!bytes.empty()) {
        Step(bytes);
    }
    // When the last data byte arrives together with the message end, the frame is already Tail, so
    // the reply does end.
    if (!messageEnded || m_frame == Frame::Data) {
        return false;
    }
    m_indefiniteEnded = m_frame == Frame::Indefinite;
    m_frame = Frame::Start;
    m_owner = ReplyOwner::Nobody;
    return true;
}

void CReplyRecord::Lost(std::string_view bytes)
{
    if (bytes.empty() && !InReply()) {
        return;
    }
    // Dropped bytes still run through the framing, so a block's remaining length stays right.
    Took(bytes, false, ReplyOwner::Nobody);
    m_owner = ReplyOwner::Nobody;
}

// Leaves m_owed and the counts of a half-sent line alone.
void CReplyRecord::Restart()
{
    m_frame = Frame::Start;
    m_owner = ReplyOwner::Nobody;
    m_taken = 0;
    m_blockLeft = 0;
    m_digitsLeft = 0;
    m_indefiniteEnded = false;
}

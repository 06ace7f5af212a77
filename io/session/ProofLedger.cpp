/*
 * Keeps a queue of the lines still owed a reply and picks from it a field count by which the next
 * proof's answer can be told apart. Owe and OweAgain add at the back and the front, Settle removes
 * from the front, and all three keep m_proofs equal to the number of proofs queued. Choose and
 * Answers only read the queue, and the result of Answers is a count in the form Settle takes.
 */
#include "io/session/ProofLedger.h"

#include <algorithm>

void CProofLedger::Owe(int fields, bool proof)
{
    m_lines.push_back({fields, proof});
    m_proofs += proof ? 1 : 0;
}

void CProofLedger::OweAgain(int fields, bool proof)
{
    m_lines.push_front({fields, proof});
    m_proofs += proof ? 1 : 0;
}

void CProofLedger::Settle(std::size_t count)
{
    for (; count > 0 && !m_lines.empty(); --count) {
        m_proofs -= m_lines.front().proof ? 1 : 0;
        m_lines.pop_front();
    }
}

// The mark is never cleared; it goes when Settle removes the line.
void CProofLedger::Cut()
{
    for (Line& line : m_lines) {
        line.cut = line.cut || line.proof;
    }
}

bool CProofLedger::MayShow(const Line& line, int fields)
{
    return line.proof && !line.cut ? line.fields == fields : fields <= line.fields;
}

bool CProofLedger::Awaits(int fields) const
{
    return std::any_of(m_lines.begin(), m_lines.end(),
                       [fields](const Line& line) { return line.proof && line.fields == fields; });
}

CProofLedger::Next CProofLedger::Choose(int inTime, int atMost) const
{
    if (m_proofs >= kMostProofs) {
        return {Step::Wait, 0};
    }
    int fields = 2;
    for (const Line& line : m_lines) {
        if (!line.proof || line.cut) {
            fields = std::max(fields, line.fields + 1);
        }
    }
    // With a command of 3 fields and an uncut proof of 4 owed, the loop above gives 4 and this one
    // moves on to 5.
    while (std::any_of(m_lines.begin(), m_lines.end(),
                       [&fields](const Line& line) { return MayShow(line, fields); })) {
        ++fields;
    }
    // A cut proof's answer may never settle it, and with nothing but waiting the session could wait for good: past a
    // cut, as with nothing owed, only the most any proof may hold bounds the next one.
    const bool cut = std::any_of(m_lines.begin(), m_lines.end(), [](const Line& line) { return line.cut; });
    if (m_proofs == 0) {
        return {fields > atMost ? Step::Unprovable : Step::Send, fields};
    }
    return {fields > (cut ? atMost : std::min(inTime, atMost)) ? Step::Wait : Step::Send, fields};
}

std::size_t CProofLedger::Answers(int fields) const
{
    for (std::size_t i = m_lines.size(); i-- > 0;) {
        if (!m_lines[i].proof || m_lines[i].fields != fields) {
            continue;
        }
        const auto earlier = m_lines.begin() + static_cast<std::ptrdiff_t>(i);
        const bool alone =
            std::none_of(m_lines.begin(), earlier, [fields](const Line& line) { return MayShow(line, fields); });
        // Index 0 is the oldest line, so i + 1 covers the proof and everything owed before it.
        return alone ? i + 1 : 0;
    }
    return 0;
}

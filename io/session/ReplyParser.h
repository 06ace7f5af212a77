#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// A reader's verdict on one whole reply: true when the reply has the reader's shape (the reader keeps what it
// parsed), false when it refuses it. Borrowed for the one call it is passed to, never stored, so it costs no
// allocation on the reading path.
class CReplyParser {
public:
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, CReplyParser>)
    CReplyParser(F&& parse) // NOLINT(google-explicit-constructor): a lambda passes as it stands
        : m_object(static_cast<const void*>(std::addressof(parse))),
          m_call([](const void* object, std::string_view reply) {
              return (*static_cast<std::remove_reference_t<F>*>(const_cast<void*>(object)))(reply);
          })
    {
    }

    bool operator()(std::string_view reply) const { return m_call(m_object, reply); }

private:
    const void* m_object;
    bool (*m_call)(const void*, std::string_view);
};

// What kept a judged query from a usable reply, as a value beside the failure's text.
enum class ReplyFault {
    None,    // the reply came and was taken
    NoReply, // the command went out and its reply did not come within the operation's time-out
    Refused, // a reply came and was not the reader's shape (or held a NUL): it may answer another command
    Behind,  // a reply came whole, and input no command asked for stood behind it: the reply is kept for the text
    // The proof of step that had to come before the command got no answer within the time-out: the command was not
    // sent.
    ProofUnanswered,
    Other, // anything else: the connection, a write, a proof that could not be sent or was answered wrongly
};

// Why a judged query got no usable reply: the kind, and the failure's own text without a heading (what the I/O met,
// or the reply quoted), for a caller that reports the failure under a message of its own.
struct ReplyFailure {
    ReplyFault fault = ReplyFault::None;
    std::string cause;
    // What the instrument sent unasked before it answered anything on this connection (its first line, shown
    // safely), else empty: a peer that is no meter often says so.
    std::string unasked;
};

#pragma once
// Readers of the typed reads: numbers as the "%e" conversion reads them, lists of numbers and
// lists of strings between separator characters. They are templates over the buffer type, so
// that on the session's own (final) buffer no character costs a virtual call. A list of numbers
// is taken from the buffer in growing pieces and scanned in place, with no allocation per element.

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include <comrt/com.h>

#include "io/format/ScanNumbers.h"
#include "io/format/IIoBuffer.h"

// The width limit of one number of a list or of a number read.
inline constexpr int kNumberWidth = 100;

inline bool IsSeparator(std::string_view separators, char c)
{
    return separators.find(c) != std::string_view::npos;
}

// The separators of a list as a table: one look-up per element instead of a search.
class CSeparatorSet {
public:
    explicit CSeparatorSet(std::string_view separators)
    {
        for (const char c : separators) {
            m_member[static_cast<unsigned char>(c)] = true;
        }
    }
    bool operator()(char c) const { return m_member[static_cast<unsigned char>(c)]; }

private:
    bool m_member[256] = {};
};

// One real number, as "%e" with the width limit reads it: leading blanks skipped; sign,
// digits, fraction, exponent taken; the character that ended the number given back. S_OK
// when the number ended the reply, IO_S_MORE_DATA when input remains; E_UNEXPECTED when no
// number stands there.
template <class Buffer>
HRESULT ScanReal(Buffer& buffer, double& value)
{
    enum class State {
        Start,
        Mantissa,
        Fraction,
        ExponentMark,
        Exponent
    } state = State::Start;
    char text[kNumberWidth];
    int taken = 0;
    bool lastTaken = false;
    HRESULT status = IO_S_MORE_DATA;
    char c = 0;
    while (status == IO_S_MORE_DATA && taken < kNumberWidth) {
        status = buffer.ReadChar(&c);
        if (FAILED(status)) {
            return status;
        }
        bool take = true;
        if (c >= '0' && c <= '9') {
            if (state == State::Start) {
                state = State::Mantissa;
            } else if (state == State::ExponentMark) {
                state = State::Exponent;
            }
        } else if (c == '+' || c == '-') {
            if (state == State::Start) {
                state = State::Mantissa;
            } else if (state == State::ExponentMark) {
                state = State::Exponent;
            } else {
                take = false;
            }
        } else if (c == '.') {
            take = state == State::Start || state == State::Mantissa;
            if (take) {
                state = State::Fraction;
            }
        } else if (c == 'e' || c == 'E') {
            take = state == State::Mantissa || state == State::Fraction;
            if (take) {
                state = State::ExponentMark;
            }
        } else if (state == State::Start && IsScanSpace(c)) {
            lastTaken = false;
            continue;
        } else {
            take = false;
        }
        lastTaken = take;
        if (!take) {
            break;
        }
        text[taken++] = c;
    }
    // A reply that ends where a chunk ended gives a NUL with S_OK and no byte: nothing to give back.
    const bool nothingRead = status == S_OK && c == '\0';
    if (taken < kNumberWidth && !lastTaken && !nothingRead) {
        status = PushBack(buffer);
        if (FAILED(status)) {
            return status;
        }
    }

    // from_chars takes no plus sign; the grammar above allows at most one, in front.
    const char* first = text;
    const char* last = text + taken;
    if (first != last && *first == '+') {
        ++first;
    }
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range) {
        // Overflow and underflow follow the scanf engine's own conversion.
        const HRESULT hr = TextToNumber(std::string_view(text, static_cast<std::size_t>(taken)), 10, value);
        return FAILED(hr) ? hr : status;
    }
    return error == std::errc() ? status : E_UNEXPECTED;
}

// The reply as the list reader sees it: taken from the buffer in pieces into local memory, so
// that scanning a number costs no call per character. The first piece is the size of the read
// area; while the reply goes on, each piece doubles (up to kLargestPiece) and comes straight
// from the device. Bytes taken but not used are given back to the buffer when a failed list must
// leave the rest of its reply unread.
template <class Buffer>
class CBulkInput {
public:
    explicit CBulkInput(Buffer& buffer) : m_buffer(buffer) {}
    CBulkInput(const CBulkInput&) = delete;
    CBulkInput& operator=(const CBulkInput&) = delete;

    const char* Current() const { return m_data + m_position; }
    const char* Limit() const { return m_data + m_end; }
    void MoveTo(const char* position) { m_position = static_cast<int>(position - m_data); }
    bool Ended() const { return m_ended || FAILED(m_status); }
    HRESULT Status() const { return m_status; }

    // True when the reply has no further byte (more are fetched as needed).
    bool AtEnd()
    {
        while (m_position == m_end && !Ended()) {
            Fetch(m_end);
        }
        return m_position == m_end;
    }
    char Take() { return m_data[m_position++]; }

    // Fetches more of the reply after what is held, keeping the bytes from keep on (the start of
    // a number whose end is not in sight yet).
    void Fetch(const char* keep) { Fetch(static_cast<int>(keep - m_data)); }

    // Leaves the bytes from the current position on unread in the buffer; when they are no longer
    // all there to give back, the rest of the reply is discarded instead.
    HRESULT GiveBack()
    {
        const int rest = m_end - m_position;
        if (rest > m_lastTaken) {
            return m_buffer.FlushReadBuffer();
        }
        for (int i = 0; i < rest; ++i) {
            if (HRESULT hr = m_buffer.UnreadChar(); FAILED(hr)) {
                return hr;
            }
        }
        return S_OK;
    }

private:
    static constexpr int kFirstPiece = 4096;
    // Large enough that a long reply takes few transfers, small enough to stay in the cache
    // between its arrival and its parsing.
    static constexpr int kLargestPiece = 256 * 1024;
    // Room behind a piece for the kept start of a number.
    static constexpr int kKeptRoom = kNumberWidth + 1;

    void Fetch(int keep)
    {
        const int kept = m_end - keep;
        if (kept > 0 && keep > 0) {
            std::memmove(m_data, m_data + keep, static_cast<std::size_t>(kept));
        }
        m_position -= keep;
        m_end = kept;
        if (kept + m_piece > m_capacity) {
            Grow(kept + m_piece);
        }
        int got = 0;
        bool direct = false;
        m_status = m_buffer.ReadBulk(m_data + kept, m_capacity - kept, &got, &direct);
        m_lastTaken = SUCCEEDED(m_status) && !direct ? got : 0;
        m_end = kept + (SUCCEEDED(m_status) ? got : 0);
        m_ended = m_status != IO_S_MORE_DATA;
        if (direct && got >= m_piece / 2) {
            m_piece = std::min(m_piece * 2, kLargestPiece);
        }
    }

    // Falls back to the piece it has when no larger memory is to be had.
    void Grow(int capacity)
    {
        std::unique_ptr<char[]> larger(new (std::nothrow) char[static_cast<std::size_t>(capacity)]);
        if (!larger) {
            m_piece = m_capacity - kKeptRoom;
            return;
        }
        if (m_end > 0) {
            std::memcpy(larger.get(), m_data, static_cast<std::size_t>(m_end));
        }
        m_heap = std::move(larger);
        m_data = m_heap.get();
        m_capacity = capacity;
    }

    Buffer& m_buffer;
    char m_inline[kFirstPiece + kKeptRoom];
    std::unique_ptr<char[]> m_heap;
    char* m_data = m_inline;
    int m_capacity = kFirstPiece + kKeptRoom;
    int m_piece = kFirstPiece;
    int m_position = 0;
    int m_end = 0;
    int m_lastTaken = 0;
    bool m_ended = false;
    HRESULT m_status = S_OK;
};

// The usual number of a list, without blanks before it, whose end is in sight: scanned as
// ScanRealFrom scans it, inline. False (with nothing taken) for anything else.
template <class Input>
inline bool ScanUsualReal(Input& input, double& value)
{
    const char* const start = input.Current();
    const char* const limit = input.Limit();
    if (start == limit) {
        return false;
    }
    const char* digits = *start == '+' || *start == '-' ? start + 1 : start;
    if (digits == limit || !((*digits >= '0' && *digits <= '9') || *digits == '.')) {
        return false;
    }
    const auto [end, error] = std::from_chars(*start == '+' ? start + 1 : start, limit, value);
    if (error != std::errc()) {
        return false;
    }
    const char* q = end;
    if (q < limit && (*q == 'e' || *q == 'E')) {
        ++q;
        if (q < limit && (*q == '+' || *q == '-')) {
            ++q;
        }
    }
    if (q == limit || q - start > kNumberWidth) {
        return false;
    }
    input.MoveTo(q);
    return true;
}

// One number of a list, scanned in memory with the grammar of ScanReal.
template <class Input>
HRESULT ScanRealFrom(Input& input, double& value)
{
    enum class State {
        Start,
        Mantissa,
        Fraction,
        ExponentMark,
        Exponent
    };
    const char* start = nullptr;
    const char* p = nullptr;
    for (;;) {
        p = input.Current();
        const char* limit = input.Limit();
        while (p < limit && IsScanSpace(*p)) {
            ++p;
        }
        start = p;
        // The usual number: from_chars finds its end. An exponent mark without digits is taken
        // as the state machine below takes it; anything unusual goes to the state machine.
        const char* digits = p < limit && (*p == '+' || *p == '-') ? p + 1 : p;
        if (digits < limit && ((*digits >= '0' && *digits <= '9') || *digits == '.')) {
            const auto [end, error] = std::from_chars(*p == '+' ? p + 1 : p, limit, value);
            if (error == std::errc()) {
                const char* q = end;
                if (q < limit && (*q == 'e' || *q == 'E')) {
                    ++q;
                    if (q < limit && (*q == '+' || *q == '-')) {
                        ++q;
                    }
                }
                // Beyond the width limit the number is cut, below: no need to see its end.
                if (q == limit && !input.Ended() && q - start < kNumberWidth) {
                    input.Fetch(start);
                    continue;
                }
                if (q - start <= kNumberWidth) {
                    input.MoveTo(q);
                    return S_OK;
                }
            }
        }
        const char* widthEnd = limit - start > kNumberWidth ? start + kNumberWidth : limit;
        State state = State::Start;
        for (; p < widthEnd; ++p) {
            const char c = *p;
            if (c >= '0' && c <= '9') {
                if (state == State::Start) {
                    state = State::Mantissa;
                } else if (state == State::ExponentMark) {
                    state = State::Exponent;
                }
            } else if (c == '+' || c == '-') {
                if (state != State::Start && state != State::ExponentMark) {
                    break;
                }
                state = state == State::Start ? State::Mantissa : State::Exponent;
            } else if (c == '.') {
                if (state != State::Start && state != State::Mantissa) {
                    break;
                }
                state = State::Fraction;
            } else if ((c == 'e' || c == 'E') && (state == State::Mantissa || state == State::Fraction)) {
                state = State::ExponentMark;
            } else {
                break;
            }
        }
        // The number (or the blanks before it) runs to the end of what is held: fetch more and
        // scan it again from its start.
        if (p == limit && p - start < kNumberWidth && !input.Ended()) {
            input.Fetch(start);
            continue;
        }
        break;
    }
    input.MoveTo(p);
    if (FAILED(input.Status())) {
        return input.Status();
    }
    const char* first = start != p && *start == '+' ? start + 1 : start;
    const auto [end, error] = std::from_chars(first, p, value);
    if (error == std::errc::result_out_of_range) {
        return TextToNumber(std::string_view(start, static_cast<std::size_t>(p - start)), 10, value);
    }
    return error == std::errc() ? S_OK : E_UNEXPECTED;
}

// A list of numbers: each number is stored through sink (Store(double) -> HRESULT, Full()),
// then blanks that are not separators are skipped; a separator continues the list, any other
// character ends it (and stays consumed). Ends at the end of the reply or when the sink is full.
// A number that cannot be read or stored fails the list and leaves the rest of the reply, from
// the character that ended that number, unread.
template <class Buffer, class Sink>
HRESULT ReadNumberList(Buffer& buffer, std::string_view separators, Sink& sink)
{
    CBulkInput<Buffer> input(buffer);
    const CSeparatorSet isSeparator(separators);
    while (!sink.Full()) {
        double value = 0;
        HRESULT hr = ScanUsualReal(input, value) ? S_OK : ScanRealFrom(input, value);
        if (SUCCEEDED(hr)) {
            hr = sink.Store(value);
        }
        if (FAILED(hr)) {
            if (SUCCEEDED(input.Status())) {
                input.GiveBack(); // the number's own failure is the one to return
            }
            return hr;
        }
        // The usual case: a separator right behind the number, and more of the reply behind it.
        if (const char* p = input.Current(); p + 1 < input.Limit() && isSeparator(*p)) {
            input.MoveTo(p + 1);
            continue;
        }
        char c = 0;
        do {
            if (input.AtEnd()) {
                return input.Status(); // the reply ended (after blanks)
            }
            c = input.Take();
        } while (IsScanSpace(c) && !isSeparator(c));
        if (!isSeparator(c) || input.AtEnd()) {
            return input.Status();
        }
    }
    return input.Status();
}

// A list of strings: characters up to a separator, a NUL or the end of the reply make one
// string; empty strings are skipped. Each string goes to sink (Store(std::string&, bool last)
// -> HRESULT, Full()); last is true when the reply has ended. After a blank separator, further
// blanks are dropped; the first other character continues the list (a separator is consumed,
// anything else starts the next string).
template <class Buffer, class Sink>
HRESULT ReadStringList(Buffer& buffer, std::string_view separators, Sink& sink)
{
    std::string text;
    HRESULT status = IO_S_MORE_DATA;
    bool carried = false; // c holds the first character of the next string
    char c = 0;
    while ((status == IO_S_MORE_DATA || carried) && !sink.Full()) {
        text.clear();
        bool pending = false;
        while (status == IO_S_MORE_DATA || carried) {
            if (!carried) {
                status = buffer.ReadChar(&c);
                if (FAILED(status)) {
                    return status;
                }
            }
            carried = false;
            if (c == '\0') {
                break; // a NUL ends the string and the list
            }
            if (IsSeparator(separators, c)) {
                pending = status == IO_S_MORE_DATA;
                break;
            }
            text.push_back(c);
        }
        if (!text.empty()) {
            const HRESULT hr = sink.Store(text, status != IO_S_MORE_DATA);
            if (FAILED(hr)) {
                return hr;
            }
        }
        if (!pending) {
            return S_OK;
        }
        if (IsScanSpace(c)) {
            char next = 0;
            do {
                status = buffer.ReadChar(&next);
                if (FAILED(status)) {
                    return status;
                }
            } while (status == IO_S_MORE_DATA && IsScanSpace(next));
            if (IsScanSpace(next)) {
                return S_OK; // only blanks up to the end of the reply
            }
            if (!IsSeparator(separators, next)) {
                c = next;
                carried = true;
            }
        }
    }
    return S_OK;
}

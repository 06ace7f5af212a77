// Input received from the instrument and not yet read. Small reads are served from here: the session receives in
// large pieces and hands out what each read asks for, so that many small reads of a long reply cost one receive
// per piece. Taking bytes from the front costs nothing; the block is kept for the next piece.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

class CVisaPendingInput {
public:
    // The size of a piece received ahead of the reads.
    static constexpr std::size_t kPiece = 256 * 1024;

    CVisaPendingInput() = default;
    ~CVisaPendingInput() { std::free(m_data); }
    CVisaPendingInput(const CVisaPendingInput&) = delete;
    CVisaPendingInput& operator=(const CVisaPendingInput&) = delete;

    const char* data() const { return m_data + m_begin; }
    std::size_t size() const { return m_end - m_begin; }
    bool empty() const { return m_end == m_begin; }
    void clear() { m_begin = m_end = 0; }

    // Drops the first n bytes (n <= size()).
    void erase_front(std::size_t n)
    {
        m_begin += n;
        if (m_begin == m_end)
            clear();
    }
    // Puts n bytes back in front of the rest; false on exhaustion (nothing changes).
    bool insert_front(const char* bytes, std::size_t n)
    {
        if (n == 0)
            return true;
        if (n > m_begin) {
            const std::size_t rest = size();
            if (!Reserve(n + rest))
                return false;
            std::memmove(m_data + n, m_data + m_begin, rest);
            m_begin = n;
            m_end = n + rest;
        }
        m_begin -= n;
        std::memcpy(m_data + m_begin, bytes, n);
        return true;
    }

    // Room behind the pending bytes for a piece received ahead (at least one byte); null on exhaustion.
    char* Room(std::size_t& room)
    {
        if (m_begin > 0) {
            std::memmove(m_data, m_data + m_begin, size());
            m_end -= m_begin;
            m_begin = 0;
        }
        if (!Reserve(std::max(m_end + 1, kPiece)))
            return nullptr;
        room = m_capacity - m_end;
        return m_data + m_end;
    }
    void Added(std::size_t n) { m_end += n; }

private:
    bool Reserve(std::size_t capacity)
    {
        if (capacity <= m_capacity)
            return true;
        void* larger = std::realloc(m_data, capacity);
        if (!larger)
            return false;
        m_data = static_cast<char*>(larger);
        m_capacity = capacity;
        return true;
    }

    char* m_data = nullptr;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    std::size_t m_capacity = 0;
};

// The bytes of one read, received in place: a block from malloc that grows geometrically with what arrives, never
// beyond the read's count, and is handed over whole (a SAFEARRAY takes it without a copy); or the caller's own
// memory of the read's count, which it keeps.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

class CVisaReceiveBuffer {
public:
    // First size of the block for a read of more than this; smaller reads get their count at once.
    static constexpr std::size_t kFirstCapacity = 64 * 1024;

    explicit CVisaReceiveBuffer(std::size_t limit) : m_limit(limit) {}
    CVisaReceiveBuffer(char* callers, std::size_t limit)
        : m_data(callers), m_capacity(limit), m_limit(limit), m_owned(false)
    {
    }
    ~CVisaReceiveBuffer()
    {
        if (m_owned)
            std::free(m_data);
    }
    CVisaReceiveBuffer(const CVisaReceiveBuffer&) = delete;
    CVisaReceiveBuffer& operator=(const CVisaReceiveBuffer&) = delete;

    char* Data() { return m_data; }
    std::size_t Size() const { return m_size; }
    bool Full() const { return m_size >= m_limit; }

    // Room for at least `wanted` more bytes (as far as the limit allows); false on exhaustion.
    bool Reserve(std::size_t wanted = 1)
    {
        const std::size_t needed = std::min(m_limit, m_size + wanted);
        if (needed <= m_capacity) {
            return true;
        }
        if (!m_owned) {
            return false;
        }
        const std::size_t grown = std::min(m_limit, std::max({needed, kFirstCapacity, m_capacity * 2}));
        void* larger = std::realloc(m_data, grown);
        if (!larger) {
            return false;
        }
        m_data = static_cast<char*>(larger);
        m_capacity = grown;
        return true;
    }
    // Where the next bytes go, and how many fit.
    char* End() { return m_data + m_size; }
    std::size_t Room() const { return m_capacity - m_size; }
    void Added(std::size_t n) { m_size += n; }

    // Appends what fits of the room made by Reserve(n).
    void Append(const char* bytes, std::size_t n)
    {
        n = std::min(n, Room());
        if (n > 0) {
            std::memcpy(End(), bytes, n);
            m_size += n;
        }
    }
    // Keeps the first n bytes.
    void Truncate(std::size_t n) { m_size = std::min(m_size, n); }
    void Clear() { m_size = 0; }

    // The block, now the caller's to free (a block of malloc's only).
    char* Release()
    {
        m_size = 0;
        m_capacity = 0;
        return std::exchange(m_data, nullptr);
    }

private:
    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    std::size_t m_limit;
    bool m_owned = true;
};

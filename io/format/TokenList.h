#pragma once
// Token list of one engine call: room for the usual command template on the stack,
// longer formats spill into one heap block.

#include <algorithm>
#include <cstddef>
#include <memory>

template <typename Token>
class CTokenList {
public:
    CTokenList() = default;
    CTokenList(const CTokenList&) = delete;
    CTokenList& operator=(const CTokenList&) = delete;

    void Clear() noexcept { m_size = 0; }
    void Push(const Token& token) // may throw std::bad_alloc
    {
        if (m_size == m_capacity) {
            std::size_t capacity = m_capacity * 2;
            std::unique_ptr<Token[]> grown(new Token[capacity]);
            std::copy(begin(), end(), grown.get());
            m_heap = std::move(grown);
            m_capacity = capacity;
        }
        (m_heap ? m_heap.get() : m_inline)[m_size++] = token;
    }
    std::size_t Size() const noexcept { return m_size; }
    const Token& operator[](std::size_t i) const noexcept { return Data()[i]; }
    const Token* begin() const noexcept { return Data(); }
    const Token* end() const noexcept { return Data() + m_size; }

private:
    static constexpr std::size_t kInline = 24;
    const Token* Data() const noexcept { return m_heap ? m_heap.get() : m_inline; }

    Token m_inline[kInline];
    std::unique_ptr<Token[]> m_heap;
    std::size_t m_capacity = kInline;
    std::size_t m_size = 0;
};

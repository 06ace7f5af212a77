#pragma once
// The inserts %1 to %3 of one report, counted, so that a text naming more
// inserts than were given reads empty ones instead of running off a list.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

class CMessageInserts {
public:
    static constexpr std::size_t kMax = 3;

    CMessageInserts() = default;

    // Inserts past the third are ignored, as the texts never name them.
    template <class... Inserts>
    explicit CMessageInserts(const Inserts&... inserts)
    {
        (Add(AsView(inserts)), ...);
    }

    std::size_t Count() const { return m_count; }

    // Insert n (1-based); empty when not given.
    std::string_view Get(std::size_t n) const { return (n >= 1 && n <= m_count) ? m_items[n - 1] : std::string_view(); }

private:
    static std::string_view AsView(const char* s) { return s ? std::string_view(s) : std::string_view(); }
    static std::string_view AsView(const std::string& s) { return s; }
    static std::string_view AsView(std::string_view s) { return s; }

    void Add(std::string_view s)
    {
        if (m_count < kMax)
            m_items[m_count++] = s;
    }

    std::array<std::string_view, kMax> m_items{};
    std::size_t m_count = 0;
};

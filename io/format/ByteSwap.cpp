/*
 * Reverses the bytes of 2-, 4- or 8-byte elements where they lie. On x86-64 with SSSE3 a shuffle
 * first turns as many whole sixteen-byte steps as the data holds, and a word loop finishes the
 * rest; elsewhere the word loop does it all. A second pass with the same arguments undoes the
 * first, so one routine serves both directions.
 */
#include "io/format/ByteSwap.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

template <class Word>
Word Reversed(Word w) noexcept
{
    if constexpr (sizeof(Word) == 2)
        return __builtin_bswap16(w);
    else if constexpr (sizeof(Word) == 4)
        return __builtin_bswap32(w);
    else
        return __builtin_bswap64(w);
}

template <class Word>
void SwapWords(unsigned char* data, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i) {
        Word w;
        // Copying through memcpy lets the data start at any address; access through a Word pointer
        // would need alignment and break the aliasing rules.
        std::memcpy(&w, data + i * sizeof w, sizeof w);
        w = Reversed(w);
        std::memcpy(data + i * sizeof w, &w, sizeof w);
    }
}

#if defined(__x86_64__)
// A byte shuffle turns sixteen bytes at once. SSSE3 is not in the base x86-64 set the library is built for, so it is
// asked of the processor at run time.
bool HasByteShuffle() noexcept
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return has;
}

// The elements of the whole sixteen-byte steps; returns how many it turned.
__attribute__((target("ssse3"))) std::size_t SwapByShuffle(unsigned char* data, std::size_t count,
                                                           std::size_t size) noexcept
{
    __m128i order;
    switch (size) {
    case 2:
        order = _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
        break;
    case 4:
        order = _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
        break;
    default:
        order = _mm_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
        break;
    }
    // The element sizes divide sixteen, so no element straddles two steps. Seven 4-byte elements
    // are 28 bytes: one step, four elements reported as done, three left for the word loop.
    const std::size_t steps = count * size / 16;
    for (std::size_t i = 0; i < steps; ++i) {
        auto* at = reinterpret_cast<__m128i*>(data + i * 16);
        _mm_storeu_si128(at, _mm_shuffle_epi8(_mm_loadu_si128(at), order));
    }
    return steps * 16 / size;
}
#endif

} // namespace

void SwapBytesInPlace(void* data, std::size_t count, std::size_t size) noexcept
{
    // Must come first: the switches further on treat every size other than 2 and 4 as 8.
    if (size != 2 && size != 4 && size != 8)
        return;
    auto* bytes = static_cast<unsigned char*>(data);
#if defined(__x86_64__)
    if (HasByteShuffle()) {
        const std::size_t done = SwapByShuffle(bytes, count, size);
        bytes += done * size;
        count -= done;
    }
#endif
    switch (size) {
    case 2:
        SwapWords<std::uint16_t>(bytes, count);
        break;
    case 4:
        SwapWords<std::uint32_t>(bytes, count);
        break;
    default:
        SwapWords<std::uint64_t>(bytes, count);
        break;
    }
}

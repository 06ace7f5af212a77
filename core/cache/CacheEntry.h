#pragma once

// One cached attribute value and its valid flag.
//
// Every 32-bit kind (the signed long and each enumeration) shares one entry type, so a key that is
// read through one enumeration and written through another, or through long, always meets storage
// of the right size. Only a double and a 32-bit kind are truly different; the node refuses to hand
// out an entry of one kind under a key that holds the other (see CNode::GetCacheEntry).

#include <cstdint>
#include <cstring>
#include <type_traits>

enum class CacheValueKind : std::uint8_t {
    Long,
    Double
};

class CCacheEntryBase {
public:
    CCacheEntryBase(const CCacheEntryBase&) = delete;
    CCacheEntryBase& operator=(const CCacheEntryBase&) = delete;
    // Entries are owned through this base, so they must be destroyed through their real type.
    virtual ~CCacheEntryBase() = default;

    virtual void Invalidate() { valid = false; }
    virtual void Validate() { valid = true; }
    virtual bool IsValid() const { return valid; }

    CacheValueKind Kind() const noexcept { return kind; }

protected:
    explicit CCacheEntryBase(CacheValueKind k) noexcept : kind(k) {}

private:
    bool valid = false;
    const CacheValueKind kind;
};

// Which storage a cached type uses. Integers and enumerations of up to 32 bits share the long entry.
template <class T>
struct CacheEntryTraits;

template <>
struct CacheEntryTraits<double> {
    using storage_type = double;
    static constexpr CacheValueKind kind = CacheValueKind::Double;
};

template <class T>
requires((std::is_integral_v<T> || std::is_enum_v<T>)&&!std::is_same_v<T, bool> &&
         sizeof(T) <= 4) struct CacheEntryTraits<T> {
    using storage_type = std::int32_t;
    static constexpr CacheValueKind kind = CacheValueKind::Long;
};

template <class U, class S>
concept CacheableAs = std::is_same_v<typename CacheEntryTraits<U>::storage_type, S>;

template <class S>
class CTypedCacheEntry final : public CCacheEntryBase {
public:
    using storage_type = S;
    static constexpr CacheValueKind kind = CacheEntryTraits<S>::kind;

    CTypedCacheEntry() noexcept : CCacheEntryBase(kind) {}

    // Meaningful only while the entry is valid. A store sets it and then calls Validate().
    S value{};

    template <class U>
    requires CacheableAs<U, S>
    bool TryGetValue(U* out) const
    {
        if (!IsValid())
            return false;
        *out = static_cast<U>(value);
        return true;
    }

    // True when the entry is valid and holds v bit for bit.
    template <class U>
    requires CacheableAs<U, S>
    bool IsValidWithValue(U v) const
    {
        const S candidate = static_cast<S>(v);
        return IsValid() && std::memcmp(&candidate, &value, sizeof(S)) == 0;
    }

    template <class U>
    requires CacheableAs<U, S>
    void Store(U v)
    {
        value = static_cast<S>(v);
        Validate();
    }
};

// The entry type for a cached type T: CCacheEntry<DorvexRangeEnum> is CCacheEntry<LONG>.
template <class T>
using CCacheEntry = CTypedCacheEntry<typename CacheEntryTraits<T>::storage_type>;

// The entry as the type T asks for it, or null when the entry holds the other kind.
template <class T>
CCacheEntry<T>* CacheEntryCast(CCacheEntryBase* entry) noexcept
{
    if (entry == nullptr || entry->Kind() != CCacheEntry<T>::kind)
        return nullptr;
    return static_cast<CCacheEntry<T>*>(entry);
}

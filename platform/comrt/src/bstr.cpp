// BSTR allocation: [uint32 byte length][characters][one NUL unit]; the BSTR points at the characters.
#include <comrt/bstr.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kPrefix = sizeof(uint32_t);
// Largest byte length that still leaves room for the prefix and the terminator in 32 bits.
constexpr size_t kMaxBytes = 0xFFFFFFFFu - kPrefix - sizeof(OLECHAR) - 16;

char* Header(BSTR b)
{
    return reinterpret_cast<char*>(b) - kPrefix;
}

uint32_t StoredBytes(BSTR b)
{
    uint32_t n;
    std::memcpy(&n, Header(b), sizeof n);
    return n;
}

// Raw allocation of `bytes` content bytes, zero-terminated (two NUL bytes after the content, so an odd byte count
// still ends in a whole NUL unit).
BSTR Allocate(size_t bytes)
{
    if (bytes > kMaxBytes)
        return nullptr;
    // Round the content up to whole units, then one terminating unit.
    size_t total = kPrefix + ((bytes + 1) & ~size_t(1)) + sizeof(OLECHAR);
    char* block = static_cast<char*>(std::malloc(total));
    if (!block)
        return nullptr;
    uint32_t n = static_cast<uint32_t>(bytes);
    std::memcpy(block, &n, sizeof n);
    std::memset(block + kPrefix + bytes, 0, total - kPrefix - bytes);
    return reinterpret_cast<BSTR>(block + kPrefix);
}

size_t OleLength(const OLECHAR* p)
{
    return std::char_traits<OLECHAR>::length(p);
}

} // namespace

BSTR SysAllocString(const OLECHAR* psz)
{
    if (!psz)
        return nullptr;
    size_t len = OleLength(psz);
    if (len > kMaxBytes / sizeof(OLECHAR))
        return nullptr;
    return SysAllocStringLen(psz, static_cast<UINT>(len));
}

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui)
{
    size_t bytes = size_t(ui) * sizeof(OLECHAR);
    BSTR b = Allocate(bytes);
    if (!b)
        return nullptr;
    if (strIn)
        std::memcpy(b, strIn, bytes);
    else
        std::memset(b, 0, bytes);
    return b;
}

BSTR SysAllocStringByteLen(LPCSTR psz, UINT len)
{
    BSTR b = Allocate(len);
    if (!b)
        return nullptr;
    if (psz)
        std::memcpy(b, psz, len);
    else
        std::memset(b, 0, len);
    return b;
}

INT SysReAllocString(BSTR* pbstr, const OLECHAR* psz)
{
    if (!pbstr)
        return FALSE;
    if (!psz) {
        // Windows gives an empty string here, not null.
        return SysReAllocStringLen(pbstr, nullptr, 0);
    }
    size_t len = OleLength(psz);
    if (len > kMaxBytes / sizeof(OLECHAR))
        return FALSE;
    return SysReAllocStringLen(pbstr, psz, static_cast<UINT>(len));
}

INT SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len)
{
    if (!pbstr)
        return FALSE;
    if (*pbstr && psz == *pbstr) {
        // Resized over its own characters: the block is grown or shrunk where the allocator can, without a copy of
        // its own. The first characters stay; those past the old length are unspecified until written.
        const size_t bytes = size_t(len) * sizeof(OLECHAR);
        if (bytes > kMaxBytes)
            return FALSE;
        char* block = static_cast<char*>(std::realloc(Header(*pbstr), kPrefix + bytes + sizeof(OLECHAR)));
        if (!block)
            return FALSE;
        const uint32_t n = static_cast<uint32_t>(bytes);
        std::memcpy(block, &n, sizeof n);
        std::memset(block + kPrefix + bytes, 0, sizeof(OLECHAR));
        *pbstr = reinterpret_cast<BSTR>(block + kPrefix);
        return TRUE;
    }
    // The source may lie inside the old string, so copy before freeing.
    BSTR fresh = SysAllocStringLen(psz, len);
    if (!fresh)
        return FALSE;
    SysFreeString(*pbstr);
    *pbstr = fresh;
    return TRUE;
}

void SysFreeString(BSTR bstrString)
{
    if (bstrString)
        std::free(Header(bstrString));
}

UINT SysStringLen(BSTR pbstr)
{
    return pbstr ? StoredBytes(pbstr) / sizeof(OLECHAR) : 0;
}

UINT SysStringByteLen(BSTR bstr)
{
    return bstr ? StoredBytes(bstr) : 0;
}

std::u16string_view BstrView(BSTR bstr)
{
    return bstr ? std::u16string_view(bstr, SysStringLen(bstr)) : std::u16string_view();
}

std::u16string_view OleStrView(LPCOLESTR psz)
{
    return psz ? std::u16string_view(psz) : std::u16string_view();
}

// CComBSTR: owning BSTR holder. Narrow text converts through the platform's one ISO-8859-1 helper.
#pragma once

#include <comrt/com.h>

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <memory>
#include <utility>

// Owns one BSTR in m_str and frees it on destruction, with null kept distinct from an allocated
// empty string. Constructors and assignments build a fresh string and pass it through Checked or
// Assign, which turn a failed allocation into std::bad_alloc, while CopyTo, AssignBSTR and Append
// report it as E_OUTOFMEMORY. Replacement text is allocated before Attach frees the old string, so
// a failure leaves the holder as it was.
class CComBSTR {
public:
    CComBSTR() noexcept = default;
    CComBSTR(std::nullptr_t) noexcept {}
    // nSize characters, zeroed (0 gives null).
    explicit CComBSTR(int nSize) : m_str(nSize == 0 ? nullptr : Checked(SysAllocStringLen(nullptr, Size(nSize)), true))
    {}
    // The first nSize characters of sz (0 with a null sz gives null).
    CComBSTR(int nSize, LPCOLESTR sz)
        : m_str(nSize == 0 && !sz ? nullptr : Checked(SysAllocStringLen(sz, Size(nSize)), true))
    {}
    // A null source legitimately gives a null BSTR; the flag passed to Checked tells that apart
    // from a failed allocation.
    CComBSTR(LPCOLESTR pSrc) : m_str(Checked(SysAllocString(pSrc), pSrc != nullptr)) {}
    // The length is explicit, so embedded nulls survive, and an empty view gives an allocated
    // zero-length string, not null.
    CComBSTR(std::u16string_view src)
        : m_str(Checked(SysAllocStringLen(src.data(), static_cast<UINT>(src.size())), true))
    {}
    CComBSTR(LPCSTR pSrc) : m_str(pSrc ? Checked(SysAllocStringFromNarrow(pSrc), true) : nullptr) {}
    CComBSTR(const std::string& src) : m_str(Checked(SysAllocStringFromNarrow(src), true)) {}
    CComBSTR(const CComBSTR& src) : m_str(src.Copy())
    {
        // Copy returns null both for a null source and for a failed allocation; only a non-null
        // source with a null result means memory ran out.
        if (src.m_str && !m_str)
            throw std::bad_alloc();
    }
    CComBSTR(CComBSTR&& src) noexcept : m_str(std::exchange(src.m_str, nullptr)) {}
    ~CComBSTR() { SysFreeString(m_str); }

    CComBSTR& operator=(const CComBSTR& src)
    {
        if (this != std::addressof(src))
            Assign(src.m_str ? src.Copy() : nullptr, src.m_str != nullptr);
        return *this;
    }
    CComBSTR& operator=(CComBSTR&& src) noexcept
    {
        if (this != std::addressof(src))
            Attach(std::exchange(src.m_str, nullptr));
        return *this;
    }
    CComBSTR& operator=(LPCOLESTR pSrc)
    {
        // Assigning the held pointer to itself changes nothing. A pointer into the middle of the
        // held string works too, because the new copy exists before Assign frees the old buffer.
        if (pSrc != m_str)
            Assign(SysAllocString(pSrc), pSrc != nullptr);
        return *this;
    }
    CComBSTR& operator=(LPCSTR pSrc)
    {
        Assign(pSrc ? SysAllocStringFromNarrow(pSrc) : nullptr, pSrc != nullptr);
        return *this;
    }
    CComBSTR& operator=(const std::string& src)
    {
        Assign(SysAllocStringFromNarrow(src), true);
        return *this;
    }
    CComBSTR& operator=(std::nullptr_t) noexcept
    {
        Empty();
        return *this;
    }

    // Lends the string without giving up ownership: the caller must not free it, and it dies with
    // the next change to this object.
    operator BSTR() const noexcept { return m_str; }
    // Address for an out-parameter; the string held is freed first so that nothing leaks.
    BSTR* operator&() noexcept
    {
        Empty();
        return &m_str;
    }
    bool operator!() const noexcept { return m_str == nullptr; }

    // Counts UTF-16 units, while ByteLength counts bytes: u"abc" gives 3 and 6. A null string
    // gives 0 for both.
    unsigned int Length() const noexcept { return SysStringLen(m_str); }
    unsigned int ByteLength() const noexcept { return SysStringByteLen(m_str); }
    std::u16string_view View() const noexcept { return BstrView(m_str); }
    std::string ToNarrow() const { return NarrowFromBstr(m_str); }

    // A new BSTR with the same bytes (null for null).
    BSTR Copy() const noexcept
    {
        if (!m_str)
            return nullptr;
        // Copying by byte length keeps embedded nulls and an odd trailing byte, which a
        // character-based copy would lose.
        return SysAllocStringByteLen(reinterpret_cast<const char*>(m_str), SysStringByteLen(m_str));
    }
    HRESULT CopyTo(BSTR* pbstr) const noexcept
    {
        if (!pbstr)
            return E_POINTER;
        *pbstr = Copy();
        // Copying a null string succeeds and hands out null; the caller frees any string it
        // receives.
        return (m_str && !*pbstr) ? E_OUTOFMEMORY : S_OK;
    }
    HRESULT CopyTo(VARIANT* pvarDest) const noexcept
    {
        if (!pvarDest)
            return E_POINTER;
        BSTR copy = Copy();
        if (m_str && !copy)
            return E_OUTOFMEMORY;
        // Written only once the copy exists, so a failure leaves pvarDest untouched. Its former
        // contents are overwritten without being cleared, so it must not own anything on entry. A
        // null string gives VT_BSTR with a null bstrVal.
        pvarDest->vt = VT_BSTR;
        pvarDest->bstrVal = copy;
        return S_OK;
    }
    void Attach(BSTR src) noexcept
    {
        // Takes ownership of src. The comparison keeps a string that is already held from being
        // freed and then stored as a dangling pointer.
        if (m_str != src) {
            SysFreeString(m_str);
            m_str = src;
        }
    }
    // Ownership passes to the caller, who must call SysFreeString.
    BSTR Detach() noexcept { return std::exchange(m_str, nullptr); }
    void Empty() noexcept
    {
        SysFreeString(m_str);
        m_str = nullptr;
    }
    HRESULT AssignBSTR(const BSTR bstrSrc) noexcept
    {
        // Also covers null assigned to null; otherwise the source is copied and stays the
        // caller's.
        if (bstrSrc == m_str)
            return S_OK;
        BSTR copy = bstrSrc ? SysAllocStringByteLen(reinterpret_cast<const char*>(bstrSrc), SysStringByteLen(bstrSrc))
                            : nullptr;
        if (bstrSrc && !copy)
            return E_OUTOFMEMORY;
        Attach(copy);
        return S_OK;
    }

    HRESULT Append(LPCOLESTR lpsz, int nLen) noexcept
    {
        // A null lpsz is accepted only with length 0. A valid pointer with a zero or negative
        // length appends nothing and still succeeds, so a null holder stays null.
        if (lpsz == nullptr || nLen <= 0)
            return (lpsz == nullptr && nLen != 0) ? E_INVALIDARG : S_OK;
        const UINT old = Length();
        // Summed in 64 bits so that two large lengths cannot wrap. With two-byte characters the
        // limit below is 0x7FFFFFF0 / 2 = 1073741816 characters.
        const uint64_t total = uint64_t(old) + uint64_t(nLen);
        if (total > 0x7FFFFFF0u / sizeof(OLECHAR))
            return E_OUTOFMEMORY;
        // The result is built in a new buffer, so lpsz may point into the held string. Appending
        // "ab" to itself has old = 2 and total = 4, and both halves are read before Attach frees
        // the original.
        BSTR n = SysAllocStringLen(nullptr, static_cast<UINT>(total));
        if (!n)
            return E_OUTOFMEMORY;
        std::char_traits<OLECHAR>::copy(n, m_str ? m_str : u"", old);
        std::char_traits<OLECHAR>::copy(n + old, lpsz, static_cast<size_t>(nLen));
        Attach(n);
        return S_OK;
    }
    HRESULT Append(LPCOLESTR lpsz) noexcept
    {
        return lpsz ? Append(lpsz, static_cast<int>(std::char_traits<OLECHAR>::length(lpsz))) : S_OK;
    }
    HRESULT Append(const CComBSTR& bstrSrc) noexcept { return AppendBSTR(bstrSrc.m_str); }
    HRESULT Append(OLECHAR ch) noexcept { return Append(&ch, 1); }
    HRESULT Append(LPCSTR lpsz)
    {
        if (!lpsz)
            return S_OK;
        // Widening allocates a std::u16string and can throw, which is why this overload is not
        // noexcept like the others.
        std::u16string w = WidenLatin1(lpsz);
        return Append(w.data(), static_cast<int>(w.size()));
    }
    HRESULT AppendBSTR(BSTR p) noexcept { return p ? Append(p, static_cast<int>(SysStringLen(p))) : S_OK; }
    CComBSTR& operator+=(const CComBSTR& src)
    {
        ThrowIfFailed(Append(src));
        return *this;
    }
    CComBSTR& operator+=(LPCOLESTR src)
    {
        ThrowIfFailed(Append(src));
        return *this;
    }

    bool operator==(const CComBSTR& other) const noexcept { return Equal(m_str, other.m_str); }
    bool operator==(LPCOLESTR other) const noexcept
    {
        // Null equals only null, so a null holder does not equal an empty string.
        if (!m_str || !other)
            return m_str == nullptr && other == nullptr;
        return View() == OleStrView(other);
    }
    bool operator==(std::nullptr_t) const noexcept { return m_str == nullptr; }

    BSTR m_str = nullptr;

private:
    static UINT Size(int n)
    {
        // Cast unchecked, -1 would become a request for 4294967295 characters.
        if (n < 0)
            throw std::invalid_argument("negative BSTR length");
        return static_cast<UINT>(n);
    }
    static BSTR Checked(BSTR b, bool expected)
    {
        // The caller passes false for expected when null is a valid result, as with a null source.
        if (expected && !b)
            throw std::bad_alloc();
        return b;
    }
    // Every failure becomes std::bad_alloc. The += operators never pass Append a null pointer with
    // a nonzero length, so E_INVALIDARG does not arise here.
    static void ThrowIfFailed(HRESULT hr)
    {
        if (FAILED(hr))
            throw std::bad_alloc();
    }
    static bool Equal(BSTR a, BSTR b) noexcept
    {
        // With a null on either side, the pointers are equal only when both are null; otherwise
        // the contents are compared.
        if (!a || !b)
            return a == b;
        return BstrView(a) == BstrView(b);
    }
    void Assign(BSTR fresh, bool expected)
    {
        // Checked before Attach, so the old string survives when the allocation failed.
        if (expected && !fresh)
            throw std::bad_alloc();
        Attach(fresh);
    }
};

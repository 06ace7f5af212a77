// Building blocks for objects of the store model: reference counting with QueryInterface over a list of
// interfaces (each with its base chain), a 1-based collection, and the item lookup by VARIANT index or name.
// The store library and the tests' in-memory store both build on them.
#pragma once

#include <iviconfig/interfaces.h>

#include <comlib/comlib.h>

#include <atomic>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace iviconfig {

// Matches riid against I and its bases (declared by `using BaseInterface = ...`).
template <class I, class Self>
void* MatchInterface(Self* self, REFIID riid) noexcept
{
    if (riid == uuidof<I>())
        return static_cast<I*>(self);
    if constexpr (requires { typename I::BaseInterface; })
        return MatchInterface<typename I::BaseInterface>(static_cast<I*>(self), riid);
    else
        return nullptr;
}

// Reference-counted implementation of Primary and More...; starts with one reference, owned by the creator.
template <class Primary, class... More>
class CObject : public Primary, public More... {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        void* found = riid == IID_IUnknown ? static_cast<IUnknown*>(static_cast<Primary*>(this)) : Find(riid);
        if (!found)
            return E_NOINTERFACE;
        AddRef();
        *ppv = found;
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    CObject() = default;
    virtual ~CObject() = default;

    // The interfaces answered besides IUnknown; a derived class may narrow them.
    virtual void* Find(REFIID riid)
    {
        void* found = MatchInterface<Primary>(this, riid);
        ((found = found ? found : MatchInterface<More>(this, riid)), ...);
        return found;
    }

private:
    std::atomic<ULONG> m_refs{1};
};

// Creates an object and hands out its first reference as an interface pointer (null when out of memory).
template <class T, class I, class... Args>
HRESULT CreateObject(I** out, Args&&... args)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    T* object = new (std::nothrow) T(std::forward<Args>(args)...);
    if (!object)
        return E_OUTOFMEMORY;
    *out = object;
    return S_OK;
}

// A fresh BSTR of the text; E_OUTOFMEMORY when allocation fails, E_POINTER for a null out pointer.
inline HRESULT CopyBstr(const std::u16string& text, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Collection of items with names; Item takes a 1-based integer index or an exact name.
template <class Collection>
class CCollection final : public CObject<Collection> {
public:
    using Item = typename Collection::ItemInterface;

    // Takes over the item's reference.
    void Add(std::u16string name, Item* item)
    {
        Entry entry{std::move(name), {}};
        entry.item.Attach(item);
        m_items.push_back(std::move(entry));
    }

    HRESULT get_Count(LONG* count) override
    {
        if (!count)
            return E_POINTER;
        *count = static_cast<LONG>(m_items.size());
        return S_OK;
    }

    HRESULT get_Item(VARIANT index, Item** item) override
    {
        if (!item)
            return E_POINTER;
        *item = nullptr;
        const Entry* entry = Lookup(index);
        if (!entry)
            return E_INVALIDARG;
        return entry->item.CopyTo(item);
    }

private:
    struct Entry {
        std::u16string name;
        CComPtr<Item> item;
    };

    const Entry* Lookup(const VARIANT& index) const
    {
        long long position = 0;
        switch (index.vt) {
        case VT_I4:
            position = index.lVal;
            break;
        case VT_INT:
            position = index.intVal;
            break;
        case VT_I2:
            position = index.iVal;
            break;
        case VT_BSTR:
            for (const Entry& entry : m_items)
                if (BstrView(index.bstrVal) == entry.name)
                    return &entry;
            return nullptr;
        default:
            return nullptr;
        }
        if (position < 1 || position > static_cast<long long>(m_items.size()))
            return nullptr;
        return &m_items[static_cast<size_t>(position - 1)];
    }

    std::vector<Entry> m_items;
};

} // namespace iviconfig

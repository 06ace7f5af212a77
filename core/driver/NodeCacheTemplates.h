#pragma once
// CNode's attribute-cache templates. Included at the end of Node.h.

#include "core/driver/Node.h"

#include <memory>
#include <string>

// The entry under key, created invalid on first use. Every 32-bit kind shares one entry type, so a
// key may be used through long and any enumeration alike; a key that holds a double is refused to a
// 32-bit kind and the other way round (null, never an entry of the wrong size).
template <class T>
CCacheEntry<T>* CNode::GetCacheEntry(const std::string& key)
{
    auto it = m_attributeCache.find(key);
    if (it == m_attributeCache.end())
        it = m_attributeCache.emplace(key, std::make_unique<CCacheEntry<T>>()).first;
    return CacheEntryCast<T>(it->second.get());
}

// As CNode::GetCacheEntry, with the refusal as a failure code: DISP_E_TYPEMISMATCH when the key
// holds the other kind of value (entry is then null).
template <class S>
HRESULT GetTypedCacheEntry(CNode& node, const std::string& key, CTypedCacheEntry<S>*& entry)
{
    entry = node.GetCacheEntry<S>(key);
    return entry != nullptr ? S_OK : DISP_E_TYPEMISMATCH;
}

/*
 * Splits text such as "a=1,b=2" into trimmed pairs and stores them in a map that finds a value by
 * exact name and lists the pairs in hash-bin order. The index holds positions in m_entries, so an
 * entry has to keep its place once added.
 */
#include "core/config/NameValuePairs.h"

#include "core/config/OptionText.h"

#include <algorithm>

uint32_t CPairMap::BinOf(std::string_view name)
{
    // "ab" gives 97 * 33 + 98 = 3299 before the remainder is taken. Characters are added as signed
    // values, so bytes from 0x80 up count as negative on every platform, and overflow wraps.
    uint32_t h = 0;
    for (char c : name)
        h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return h % kBinCount;
}

void CPairMap::Set(std::string name, std::string value)
{
    // A repeated name changes only the value; the entry keeps its bin and its place in the order.
    const auto found = m_index.find(name);
    if (found != m_index.end()) {
        m_entries[found->second].value = std::move(value);
        return;
    }
    // The bin and the index entry are made while `name` still holds its text, which is moved away
    // below.
    const uint32_t bin = BinOf(name);
    m_index.emplace(name, m_entries.size());
    m_entries.push_back({std::move(name), std::move(value), bin, m_entries.size()});
}

const std::string* CPairMap::Find(const std::string& name) const
{
    const auto found = m_index.find(name);
    return found == m_index.end() ? nullptr : &m_entries[found->second].value;
}

std::vector<std::pair<std::string, std::string>> CPairMap::InOrder() const
{
    std::vector<const Entry*> order;
    order.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        order.push_back(&entry);
    // Within one bin the pair added last comes first. No two entries share `added`, so the order
    // is fully determined although std::sort is not stable.
    std::sort(order.begin(), order.end(),
              [](const Entry* a, const Entry* b) { return a->bin != b->bin ? a->bin < b->bin : a->added > b->added; });
    std::vector<std::pair<std::string, std::string>> pairs;
    pairs.reserve(order.size());
    for (const Entry* entry : order)
        pairs.emplace_back(entry->name, entry->value);
    return pairs;
}

namespace {
bool IsSeparator(char c)
{
    return c == ',' || c == '=';
}

// End of the run of non-separator characters that starts at `from`.
size_t RunEnd(std::string_view text, size_t from)
{
    while (from < text.size() && !IsSeparator(text[from]))
        ++from;
    return from;
}
} // namespace

HRESULT ParseNameValuePairs(std::string_view text, CPairMap& pairs)
{
    size_t position = 0;
    while (position < text.size()) {
        if (IsSeparator(text[position])) {
            ++position;
            continue;
        }
        // Every start inside one run reaches the same end, so a run that is no
        // name of a pair is skipped as a whole.
        const size_t nameEnd = RunEnd(text, position);
        // In "a=,b=2" a separator follows the first '=', so "a" is skipped and only b is stored.
        // In "a=b=c" the pair a, b is stored and "c" is dropped.
        const bool hasValue = nameEnd + 1 < text.size() && text[nameEnd] == '=' && !IsSeparator(text[nameEnd + 1]);
        if (!hasValue) {
            position = nameEnd;
            continue;
        }
        const size_t valueEnd = RunEnd(text, nameEnd + 1);
        pairs.Set(TrimOptionText(text.substr(position, nameEnd - position)),
                  TrimOptionText(text.substr(nameEnd + 1, valueEnd - nameEnd - 1)));
        position = valueEnd;
    }
    return S_OK;
}

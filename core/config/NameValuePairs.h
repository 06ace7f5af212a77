#pragma once
// The name=value scanner of the option string and DriverSetup, and the pair
// map that fixes the order in which the pairs are processed.

#include <comrt/hresult.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Names are compared byte for byte. The processing order is that of a hash
// map with 17 bins: bins in ascending order (a name's bin is
// BinOf(name)), and within a bin the most recently added name first. A name
// set again keeps its place and takes the new value. The order does not
// change with the number of names.
class CPairMap {
public:
    static constexpr uint32_t kBinCount = 17;
    // h := h * 33 + c over the name's bytes (c signed, arithmetic mod 2^32); the bin is h mod 17.
    static uint32_t BinOf(std::string_view name);

    void Set(std::string name, std::string value);
    const std::string* Find(const std::string& name) const;
    size_t Size() const { return m_entries.size(); }
    // The pairs in processing order.
    std::vector<std::pair<std::string, std::string>> InOrder() const;

private:
    struct Entry {
        std::string name;
        std::string value;
        uint32_t bin;
        size_t added; // insertion sequence number
    };
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, size_t> m_index; // name -> entry
};

// Adds every pair of the text to the map. A pair is a run of characters other
// than ',' and '=' followed by '=' and another such run (searched as the
// pattern "{[^,=]+=[^,=]+}", each search starting behind the previous match);
// name and value are trimmed of white space. Text that fits no pair is
// skipped. Always S_OK (allocation failure throws).
HRESULT ParseNameValuePairs(std::string_view text, CPairMap& pairs);

// In-memory form of one registry hive, and its text file format.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace comrt_registry {

// Windows compares key and value names without regard to ASCII case and keeps the case they were created with.
struct NameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
};
bool NamesEqual(std::string_view a, std::string_view b) noexcept;

struct Value {
    std::string name; // "" is the key's default value
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
};

// Deepest nesting and longest key name that Windows accepts; the parser enforces them too, so a hostile file
// cannot make the recursive tree operations run out of stack.
inline constexpr std::size_t kMaxDepth = 512;
inline constexpr std::size_t kMaxKeyNameLength = 255;
inline constexpr std::size_t kMaxValueNameLength = 16383;

struct Key {
    std::string name;
    std::map<std::string, std::unique_ptr<Key>, NameLess> subkeys;
    std::vector<Value> values; // in the order they were first set

    Key* Child(std::string_view n);
    const Key* Child(std::string_view n) const;
    Key& ChildOrCreate(std::string_view n, bool* created = nullptr);
    Value* FindValue(std::string_view n);
    const Value* FindValue(std::string_view n) const;
    bool RemoveValue(std::string_view n);
    void SetValue(std::string_view n, std::uint32_t type, std::vector<std::uint8_t> data);
    std::unique_ptr<Key> Clone() const;
};

// Splits "A\B\C" into its components; empty components (doubled or trailing separators) are dropped.
std::vector<std::string_view> SplitPath(std::string_view path);

const Key* Find(const Key& root, std::string_view path);
Key* Find(Key& root, std::string_view path);

// Text file format, one record per line (LF):
//   comrt-registry-hive 1                     header, first line
//   K<TAB>Software\IVI                        a key by its full path; following V lines belong to it
//   V<TAB><name><TAB><type><TAB>s:<text>       REG_SZ / REG_EXPAND_SZ text (the stored NUL is implied)
//   V<TAB><name><TAB><type><TAB>d:<number>     a 4-byte REG_DWORD in decimal
//   V<TAB><name><TAB><type><TAB>x:<hex bytes>  any other data, byte for byte
// Names and texts write '%', control characters and DEL as %XX; <type> is the decimal value type; an empty
// <name> is the key's default value. Keys without values still get their K line. Anything else, a missing final
// LF, a duplicate value, or a key deeper or longer than Windows allows makes the file malformed.
// Parse returns nothing when the text is not a well-formed hive; an empty text is an empty hive.
std::string Serialize(const Key& root);
std::optional<std::unique_ptr<Key>> Parse(std::string_view text);

} // namespace comrt_registry

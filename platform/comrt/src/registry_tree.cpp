/*
 * Turns a tree of keys and values into the text of a hive file and back, and provides the lookups
 * and edits made on that tree in between. Serialize walks the tree depth first and writes a K
 * record with a key's full path, followed by one V record for each of its values. Parse reads the
 * records in order and gives each V to the key of the last K before it. Names are compared without
 * regard to ASCII case, while the spelling first stored is what gets written.
 */
#include "registry_tree.h"

#include <comrt/ascii.h>

#include <algorithm>
#include <set>

namespace comrt_registry {

namespace {

// Unsigned, so that bytes from 0x80 up sort after ASCII whether or not char is signed.
unsigned char Fold(char c) noexcept
{
    return static_cast<unsigned char>(AsciiUpper(c));
}

constexpr std::string_view kHeader = "comrt-registry-hive 1";
constexpr std::uint32_t kRegSz = 1;
constexpr std::uint32_t kRegExpandSz = 2;
constexpr std::uint32_t kRegDword = 4;

// Names and texts are stored with '%', tab, control characters and DEL as %XX, so every record stays one line.
void AppendEscaped(std::string& out, std::string_view s)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        // The percent sign is escaped too, or a name that holds "%41" would come back as "A".
        // Bytes from 0x80 up pass unchanged, and so does a backslash, which Parse then refuses in
        // a key name.
        if (u < 0x20 || u == 0x7F || c == '%') {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        } else {
            out += c;
        }
    }
}

int HexDigit(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<std::string> Unescape(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto u = static_cast<unsigned char>(s[i]);
        if (u < 0x20 || u == 0x7F)
            return std::nullopt;
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Both digits must lie within the text: for "a%4" i is 1 and 1 + 2 reaches the size 3, so
        // it is refused, while "a%25" passes and gives "a%".
        if (i + 2 >= s.size())
            return std::nullopt;
        int hi = HexDigit(s[i + 1]);
        int lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> UnHex(std::string_view s)
{
    if (s.size() % 2 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(s.size() / 2);
    for (std::size_t i = 0; i < s.size(); i += 2) {
        int hi = HexDigit(s[i]);
        int lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return out;
}

std::optional<std::uint32_t> ParseU32(std::string_view s)
{
    // Ten digits at most keep v below 10^10, so the 64-bit sum cannot overflow before the range
    // check: 4294967295 passes and 4294967296 does not.
    if (s.empty() || s.size() > 10)
        return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (v > 0xFFFFFFFFu)
        return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

// Whether the "s:" form can hold the value without loss: its only zero byte must be the last one,
// which is dropped on writing and added again by Parse. The bytes 41 00 qualify; 41 00 42 00 do
// not and are written as "x:41004200".
bool IsPlainString(const Value& v)
{
    if (v.type != kRegSz && v.type != kRegExpandSz)
        return false;
    if (v.data.empty() || v.data.back() != 0)
        return false;
    return std::find(v.data.begin(), v.data.end() - 1, 0) == v.data.end() - 1;
}

// `path` is one buffer shared by the whole recursion and holds the escaped path of `key`; each
// call must leave it as it found it.
void SerializeKey(std::string& out, const Key& key, std::string& path, bool isRoot)
{
    // A root without values needs no record. One with values gets a K record with an empty path,
    // which Parse resolves to the root again; without it the V records would have no key to belong
    // to.
    if (!isRoot || !key.values.empty()) {
        out += "K\t";
        out += path;
        out += '\n';
    }
    for (const Value& v : key.values) {
        out += "V\t";
        AppendEscaped(out, v.name);
        out += '\t';
        out += std::to_string(v.type);
        out += '\t';
        if (IsPlainString(v)) {
            out += "s:";
            AppendEscaped(out, std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1));
        } else if (v.type == kRegDword && v.data.size() == 4) {
            // The bytes are taken lowest first, whatever the machine's byte order: 01 02 00 00 is
            // 1 + 2 * 256, written as "d:513". A value of this type with another length takes the
            // hex form below, so its bytes survive.
            std::uint32_t d = static_cast<std::uint32_t>(v.data[0]) | static_cast<std::uint32_t>(v.data[1]) << 8 |
                              static_cast<std::uint32_t>(v.data[2]) << 16 | static_cast<std::uint32_t>(v.data[3]) << 24;
            out += "d:";
            out += std::to_string(d);
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "x:";
            for (std::uint8_t b : v.data) {
                out += kHex[b >> 4];
                out += kHex[b & 0xF];
            }
        }
        out += '\n';
    }
    for (const auto& [name, child] : key.subkeys) {
        std::size_t keep = path.size();
        if (!path.empty())
            path += '\\';
        AppendEscaped(path, child->name);
        SerializeKey(out, *child, path, false);
        // Cuts the child's name and separator off again, so that the next sibling starts from the
        // parent's path.
        path.resize(keep);
    }
}

// Gives one field more than there are tabs, so never an empty list, and an empty value name still
// counts as a field. Tabs inside names and texts are escaped and cannot split a record.
std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    return fields;
}

} // namespace

bool NameLess::operator()(std::string_view a, std::string_view b) const noexcept
{
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = Fold(a[i]), y = Fold(b[i]);
        if (x != y)
            return x < y;
    }
    // When one name is the start of the other, the shorter sorts first: "ab" comes before "ABC".
    return a.size() < b.size();
}

bool NamesEqual(std::string_view a, std::string_view b) noexcept
{
    return EqualsIgnoringAsciiCase(a, b);
}

Key* Key::Child(std::string_view n)
{
    auto it = subkeys.find(n);
    return it == subkeys.end() ? nullptr : it->second.get();
}

const Key* Key::Child(std::string_view n) const
{
    auto it = subkeys.find(n);
    return it == subkeys.end() ? nullptr : it->second.get();
}

// An existing child is returned with the spelling it already has, even when `n` differs in case.
// `created` may be null.
Key& Key::ChildOrCreate(std::string_view n, bool* created)
{
    if (Key* k = Child(n)) {
        if (created)
            *created = false;
        return *k;
    }
    auto child = std::make_unique<Key>();
    child->name = std::string(n);
    // Taken before the pointer is moved into the map; the key itself stays where it is, so the
    // reference remains valid.
    Key& ref = *child;
    subkeys.emplace(std::string(n), std::move(child));
    if (created)
        *created = true;
    return ref;
}

Value* Key::FindValue(std::string_view n)
{
    for (Value& v : values)
        if (NamesEqual(v.name, n))
            return &v;
    return nullptr;
}

const Value* Key::FindValue(std::string_view n) const
{
    for (const Value& v : values)
        if (NamesEqual(v.name, n))
            return &v;
    return nullptr;
}

bool Key::RemoveValue(std::string_view n)
{
    auto it = std::find_if(values.begin(), values.end(), [&](const Value& v) { return NamesEqual(v.name, n); });
    if (it == values.end())
        return false;
    values.erase(it);
    return true;
}

// Replacing keeps the value's place and the spelling of its name; only a new name is added at the
// end.
void Key::SetValue(std::string_view n, std::uint32_t type, std::vector<std::uint8_t> data)
{
    if (Value* v = FindValue(n)) {
        v->type = type;
        v->data = std::move(data);
        return;
    }
    values.push_back(Value{std::string(n), type, std::move(data)});
}

// Copies the whole subtree, so the store can change the copy while readers still hold the snapshot
// it came from.
std::unique_ptr<Key> Key::Clone() const
{
    auto copy = std::make_unique<Key>();
    copy->name = name;
    copy->values = values;
    for (const auto& [n, child] : subkeys)
        copy->subkeys.emplace(n, child->Clone());
    return copy;
}

// Empty parts are dropped: "\A\\B\" gives A and B, and an empty path gives no parts, which makes
// Find return the root. The parts are views into `path` and must not outlive its text.
std::vector<std::string_view> SplitPath(std::string_view path)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t sep = path.find('\\', start);
        if (sep == std::string_view::npos)
            sep = path.size();
        if (sep > start)
            parts.push_back(path.substr(start, sep - start));
        start = sep + 1;
    }
    return parts;
}

const Key* Find(const Key& root, std::string_view path)
{
    const Key* k = &root;
    for (std::string_view part : SplitPath(path)) {
        k = k->Child(part);
        if (!k)
            return nullptr;
    }
    return k;
}

Key* Find(Key& root, std::string_view path)
{
    // Casting const away is sound because the caller passed a root it may change.
    return const_cast<Key*>(Find(static_cast<const Key&>(root), path));
}

std::string Serialize(const Key& root)
{
    std::string out(kHeader);
    out += '\n';
    std::string path;
    SerializeKey(out, root, path, true);
    return out;
}

// Gives nothing at all for a malformed record, never the part of the tree read so far.
std::optional<std::unique_ptr<Key>> Parse(std::string_view text)
{
    auto root = std::make_unique<Key>();
    if (text.empty())
        return root; // a file created empty holds an empty hive

    Key* current = nullptr;
    // Kept by key rather than for the current record only, so a repeat is also found when a later
    // K record returns to the same key.
    std::map<const Key*, std::set<std::string, NameLess>> seenValues; // duplicate check without a quadratic scan
    std::size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos)
            return std::nullopt; // a cut-off last record is a damaged file
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (first) {
            if (line != kHeader)
                return std::nullopt;
            first = false;
            continue;
        }
        auto fields = SplitFields(line);
        if (fields[0] == "K" && fields.size() == 2) {
            Key* k = root.get();
            // Split before unescaping, so an escaped backslash cannot act as a separator; the
            // check on the unescaped name then refuses it.
            auto parts = SplitPath(fields[1]);
            // Also bounds how deep Clone and SerializeKey recurse over a tree read from a file.
            if (parts.size() > kMaxDepth)
                return std::nullopt;
            for (std::string_view raw : parts) {
                auto name = Unescape(raw);
                if (!name || name->empty() || name->size() > kMaxKeyNameLength || name->find('\\') != std::string::npos)
                    return std::nullopt;
                // Parents without a K record of their own are made on the way, and a path seen
                // before leads to the same key.
                k = &k->ChildOrCreate(*name);
            }
            current = k;
        } else if (fields[0] == "V" && fields.size() == 4) {
            if (!current)
                return std::nullopt;
            auto name = Unescape(fields[1]);
            auto type = ParseU32(fields[2]);
            std::string_view data = fields[3];
            if (!name || name->size() > kMaxValueNameLength || !type || data.size() < 2 || data[1] != ':')
                return std::nullopt;
            std::vector<std::uint8_t> bytes;
            std::string_view body = data.substr(2);
            if (data[0] == 's') {
                auto s = Unescape(body);
                if (!s)
                    return std::nullopt;
                bytes.assign(s->begin(), s->end());
                bytes.push_back(0);
            } else if (data[0] == 'd') {
                auto d = ParseU32(body);
                if (!d)
                    return std::nullopt;
                // Lowest byte first, the reverse of SerializeKey: 513 becomes 01 02 00 00.
                for (int i = 0; i < 4; ++i)
                    bytes.push_back(static_cast<std::uint8_t>(*d >> (8 * i)));
            } else if (data[0] == 'x') {
                auto b = UnHex(body);
                if (!b)
                    return std::nullopt;
                bytes = std::move(*b);
            } else {
                return std::nullopt;
            }
            // The set ignores case, so "Path" and "PATH" in one key make the file malformed;
            // FindValue could only ever reach the first of them. This must come before the name is
            // moved from below.
            if (!seenValues[current].insert(*name).second)
                return std::nullopt;
            current->values.push_back(Value{std::move(*name), *type, std::move(bytes)});
        } else {
            return std::nullopt;
        }
    }
    if (first)
        return std::nullopt;
    return root;
}

} // namespace comrt_registry

// Every Own member's operation Dorvex::<I>_<M> lies where docs/layout.md says: in <I>_<N>.cpp when N has a file of
// its own, else in <I>.cpp, in the one folder of the interface's files; N is a method's name, or a property's for
// both its accessors. Many accessor names are made by token pasting and never written out, so this rule is the only
// way to find them. The test only reads the sources below DORVEX_SOURCE_ROOT.

#include "com/interfaces/DorvexMembers.h"
#include "com/interfaces/IviMembers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ListedRow {
    std::string_view interfaceName;
    std::string_view member;
    std::string_view implementation;
};

// clang-format off
#define DORVEX_LISTED_ROW(I, member, kind, implementation, ...) ListedRow{#I, #member, #implementation},
#define DORVEX_LISTED_INTERFACE(I, ...) DORVEX_MEMBERS_##I(DORVEX_LISTED_ROW, I)
const ListedRow kRows[] = {DORVEX_IVI_INTERFACES(DORVEX_LISTED_INTERFACE) DORVEX_OWN_INTERFACES(DORVEX_LISTED_INTERFACE)};
#undef DORVEX_LISTED_INTERFACE
#undef DORVEX_LISTED_ROW
// clang-format on

// A method's own name; a property's name for both accessors.
std::string FileKey(std::string_view member)
{
    return std::string(member.starts_with("get_") || member.starts_with("put_") ? member.substr(4) : member);
}

// Whether `rest` is keys of the interface joined by '_' with `key` among them ("Continuity_Diode").
bool NamesKey(std::string_view rest, const std::set<std::string>& keys, const std::string& key, bool seen = false)
{
    for (const std::string& candidate : keys) {
        if (!rest.starts_with(candidate))
            continue;
        const std::string_view after = rest.substr(candidate.size());
        const bool found = seen || candidate == key;
        if (after.empty() ? found : after.starts_with('_') && NamesKey(after.substr(1), keys, key, found))
            return true;
    }
    return false;
}

struct Definition {
    std::string name; // the operation's name, or what comes before the first "##" of a pasted one
    bool pasted;
    fs::path file; // relative to the source root
};

struct Sources {
    std::vector<fs::path> files; // relative to the source root
    std::vector<Definition> definitions;
};

Sources ReadSources(const fs::path& root)
{
    static const std::regex kDefinition(R"(\bHRESULT\s+Dorvex::([A-Za-z0-9_#]+)\s*\()");
    Sources sources;
    for (const char* folder : {"com", "dmm"}) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".cpp")
                continue;
            const fs::path file = fs::relative(entry.path(), root);
            sources.files.push_back(file);
            std::ifstream in(entry.path());
            const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            for (auto it = std::sregex_iterator(text.begin(), text.end(), kDefinition); it != std::sregex_iterator();
                 ++it) {
                const std::string name = (*it)[1];
                const std::size_t paste = name.find("##");
                sources.definitions.push_back({name.substr(0, paste), paste != std::string::npos, file});
            }
        }
    }
    return sources;
}

// The files that define `operation`: those that write it out, else those whose pasted definition starts with
// "<I>_" and the operation's name up to the paste.
std::set<fs::path> DefiningFiles(const Sources& sources, const std::string& interfaceName, const std::string& operation)
{
    std::set<fs::path> literal, pasted;
    for (const Definition& definition : sources.definitions) {
        if (!definition.pasted && definition.name == operation)
            literal.insert(definition.file);
        else if (definition.pasted && definition.name.starts_with(interfaceName + "_") &&
                 operation.starts_with(definition.name))
            pasted.insert(definition.file);
    }
    return literal.empty() ? pasted : literal;
}

std::string Join(const std::set<fs::path>& files)
{
    std::string joined;
    for (const fs::path& file : files)
        joined += (joined.empty() ? "" : ", ") + file.string();
    return joined;
}

TEST(OwnMemberFiles, EveryOwnOperationLiesInTheFileTheLayoutRuleNames)
{
    const fs::path root = DORVEX_SOURCE_ROOT;
    ASSERT_TRUE(fs::is_directory(root / "com") && fs::is_directory(root / "dmm")) << root;
    const Sources sources = ReadSources(root);

    std::map<std::string, std::set<std::string>> keys; // every row's file key, by interface
    for (const ListedRow& row : kRows)
        keys[std::string(row.interfaceName)].insert(FileKey(row.member));

    int ownRows = 0;
    std::set<std::string> misplacedInterfaces; // reported once each
    for (const ListedRow& row : kRows) {
        if (row.implementation != "Own")
            continue;
        ++ownRows;
        const std::string interfaceName(row.interfaceName);
        const std::string where = interfaceName + "::" + std::string(row.member) + " (Own): ";

        // The interface's folder: where its <I>.cpp and <I>_*.cpp lie.
        std::set<fs::path> folders;
        std::vector<std::string> ownFiles; // <I>_<rest>.cpp: rest
        for (const fs::path& file : sources.files) {
            const std::string name = file.filename().string();
            if (name == interfaceName + ".cpp") {
                folders.insert(file.parent_path());
            } else if (name.starts_with(interfaceName + "_")) {
                folders.insert(file.parent_path());
                ownFiles.push_back(name.substr(interfaceName.size() + 1, name.size() - interfaceName.size() - 5));
            }
        }
        if (folders.size() != 1) {
            if (misplacedInterfaces.insert(interfaceName).second)
                ADD_FAILURE() << where << "the interface's files lie in " << folders.size()
                              << " folders, not one: " << Join(folders);
            continue;
        }

        // The file of its own that names the member's key, else <I>.cpp.
        const std::string key = FileKey(row.member);
        std::set<fs::path> named;
        for (const std::string& rest : ownFiles)
            if (NamesKey(rest, keys[interfaceName], key))
                named.insert(*folders.begin() / (interfaceName + "_" + rest + ".cpp"));
        if (named.size() > 1) {
            ADD_FAILURE() << where << "more than one file is named by " << key << ": " << Join(named);
            continue;
        }
        const fs::path expected = named.empty() ? *folders.begin() / (interfaceName + ".cpp") : *named.begin();

        const std::set<fs::path> found =
            DefiningFiles(sources, interfaceName, interfaceName + "_" + std::string(row.member));
        if (found.size() != 1)
            ADD_FAILURE() << where << "defined in " << found.size() << " files under com/ and dmm/ (" << Join(found)
                          << "); the rule names " << expected.string();
        else if (*found.begin() != expected)
            ADD_FAILURE() << where << "defined in " << found.begin()->string() << ", but the rule names "
                          << expected.string();
    }
    EXPECT_GT(ownRows, 0) << "no row lists its implementation as Own";
}

} // namespace

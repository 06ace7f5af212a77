// libdorvex.so as a client sees it: only the COM entry points and the C functions are exported, the export map is
// applied, the driver's code is inside but hidden, the stand-ins it needs are named in its link, and it loads with
// every reference resolved.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The version node of the export map (cmake/libdorvex.map).
constexpr const char* kExportNode = "DORVEX_1.1";

struct PipeCloser {
    void operator()(FILE* pipe) const { pclose(pipe); }
};

// The lines a tool prints about the library.
std::vector<std::string> ToolLines(const std::string& tool)
{
    const std::string command = tool + " '" + DORVEX_LIBRARY_PATH + "' 2>&1";
    std::unique_ptr<FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
    EXPECT_TRUE(pipe) << command;
    std::vector<std::string> lines;
    if (!pipe)
        return lines;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

struct Symbol {
    char type = '?';
    std::string name; // without a version suffix
};

// nm's "address type name" lines (a line without an address has two fields).
std::vector<Symbol> Symbols(const std::string& nmOptions)
{
    std::vector<Symbol> symbols;
    for (const std::string& line : ToolLines("nm " + nmOptions)) {
        std::istringstream fields(line);
        std::vector<std::string> parts;
        for (std::string part; fields >> part;)
            parts.push_back(part);
        if (parts.size() < 2)
            continue;
        Symbol symbol;
        symbol.type = parts[parts.size() - 2].size() == 1 ? parts[parts.size() - 2][0] : '?';
        symbol.name = parts.back().substr(0, parts.back().find('@'));
        symbols.push_back(symbol);
    }
    return symbols;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

TEST(Library, ExportsOnlyTheComEntryPointsAndTheCFunctions)
{
    std::vector<std::string> unexpected;
    for (const Symbol& symbol : Symbols("-D --defined-only")) {
        if (symbol.type == 'A' && symbol.name == kExportNode)
            continue; // the version node itself
        if (symbol.name == "ComRtModuleVersionInfo" || symbol.name == "ComRtTypeLibrary")
            continue; // read by the COM runtime from the loaded library by name
        if (StartsWith(symbol.name, "_Z") || !(StartsWith(symbol.name, "Dll") || StartsWith(symbol.name, "dorvex_")))
            unexpected.push_back(std::string(1, symbol.type) + " " + symbol.name);
    }
    EXPECT_TRUE(unexpected.empty()) << "unexpected exports, first: " << unexpected.front() << " (" << unexpected.size()
                                    << " in all)";
}

TEST(Library, ExportMapIsApplied)
{
    bool nodeDefined = false;
    for (const std::string& line : ToolLines("readelf -V --wide"))
        nodeDefined =
            nodeDefined || (line.find("Name: ") != std::string::npos && line.find(kExportNode) != std::string::npos);
    EXPECT_TRUE(nodeDefined) << "no version definition " << kExportNode;
}

TEST(Library, HoldsTheDriverCodeHidden)
{
    // The generic error reporter and the formatted-I/O engine are in the library's own symbol table, none of them in
    // its dynamic one.
    std::vector<std::string> inside;
    for (const Symbol& symbol : Symbols("--defined-only -C"))
        if (symbol.name.find("CErrorReporter") != std::string::npos ||
            symbol.name.find("CInstrBuffer") != std::string::npos)
            inside.push_back(symbol.name);
    EXPECT_FALSE(inside.empty());
    for (const Symbol& symbol : Symbols("-D --defined-only -C"))
        EXPECT_EQ(symbol.name.find("CErrorReporter"), std::string::npos) << symbol.name;
}

TEST(Library, NamesTheStandInsItNeeds)
{
    std::string needed;
    for (const std::string& line : ToolLines("readelf -d --wide"))
        if (line.find("(NEEDED)") != std::string::npos)
            needed += line + "\n";
    for (const char* library : {"libcomrt.so", "libvisacom.so", "libiviconfig.so", "libivicshared.so"})
        EXPECT_NE(needed.find(library), std::string::npos) << library << " not in\n" << needed;
}

TEST(Library, LoadsWithEveryReferenceResolved)
{
    void* handle = dlopen(DORVEX_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    EXPECT_EQ(dlclose(handle), 0);
}

} // namespace

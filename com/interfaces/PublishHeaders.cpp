// dorvex_publish_headers <folder>: writes the headers a C++ client compiles against, made from the member tables and
// enumeration lists the driver itself is built from, so that the two cannot drift:
//   <folder>/com/interfaces/DorvexEnums.h       the enumerations and their GUIDs
//   <folder>/com/interfaces/DorvexInterfaces.h  the own interfaces, each a struct of pure virtual members, and IIDs
// The rows' implementation tokens, command and reply texts and coercion lists stay behind; only a member's name,
// its parameters as declared and the type library's help string reach the headers.
#include "com/interfaces/DorvexEnums.h"
#include "com/interfaces/DorvexMembers.h"
#include "com/interfaces/MemberRow.h"

#include <comrt/guid.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Enumerator {
    const char* name;
    long value;
};

struct Enumeration {
    const char* name;
    std::vector<Enumerator> members;
    GUID guid;
};

struct Param {
    const char* type;
    const char* name;
};

struct Member {
    const char* name;
    const char* help;
    std::vector<Param> params;
};

struct Interface {
    const char* name;
    const char* base;
    const char* iid;
    const char* help;
    std::vector<Member> members;
};

// clang-format off
#define DORVEX_PUBLISH_ENUMERATOR(member, value) {#member, static_cast<long>(member)},
#define DORVEX_PUBLISH_ENUMERATION(E) {#E, {DORVEX_ENUM_##E(DORVEX_PUBLISH_ENUMERATOR)}, GUID_##E},
const std::vector<Enumeration>& Enumerations()
{
    static const std::vector<Enumeration> enumerations = {DORVEX_ENUMERATIONS(DORVEX_PUBLISH_ENUMERATION)};
    return enumerations;
}
#undef DORVEX_PUBLISH_ENUMERATION
#undef DORVEX_PUBLISH_ENUMERATOR

// A put shares its get's help string; the row's data gives it, whatever else the row holds.
#define DORVEX_PUBLISH_PARAM(T, n, ...) Param{#T, #n}
#define DORVEX_PUBLISH_MEMBER(I, member, memberKind, implementation, data, ...)                                        \
    Member{#member,                                                                                                    \
           MemberRow{.owner = nullptr, .name = #member, .kind = MemberKind::memberKind, .params = {}                   \
                     DORVEX_PP_TAIL data}.help,                                                                        \
           {DORVEX_PP_FOR_EACH(DORVEX_PUBLISH_PARAM, __VA_ARGS__)}},
#define DORVEX_PUBLISH_INTERFACE(I, Base, guid, helpString, helpContext)                                              \
    {#I, #Base, guid, helpString, {DORVEX_MEMBERS_##I(DORVEX_PUBLISH_MEMBER, I)}},
const std::vector<Interface>& Interfaces()
{
    static const std::vector<Interface> interfaces = {DORVEX_OWN_INTERFACES(DORVEX_PUBLISH_INTERFACE)};
    return interfaces;
}
#undef DORVEX_PUBLISH_INTERFACE
#undef DORVEX_PUBLISH_MEMBER
#undef DORVEX_PUBLISH_PARAM
// clang-format on

constexpr const char* kGenerated = "// Made from the driver's own tables when the driver was built; do not edit.\n";
// Right behind #pragma once, so that an older -std fails with this line first.
constexpr const char* kNeedsCxx20 =
    "#if __cplusplus < 202002L\n#error \"the Dorvex headers need C++20 (-std=c++20)\"\n#endif\n";

void WriteEnums(std::ostream& out)
{
    out << "// The driver's enumerations, 32-bit with a fixed underlying type, and the GUID the type library gives each.\n"
        << "// The driver's own HRESULTs are DorvexErrorCodesEnum, in com/identity/DorvexErrorCodes.h.\n"
        << kGenerated << "#pragma once\n" << kNeedsCxx20 << '\n'
        << "#include <comrt/guid.h>\n#include <comrt/types.h>\n\n"
        << "#include \"com/identity/DorvexErrorCodes.h\"\n";
    for (const Enumeration& e : Enumerations()) {
        out << "\nenum " << e.name << " : LONG {\n";
        for (const Enumerator& member : e.members)
            out << "    " << member.name << " = " << member.value << ",\n";
        out << "};\n"
            << "inline constexpr GUID GUID_" << e.name << " = MakeGuid(\"" << GuidToString(e.guid) << "\");\n";
    }
    out << "\ninline constexpr GUID GUID_DorvexErrorCodesEnum = MakeGuid(\"" << GuidToString(GUID_DorvexErrorCodesEnum)
        << "\");\n";
}

// A member after a blank line and its help string; a put right after its get joins it.
void WriteMember(std::ostream& out, const Member& member, const Member* previous)
{
    const std::string_view name = member.name;
    const bool joinsGet = previous && name.starts_with("put_") &&
                          std::string_view(previous->name) == "get_" + std::string(name.substr(4));
    if (!joinsGet)
        out << '\n';
    if (member.help)
        out << "    // " << member.help << '\n';
    out << "    virtual HRESULT " << member.name << '(';
    const char* separator = "";
    for (const Param& param : member.params) {
        out << separator << param.type << ' ' << param.name;
        separator = ", ";
    }
    out << ") = 0;\n";
}

void WriteInterfaces(std::ostream& out)
{
    out << "// The driver's own COM interfaces: IDorvex, the coclass's default interface, and the nine it leads to. Each\n"
        << "// member returns an HRESULT; a failed call leaves its description for GetErrorInfo. Members stand in the\n"
        << "// order of the interface's table, a property's get before its put; an output is the last parameter, val.\n"
        << "// IDorvex derives from IIviDriver, the others from IUnknown. This header also brings the IVI interfaces the\n"
        << "// driver offers (IIviDriver..., IIviDmm...), the driver's class and type library identities, and the\n"
        << "// COM runtime's functions. IDorvexSystem::get_DirectIO hands out VISA-COM's IFormattedIO488, declared with\n"
        << "// the message session its IO names in visacom/VisaCom.h.\n"
        << kGenerated << "#pragma once\n" << kNeedsCxx20 << '\n'
        << "#include <comrt/com.h>\n#include <ivi/dmm.h>\n#include <ivi/driver.h>\n#include <visacom/VisaCom.h>\n\n"
        << "#include \"com/identity/DorvexIds.h\"\n"
        << "#include \"com/interfaces/DorvexEnums.h\"\n"
        << "#include \"com/interfaces/DorvexLibrary.h\"\n\n";
    for (const Interface& i : Interfaces())
        out << "struct " << i.name << ";\n";
    for (const Interface& i : Interfaces()) {
        out << "\n// " << i.help << '\n'
            << "struct " << i.name << " : " << i.base << " {\n"
            << "    static constexpr IID iid = MakeGuid(\"" << i.iid << "\");\n";
        const Member* previous = nullptr;
        for (const Member& member : i.members) {
            WriteMember(out, member, previous);
            previous = &member;
        }
        out << "\n    // Objects die through Release, never through an interface pointer.\n"
            << "protected:\n    ~" << i.name << "() = default;\n};\n"
            << "inline constexpr const IID& IID_" << i.name << " = " << i.name << "::iid;\n";
    }
}

// Writes through a temporary file, so that an interrupted run leaves no half header behind.
bool Write(const std::filesystem::path& path, void (*write)(std::ostream&))
{
    std::filesystem::create_directories(path.parent_path());
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        write(out);
        if (!out.flush())
            return false;
    }
    std::filesystem::rename(temporary, path);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: dorvex_publish_headers <folder>\n";
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "com" / "interfaces";
    try {
        if (Write(folder / "DorvexEnums.h", WriteEnums) && Write(folder / "DorvexInterfaces.h", WriteInterfaces))
            return 0;
    } catch (const std::exception& error) {
        std::cerr << "dorvex_publish_headers: " << error.what() << '\n';
        return 1;
    }
    std::cerr << "dorvex_publish_headers: cannot write below " << folder << '\n';
    return 1;
}

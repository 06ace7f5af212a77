/*
 * Checks type libraries that are described as constant tables and read back through ITypeLib and
 * ITypeInfo. The tables come first: kLib stands alone, while kImportingLib refers to types of kLib
 * and of the test server's library. One test reads kLib back member by member, a second follows
 * references from one library into another, and a third registers, loads and unregisters the
 * library of the built test server module. The tests find types and functions by position as well
 * as by GUID, so the order of the table entries is part of what they expect. The two that use the
 * registry run on the TempRegistry fixture and need the test server to be unregistered when they
 * start.
 */
#include "registry_fixture.h"
#include "test_server.h"
#include "thread_error.h"

#include <comrt/com.h>
#include <comrt/registry.h>
#include <comrt/typeinfo.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr GUID kLibId = MakeGuid("{7E0C4C1D-1111-4A2B-9C3D-000000000001}");
constexpr GUID kIfaceId = MakeGuid("{7E0C4C1D-1111-4A2B-9C3D-000000000002}");
constexpr GUID kEnumId = MakeGuid("{7E0C4C1D-1111-4A2B-9C3D-000000000003}");
constexpr GUID kClassId = MakeGuid("{7E0C4C1D-1111-4A2B-9C3D-000000000004}");
// No type table here describes this id, so a reference to it can be stored but not resolved.
constexpr GUID kForeignId = MakeGuid("{7E0C4C1D-1111-4A2B-9C3D-000000000005}");

// The second parameter has the same name as the Range property below, which lets the name lookup
// show that it searches the parameters of the method.
constexpr TypeLibParamDesc kConfigureParams[] = {{"Function", VT_I4}, {"Range", VT_R8}};
constexpr TypeLibParamDesc kValParam[] = {{"Val", VT_R8, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}};
constexpr TypeLibParamDesc kPutParam[] = {{"Val", VT_R8}};
// The test addresses these by index: 0 is the method, 1 the get and 2 the put. Get and put share a
// member id, so an id alone does not tell them apart; invkind does.
constexpr TypeLibMemberDesc kFunctions[] = {
    {.name = "Configure",
     .memid = 0x60020000,
     .params = kConfigureParams,
     .docString = "Configures.",
     .helpContext = 53},
    {.name = "Range", .memid = 0x60020001, .invkind = INVOKE_PROPERTYGET, .params = kValParam},
    {.name = "Range", .memid = 0x60020001, .invkind = INVOKE_PROPERTYPUT, .params = kPutParam},
};
// The last value does not fit a signed 32-bit LONG, so it is cast: 0x80044215 becomes -2147204587,
// the number the test reads back.
constexpr TypeLibMemberDesc kEnumValues[] = {
    {.name = "FunctionTemperature", .memid = 0x40000000, .value = 0},
    {.name = "Function4WireRes", .memid = 0x40000001, .value = 101},
    {.name = "ErrorTimeout", .memid = 0x40000002, .value = static_cast<LONG>(0x80044215u)},
};
constexpr TypeLibImplDesc kBase[] = {{kForeignId}};
constexpr TypeLibImplDesc kClassInterfaces[] = {{kIfaceId, IMPLTYPEFLAG_FDEFAULT}};
// Positions matter: the test takes the enumeration as type 0 and the coclass as type 2, and
// expects the interface to report index 1.
constexpr TypeLibTypeDesc kTypes[] = {
    {.kind = TKIND_ENUM, .guid = kEnumId, .name = "FunctionEnum", .constants = kEnumValues},
    {.kind = TKIND_INTERFACE,
     .guid = kIfaceId,
     .name = "IMeter",
     .docString = "Meter interface",
     .helpContext = 12,
     .flags = TYPEFLAG_FDUAL,
     .functions = kFunctions,
     .implemented = kBase},
    {.kind = TKIND_COCLASS, .guid = kClassId, .name = "Meter", .implemented = kClassInterfaces},
};
// Used twice: ReadsBackTheTable builds a library from it, and kImports links to it as an imported
// one. It lists no imports itself, which is why its foreign base cannot be found.
constexpr TypeLibDesc kLib = {.libid = kLibId,
                              .name = "MeterLib",
                              .majorVersion = 1,
                              .minorVersion = 1,
                              .docString = "Meter 1.1 Type Library",
                              .helpFile = "Meter.chm",
                              .helpContext = 1,
                              .types = kTypes};

// Frees its strings at the end of the scope, also when a failed ASSERT leaves the test early.
// SysFreeString accepts null, so a member that was never filled does no harm.
struct Bstrs {
    BSTR a = nullptr, b = nullptr;
    ~Bstrs()
    {
        SysFreeString(a);
        SysFreeString(b);
    }
};

TEST(TypeInfoTable, ReadsBackTheTable)
{
    ITypeLib* lib = nullptr;
    ASSERT_EQ(ComRtCreateTypeLib(kLib, &lib), S_OK);
    TLIBATTR* la = nullptr;
    ASSERT_EQ(lib->GetLibAttr(&la), S_OK);
    EXPECT_EQ(la->guid, kLibId);
    EXPECT_EQ(la->wMajorVerNum, 1);
    EXPECT_EQ(la->wMinorVerNum, 1);
    lib->ReleaseTLibAttr(la);
    {
        Bstrs s;
        DWORD context = 0;
        // Index -1 asks for the library itself rather than one of its types. The last argument is
        // the help file, so s.b holds that here and not a description.
        ASSERT_EQ(lib->GetDocumentation(-1, &s.a, nullptr, &context, &s.b), S_OK);
        EXPECT_EQ(NarrowFromBstr(s.a), "MeterLib");
        EXPECT_EQ(NarrowFromBstr(s.b), "Meter.chm");
        EXPECT_EQ(context, 1u);
    }
    EXPECT_EQ(lib->GetTypeInfoCount(), 3u);

    // The interface: attributes, a method, and a property pair sharing one member id.
    ITypeInfo* meter = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(kIfaceId, &meter), S_OK);
    TYPEATTR* ta = nullptr;
    ASSERT_EQ(meter->GetTypeAttr(&ta), S_OK);
    EXPECT_EQ(ta->guid, kIfaceId);
    EXPECT_EQ(ta->typekind, TKIND_INTERFACE);
    EXPECT_EQ(ta->cFuncs, 3);
    EXPECT_EQ(ta->cVars, 0);
    EXPECT_EQ(ta->wTypeFlags, TYPEFLAG_FDUAL);
    meter->ReleaseTypeAttr(ta);
    FUNCDESC* fd = nullptr;
    ASSERT_EQ(meter->GetFuncDesc(1, &fd), S_OK);
    EXPECT_EQ(fd->memid, 0x60020001);
    EXPECT_EQ(fd->invkind, INVOKE_PROPERTYGET);
    ASSERT_EQ(fd->cParams, 1);
    EXPECT_EQ(fd->lprgelemdescParam[0].tdesc.vt, VT_R8);
    EXPECT_EQ(fd->lprgelemdescParam[0].paramdesc.wParamFlags, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL);
    meter->ReleaseFuncDesc(fd);
    // The three functions have the indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(meter->GetFuncDesc(3, &fd), TYPE_E_ELEMENTNOTFOUND);
    BSTR names[4] = {};
    UINT count = 0;
    // The member's own name comes first and its parameters follow in order: Configure, Function,
    // Range. That makes three, though the array has room for four.
    ASSERT_EQ(meter->GetNames(0x60020000, names, 4, &count), S_OK);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(NarrowFromBstr(names[0]), "Configure");
    EXPECT_EQ(NarrowFromBstr(names[2]), "Range");
    for (UINT i = 0; i < count; ++i)
        SysFreeString(names[i]);
    {
        Bstrs s;
        DWORD context = 0;
        // With a member id the call describes that member; the third argument is its doc string.
        ASSERT_EQ(meter->GetDocumentation(0x60020000, &s.a, &s.b, &context, nullptr), S_OK);
        EXPECT_EQ(NarrowFromBstr(s.b), "Configures.");
        EXPECT_EQ(context, 53u);
    }
    // Both spellings differ in case from the table, so the lookup has to ignore case. The first
    // name selects the member and the second is looked up among its parameters: RANGE gives
    // position 1, not 0x60020001, the id of the property with that name.
    std::u16string name = u"configure", param = u"RANGE";
    LPOLESTR query[] = {name.data(), param.data()};
    MEMBERID ids[2];
    ASSERT_EQ(meter->GetIDsOfNames(query, 2, ids), S_OK);
    EXPECT_EQ(ids[0], 0x60020000);
    EXPECT_EQ(ids[1], 1);

    // Enumeration values, the negative error code included.
    ITypeInfo* values = nullptr;
    ASSERT_EQ(lib->GetTypeInfo(0, &values), S_OK);
    VARDESC* vd = nullptr;
    ASSERT_EQ(values->GetVarDesc(2, &vd), S_OK);
    EXPECT_EQ(vd->varkind, VAR_CONST);
    EXPECT_EQ(vd->lpvarValue->vt, VT_I4);
    EXPECT_EQ(vd->lpvarValue->lVal, -2147204587);
    values->ReleaseVarDesc(vd);
    // A constant has no parameters, so its id yields just the one name.
    ASSERT_EQ(values->GetNames(0x40000001, names, 1, &count), S_OK);
    EXPECT_EQ(NarrowFromBstr(names[0]), "Function4WireRes");
    SysFreeString(names[0]);
    values->Release();

    // The coclass leads to its default interface within the library; a base from another library is not here.
    ITypeInfo* coclass = nullptr;
    ASSERT_EQ(lib->GetTypeInfo(2, &coclass), S_OK);
    INT flags = 0;
    ASSERT_EQ(coclass->GetImplTypeFlags(0, &flags), S_OK);
    EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT);
    HREFTYPE ref = 0;
    // A reference takes two steps: the first call gives a handle for the entry, the second turns
    // the handle into type information.
    ASSERT_EQ(coclass->GetRefTypeOfImplType(0, &ref), S_OK);
    ITypeInfo* target = nullptr;
    ASSERT_EQ(coclass->GetRefTypeInfo(ref, &target), S_OK);
    ASSERT_EQ(target->GetTypeAttr(&ta), S_OK);
    EXPECT_EQ(ta->guid, kIfaceId);
    target->ReleaseTypeAttr(ta);
    target->Release();
    coclass->Release();
    // The handle is given out even for a base that is unknown here; only resolving it fails.
    ASSERT_EQ(meter->GetRefTypeOfImplType(0, &ref), S_OK);
    EXPECT_EQ(meter->GetRefTypeInfo(ref, &target), TYPE_E_ELEMENTNOTFOUND);

    ITypeLib* containing = nullptr;
    UINT index = 0;
    ASSERT_EQ(meter->GetContainingTypeLib(&containing, &index), S_OK);
    // The very same object is expected, not another wrapper around the table. The call hands out a
    // reference of its own, which is released below.
    EXPECT_EQ(containing, lib);
    EXPECT_EQ(index, 1u);
    containing->Release();
    meter->Release();
    lib->Release();
}

// A library that imports two others: one through its linked table, one through the registry. Bases, coclass entries
// and parameter types of another library resolve to that library's own type information.
constexpr GUID kImportingLibId = MakeGuid("{7E0C4C1D-1111-4A2B-9C3D-000000000006}");
constexpr GUID kProbeId = MakeGuid("{7E0C4C1D-1111-4A2B-9C3D-000000000007}");
// Neither linked nor registered, so this import can never be resolved.
constexpr GUID kUnknownLibId = MakeGuid("{7E0C4C1D-1111-4A2B-9C3D-000000000008}");
// The outer type stands first, then the chain it points to, then the GUID of the named type at the
// end: a pointer to a pointer to the interface kIfaceId.
constexpr TypeLibParamDesc kMeterOut[] = {
    {"Val", VT_PTR, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL, {VT_PTR, VT_USERDEFINED}, kIfaceId}};
constexpr TypeLibParamDesc kServerIn[] = {{"Server", VT_PTR, PARAMFLAG_FIN, {VT_USERDEFINED}, ITestServer::iid}};
// The value has no name, and its type is the enumeration itself, without a pointer, so the chain
// is empty.
constexpr TypeLibParamDesc kFunctionPut[] = {{nullptr, VT_USERDEFINED, PARAMFLAG_FIN, {}, kEnumId}};
// This chain ends in a plain type, VT_UI1, so no GUID is given.
constexpr TypeLibParamDesc kBytesOut[] = {{"Val", VT_PTR, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL, {VT_SAFEARRAY, VT_UI1}}};
// Ids follow the position, except that the second half of a property pair takes the id of the
// first. Entries 2 and 3 both get 0x60020002, and entry 4 still gets 0x60020004, so 0x60020003
// stays unused.
constexpr auto kProbeFunctions =
    ComRtNumberFunctions<5>(2, {{{.name = "Meter", .invkind = INVOKE_PROPERTYGET, .params = kMeterOut},
                                 {.name = "Attach", .params = kServerIn},
                                 {.name = "Function", .invkind = INVOKE_PROPERTYPUT, .params = kFunctionPut},
                                 {.name = "Function", .invkind = INVOKE_PROPERTYGET, .params = kMeterOut},
                                 {.name = "Bytes", .invkind = INVOKE_PROPERTYGET, .params = kBytesOut}}});
constexpr TypeLibImplDesc kProbeBase[] = {{kIfaceId}};
// Entry 0 is a type of this same library; entry 1 belongs to the test server and is the one the
// test follows through the registry.
constexpr TypeLibImplDesc kProbeClassInterfaces[] = {{kProbeId, IMPLTYPEFLAG_FDEFAULT}, {ITestServer::iid}};
constexpr TypeLibTypeDesc kImportingTypes[] = {
    {.kind = TKIND_INTERFACE,
     .guid = kProbeId,
     .name = "IProbe",
     .functions = kProbeFunctions,
     .implemented = kProbeBase,
     .inheritedSlots = 3 + 3},
    {.kind = TKIND_COCLASS, .guid = kClassId, .name = "Probe", .implemented = kProbeClassInterfaces},
};
// The import that cannot be resolved stands first, so the lookup has to get past it to reach the
// others. The test server is asked for as 1.0 although it registers as 1.1; a higher minor version
// will do.
constexpr TypeLibImportDesc kImports[] = {{kUnknownLibId, 1, 0, "missing.tlb"},
                                          {kLibId, 1, 1, "Meter.chm", &kLib},
                                          {LIBID_TestServer, 1, 0, "libtest_server.so"}};
constexpr TypeLibDesc kImportingLib = {
    .libid = kImportingLibId, .name = "ProbeLib", .types = kImportingTypes, .imports = kImports};

// Releases the type information at the end of the scope. It does not release an old pointer when
// it is filled again, so one Held should take only one successful result.
struct Held {
    ITypeInfo* info = nullptr;
    ~Held()
    {
        if (info)
            info->Release();
    }
};

// Tells which library a type came from. It checks with EXPECT because ASSERT returns without a
// value and cannot be used in a function that returns one.
GUID LibraryOf(ITypeInfo* info)
{
    ITypeLib* lib = nullptr;
    EXPECT_EQ(info->GetContainingTypeLib(&lib, nullptr), S_OK);
    TLIBATTR* attr = nullptr;
    EXPECT_EQ(lib->GetLibAttr(&attr), S_OK);
    // Copied before the release, since the attributes may not be read after it.
    const GUID id = attr->guid;
    lib->ReleaseTLibAttr(attr);
    lib->Release();
    return id;
}

GUID GuidOf(ITypeInfo* info)
{
    TYPEATTR* attr = nullptr;
    EXPECT_EQ(info->GetTypeAttr(&attr), S_OK);
    const GUID id = attr->guid;
    info->ReleaseTypeAttr(attr);
    return id;
}

// The test expects a lookup to fail before it registers the test server, so the registry must not
// hold that library beforehand.
class TypeLibImports : public TempRegistry {};

TEST_F(TypeLibImports, ReferencesResolveIntoTheImportedLibraries)
{
    ITypeLib* lib = nullptr;
    ASSERT_EQ(ComRtCreateTypeLib(kImportingLib, &lib), S_OK);
    Held probe, coclass;
    ASSERT_EQ(lib->GetTypeInfo(0, &probe.info), S_OK);
    ASSERT_EQ(lib->GetTypeInfo(1, &coclass.info), S_OK);

    // The base comes from the linked table.
    HREFTYPE ref = 0;
    ASSERT_EQ(probe.info->GetRefTypeOfImplType(0, &ref), S_OK);
    {
        Held base;
        ASSERT_EQ(probe.info->GetRefTypeInfo(ref, &base.info), S_OK);
        EXPECT_EQ(GuidOf(base.info), kIfaceId);
        EXPECT_EQ(LibraryOf(base.info), kLibId);
    }

    // A coclass entry of a library found only through the registry resolves once that library is registered.
    ASSERT_EQ(coclass.info->GetRefTypeOfImplType(1, &ref), S_OK);
    Held server;
    // Nothing is registered yet, and this import has no linked table to fall back on. The failed
    // call leaves server empty, so it can be filled below.
    EXPECT_EQ(coclass.info->GetRefTypeInfo(ref, &server.info), TYPE_E_ELEMENTNOTFOUND);
    {
        ITypeLib* serverLib = nullptr;
        std::u16string path = WidenLatin1(TEST_SERVER_PATH);
        ASSERT_EQ(LoadTypeLib(path.c_str(), &serverLib), S_OK);
        ASSERT_EQ(RegisterTypeLib(serverLib, path.c_str(), nullptr), S_OK);
        serverLib->Release();
    }
    // The same handle as before is used, so the earlier failure must not have been remembered.
    ASSERT_EQ(coclass.info->GetRefTypeInfo(ref, &server.info), S_OK);
    EXPECT_EQ(GuidOf(server.info), ITestServer::iid);
    EXPECT_EQ(LibraryOf(server.info), LIBID_TestServer);

    // Parameter types: the chain of pointers and arrays down to the named type, wherever it lives.
    const struct {
        // An index into kProbeFunctions. Function 3 is left out because it has the same parameter
        // table as function 0.
        UINT function;
        std::vector<VARTYPE> chain;
        // Compared only where the chain reaches VT_USERDEFINED, so it stays empty for the byte
        // array.
        GUID named;
    } cases[] = {
        {0, {VT_PTR, VT_PTR, VT_USERDEFINED}, kIfaceId},
        {1, {VT_PTR, VT_USERDEFINED}, ITestServer::iid},
        {2, {VT_USERDEFINED}, kEnumId},
        {4, {VT_PTR, VT_SAFEARRAY, VT_UI1}, {}},
    };
    // Has to run after the registration above, because the parameter of function 1 names a type of
    // the test server's library.
    for (const auto& c : cases) {
        FUNCDESC* f = nullptr;
        ASSERT_EQ(probe.info->GetFuncDesc(c.function, &f), S_OK);
        ASSERT_EQ(f->cParams, 1);
        const TYPEDESC* t = &f->lprgelemdescParam[0].tdesc;
        for (std::size_t level = 0; level < c.chain.size(); ++level) {
            // Fails when the stored chain is shorter than the expected one, before the null
            // pointer would be read.
            ASSERT_NE(t, nullptr) << c.function;
            EXPECT_EQ(t->vt, c.chain[level]) << c.function << " " << level;
            if (t->vt == VT_USERDEFINED) {
                Held named;
                // The handle has a meaning only for the type information that gave it out, so
                // probe resolves it.
                ASSERT_EQ(probe.info->GetRefTypeInfo(t->hreftype, &named.info), S_OK) << c.function;
                EXPECT_EQ(GuidOf(named.info), c.named) << c.function;
            }
            // The pointer and the handle share a union, so lptdesc may be followed only for a
            // pointer or an array. For function 0 the walk sees VT_PTR, VT_PTR and VT_USERDEFINED,
            // and then t becomes null.
            t = t->vt == VT_PTR || t->vt == VT_SAFEARRAY ? t->lptdesc : nullptr;
        }
        probe.info->ReleaseFuncDesc(f);
    }

    // A put stored before its get shares its identifier; its unnamed value is not among the names.
    MEMBERID ids[5];
    // Read from the constant table itself, so this checks the numbering and not the type
    // information built from it.
    for (UINT i = 0; i < 5; ++i)
        ids[i] = kProbeFunctions[i].memid;
    EXPECT_EQ(ids[0], 0x60020000);
    EXPECT_EQ(ids[2], 0x60020002);
    EXPECT_EQ(ids[3], 0x60020002);
    EXPECT_EQ(ids[4], 0x60020004);
    FUNCDESC* put = nullptr;
    ASSERT_EQ(probe.info->GetFuncDesc(2, &put), S_OK);
    EXPECT_EQ(put->invkind, INVOKE_PROPERTYPUT);
    probe.info->ReleaseFuncDesc(put);
    BSTR names[2] = {};
    UINT count = 0;
    // There is room for two names, so a count of 1 shows that no parameter name was returned
    // rather than cut off.
    ASSERT_EQ(probe.info->GetNames(0x60020002, names, 2, &count), S_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(NarrowFromBstr(names[0]), "Function");
    SysFreeString(names[0]);
    // probe, coclass and server are released only when the scope ends, after this, so type
    // information has to stay usable without the caller's reference to its library.
    lib->Release();
}

class TypeLibRegistration : public TempRegistry {};

// The steps build on each other's registry entries: nothing registered, then the machine entry,
// then a user entry beside it, then each removed in turn, and last a new machine entry with a path
// in a shared folder. Moving a step changes what the later ones find.
TEST_F(TypeLibRegistration, LoadsFromAModuleAndThroughTheRegistry)
{
    std::u16string path = WidenLatin1(TEST_SERVER_PATH);
    ITypeLib* lib = nullptr;
    ASSERT_EQ(LoadTypeLib(path.c_str(), &lib), S_OK);
    ITypeInfo* coclass = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(CLSID_TestServer, &coclass), S_OK);
    coclass->Release();

    ITypeLib* viaRegistry = nullptr;
    EXPECT_EQ(LoadRegTypeLib(LIBID_TestServer, 1, 0, 0, &viaRegistry), TYPE_E_LIBNOTREGISTERED);
    ASSERT_EQ(RegisterTypeLib(lib, path.c_str(), nullptr), S_OK);
    std::string libKey = "Software\\Classes\\TypeLib\\" + GuidToString(LIBID_TestServer);
    std::string text;
    // The key below the library id is made of the version, the language (0, as in the calls) and
    // the platform; its default value is the module's path.
    ASSERT_EQ(ComRtRegGetString(HKEY_LOCAL_MACHINE, libKey + "\\1.1\\0\\win64", "", text), ERROR_SUCCESS);
    EXPECT_EQ(text, TEST_SERVER_PATH);
    ASSERT_EQ(ComRtRegGetString(HKEY_LOCAL_MACHINE, libKey + "\\1.1", "", text), ERROR_SUCCESS);
    EXPECT_EQ(text, "Test Server 1.1 Type Library");

    // A request for 1.0 is served by 1.1; another major version is not.
    ASSERT_EQ(LoadRegTypeLib(LIBID_TestServer, 1, 0, 0, &viaRegistry), S_OK);
    // lib is still held, so loading the same module through the registry gives the same object
    // again.
    EXPECT_EQ(viaRegistry, lib);
    viaRegistry->Release();
    EXPECT_EQ(LoadRegTypeLib(LIBID_TestServer, 2, 0, 0, &viaRegistry), TYPE_E_LIBNOTREGISTERED);
    // The minor version asked for is a minimum: 1.1 serves a request for 1.0 but not one for 1.2.
    EXPECT_EQ(LoadRegTypeLib(LIBID_TestServer, 1, 2, 0, &viaRegistry), TYPE_E_LIBNOTREGISTERED);

    // Per-user registration goes to HKCU; each unregistration removes only its own entries.
    std::u16string userPath = u"/per/user/path.so";
    ASSERT_EQ(RegisterTypeLibForUser(lib, userPath.data(), nullptr), S_OK);
    ASSERT_EQ(ComRtRegGetString(HKEY_CURRENT_USER, libKey + "\\1.1\\0\\win64", "", text), ERROR_SUCCESS);
    EXPECT_EQ(text, "/per/user/path.so");
    ASSERT_EQ(UnRegisterTypeLib(LIBID_TestServer, 1, 1, 0, SYS_WIN64), S_OK);
    HKEY key = nullptr;
    // Version 1.1 was the only one, so the library's whole key has to go and not just the version
    // below it.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, libKey.c_str(), 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ComRtRegGetString(HKEY_CURRENT_USER, libKey + "\\1.1\\0\\win64", "", text), ERROR_SUCCESS);
    ASSERT_EQ(UnRegisterTypeLibForUser(LIBID_TestServer, 1, 1, 0, SYS_WIN64), S_OK);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, libKey.c_str(), 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // Nothing is left to remove, and a repeated call has to say so.
    EXPECT_NE(UnRegisterTypeLib(LIBID_TestServer, 1, 1, 0, SYS_WIN64), S_OK);

    // A module that another user could replace is not loaded through the registry.
    const std::string shared = dir_ + "/shared";
    // The mode is set in a separate step because the umask would take write bits away from a newly
    // made folder.
    std::filesystem::create_directories(shared);
    ::chmod(shared.c_str(), 0777);
    // A copy of a module that loads well elsewhere, so the folder is the only reason for the
    // refusal.
    std::filesystem::copy_file(TEST_SERVER_PATH, shared + "/libserver.so");
    const std::u16string sharedPath = WidenLatin1(shared + "/libserver.so");
    // Registering such a path succeeds; the check is made when the library is loaded.
    ASSERT_EQ(RegisterTypeLib(lib, sharedPath.c_str(), nullptr), S_OK);
    EXPECT_EQ(LoadRegTypeLib(LIBID_TestServer, 1, 0, 0, &viaRegistry), E_ACCESSDENIED);
    // Taken right after the failed load, before another call can replace the thread's error
    // object.
    const std::string said = TakeThreadErrorText();
    // Finding the text at position 0 means that the message starts with it; what follows is left
    // unchecked.
    EXPECT_EQ(said.rfind("The type library '" + shared + "/libserver.so' that is registered for " +
                             GuidToString(LIBID_TestServer) + " is not loaded: the folder '" + shared +
                             "' may be written by its group or by others (mode 0777)",
                         0),
              0u)
        << said;
    lib->Release();

    ITypeLib* none = nullptr;
    // The two failures differ: the first file cannot be loaded at all, while the second is a real
    // shared library that carries no type library.
    EXPECT_EQ(LoadTypeLib(u"/nonexistent/lib.so", &none), TYPE_E_CANTLOADLIBRARY);
    EXPECT_EQ(LoadTypeLib(u"libm.so.6", &none), TYPE_E_UNSUPFORMAT);
}

} // namespace

// IUnknown as the standard library describes it: hidden, its three members restricted.
#include <comrt/stdole.h>

namespace {

// Constant tables describe IUnknown from the inside out: parameters feed the functions, those feed
// the type, and that feeds the library descriptor at the end.
constexpr TypeLibParamDesc kQueryInterfaceParams[] = {
    {"riid", VT_PTR, PARAMFLAG_FIN, {VT_VOID}},
    {"ppvObj", VT_PTR, PARAMFLAG_FOUT, {VT_PTR, VT_VOID}},
};

// Order matters: COM fixes the vtable as QueryInterface, AddRef, Release.
constexpr auto kIUnknownFunctions = ComRtNumberFunctions<3>(
    0, {{{.name = "QueryInterface", .params = kQueryInterfaceParams, .funcFlags = FUNCFLAG_FRESTRICTED},
         {.name = "AddRef", .returnType = VT_UI4, .funcFlags = FUNCFLAG_FRESTRICTED},
         {.name = "Release", .returnType = VT_UI4, .funcFlags = FUNCFLAG_FRESTRICTED}}});

// IUnknown has no base interface, so no slots precede its own.
constexpr TypeLibTypeDesc kTypes[] = {
    {.kind = TKIND_INTERFACE,
     .guid = IUnknown::iid,
     .name = "IUnknown",
     .flags = TYPEFLAG_FHIDDEN,
     .functions = kIUnknownFunctions,
     .inheritedSlots = 0},
};

} // namespace

// A namespace-scope const is internal by default, so other sources can link to this only through
// an earlier extern declaration.
const TypeLibDesc kStdOleTypeLib = {.libid = LIBID_StdOle,
                                    .name = "stdole",
                                    .majorVersion = kStdOleMajorVersion,
                                    .minorVersion = kStdOleMinorVersion,
                                    .docString = "OLE Automation",
                                    .types = kTypes};

// IFormattedIO488 in the order of its declaration (VisaCom.h). The message session it wraps is given as IUnknown:
// the session interfaces are not part of this table.
#include <visacom/GlobMgrTypeLib.h>

#include <comrt/stdole.h>

namespace {

// Marks a pointer through which the method returns its result, so automation clients see it as the
// return value.
constexpr USHORT kRetval = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;
constexpr TypeLibParamDesc kGetIo[] = {{"pVal", VT_PTR, kRetval, {VT_UNKNOWN}}};
constexpr TypeLibParamDesc kPutRefIo[] = {{"newVal", VT_UNKNOWN}};
// VT_BOOL is the 16-bit VARIANT_BOOL of the C++ signature, not a one-byte bool.
constexpr TypeLibParamDesc kWriteString[] = {{"data", VT_BSTR}, {"flushAndEND", VT_BOOL}};
constexpr TypeLibParamDesc kReadString[] = {{"pString", VT_PTR, kRetval, {VT_BSTR}}};
constexpr TypeLibParamDesc kFlushWrite[] = {{"sendEND", VT_BOOL}};

// The property IO takes two entries of one name, the getter and the by-reference setter. The 6 is
// the number of entries, so a new method changes both the list and the argument.
constexpr auto kFormattedIOFunctions =
    ComRtNumberFunctions<6>(1, {{{.name = "IO", .invkind = INVOKE_PROPERTYGET, .params = kGetIo},
                                 {.name = "IO", .invkind = INVOKE_PROPERTYPUTREF, .params = kPutRefIo},
                                 {.name = "WriteString", .params = kWriteString},
                                 {.name = "ReadString", .params = kReadString},
                                 {.name = "FlushWrite", .params = kFlushWrite},
                                 {.name = "FlushRead"}}});

// The interface derives directly from IUnknown, so callers go through its vtable; it offers no
// IDispatch.
constexpr TypeLibImplDesc kIUnknownBase[] = {{IUnknown::iid}};
constexpr TypeLibTypeDesc kTypes[] = {
    {.kind = TKIND_INTERFACE,
     .guid = IID_IFormattedIO488,
     .name = "IFormattedIO488",
     .flags = TYPEFLAG_FOLEAUTOMATION,
     .functions = kFormattedIOFunctions,
     .implemented = kIUnknownBase},
};
// IUnknown is described in the standard OLE library, so the table refers to that one in place of
// describing it again.
constexpr TypeLibImportDesc kImports[] = {kStdOleImport};

} // namespace

const TypeLibDesc kVisaComGlobMgrTypeLib = {.libid = LIBID_VisaComGlobMgr,
                                            .name = "VisaComLib",
                                            .majorVersion = kVisaComGlobMgrMajorVersion,
                                            .minorVersion = kVisaComGlobMgrMinorVersion,
                                            .types = kTypes,
                                            .imports = kImports};

COMRT_EXPORT_TYPE_LIBRARY(kVisaComGlobMgrTypeLib)

// Module paths (dladdr) and the version record reader.
#include <comrt/module.h>
#include <comrt/ascii.h>
#include <comrt/win32.h>

#include "module_symbols.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string_view>
#include <unistd.h>

#ifndef ERROR_RESOURCE_TYPE_NOT_FOUND
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#endif

namespace {

std::string ExecutablePath()
{
    char buf[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length. A failure
    // gives an empty path.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::string FullPath(const char* path)
{
    char resolved[PATH_MAX];
    // A path that cannot be resolved, for example because the file is gone, comes back unchanged,
    // so callers cannot take the result as proof that the file exists.
    return ::realpath(path, resolved) ? std::string(resolved) : std::string(path);
}

// The module record: the exported one, with the two version texts parsed into the fixed block.
bool ReadRecord(const std::string& path, ComRtVersionInfo& out)
{
    // The main program has to be opened with a null name, as its link map carries no path to
    // match. The test for an empty path matters when /proc/self/exe cannot be read: both sides
    // would then be empty and compare equal.
    bool main = !path.empty() && FullPath(path.c_str()) == ExecutablePath();
    // RTLD_NOLOAD: only a module already in the process is read; no file is loaded for its version.
    void* handle = main ? ::dlopen(nullptr, RTLD_NOW) : ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_LOCAL);
    // A null handle here also covers a file that exists but is not loaded. A successful open takes
    // a reference even with RTLD_NOLOAD, which the dlclose below gives back.
    if (!handle)
        return false;
    auto* record = static_cast<const ComRtVersionInfo*>(ComRtOwnSymbol(handle, "ComRtModuleVersionInfo"));
    if (record)
        out = *record;
    ::dlclose(handle);
    return record != nullptr;
}

// "a.b.c.d" (or with commas) into the two halves of a fixed version; missing parts are 0.
void ParseVersion(const char* text, DWORD& ms, DWORD& ls)
{
    ms = ls = 0;
    if (!text)
        return;
    WORD parts[4] = {};
    std::string_view s(text);
    for (int i = 0; i < 4 && !s.empty(); ++i) {
        unsigned v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || v > 0xFFFF)
            break;
        parts[i] = static_cast<WORD>(v);
        s.remove_prefix(static_cast<std::size_t>(end - s.data()));
        // A run of separators counts as one, so "1..2" reads as 1.2 and not as 1.0.2.
        while (!s.empty() && (s.front() == '.' || s.front() == ',' || s.front() == ' '))
            s.remove_prefix(1);
    }
    ms = static_cast<DWORD>(parts[0]) << 16 | parts[1];
    ls = static_cast<DWORD>(parts[2]) << 16 | parts[3];
}

// Layout of the block handed to VerQueryValueA: header, fixed info, translation, then for each present string
// "key\0value\0"; the texts are found by walking that list.
constexpr DWORD kMagic = 0x56455230; // "VER0"
// Copied into the block as raw bytes and read back by a cast in VerQueryValueA, so the writer and
// the reader must share this exact layout. The string list starts at sizeof(BlockHeader).
struct BlockHeader {
    DWORD magic;
    DWORD size;
    VS_FIXEDFILEINFO fixed;
    DWORD translation;
    DWORD stringCount;
};

// Both the size query and the data query build the whole block, so the size reported for a record
// is the size later copied.
std::string BuildBlock(const ComRtVersionInfo& v)
{
    BlockHeader h{};
    h.magic = kMagic;
    h.fixed.dwSignature = 0xFEEF04BD;
    h.fixed.dwStrucVersion = 0x00010000;
    ParseVersion(v.FileVersion, h.fixed.dwFileVersionMS, h.fixed.dwFileVersionLS);
    ParseVersion(v.ProductVersion, h.fixed.dwProductVersionMS, h.fixed.dwProductVersionLS);
    h.fixed.dwFileOS = 0x00040004; // VOS_NT_WINDOWS32, as the record's readers expect
    h.fixed.dwFileType = 2;        // VFT_DLL
    // Language in the low word, code page in the high word: 0x0409 and 0x04B0 make 0x04B00409,
    // which VerQueryValueA spells as "040904B0".
    h.translation = static_cast<DWORD>(v.Language) | static_cast<DWORD>(v.CodePage) << 16;
    std::string strings;
    const std::pair<const char*, const char*> entries[] = {{"CompanyName", v.CompanyName},
                                                           {"FileDescription", v.FileDescription},
                                                           {"FileVersion", v.FileVersion},
                                                           {"InternalName", v.InternalName},
                                                           {"LegalCopyright", v.LegalCopyright},
                                                           {"OriginalFilename", v.OriginalFilename},
                                                           {"ProductName", v.ProductName},
                                                           {"ProductVersion", v.ProductVersion},
                                                           {"Comments", v.Comments},
                                                           {"LegalTrademarks", v.LegalTrademarks},
                                                           {"OLESelfRegister", v.OLESelfRegister},
                                                           {"PrivateBuild", v.PrivateBuild},
                                                           {"SpecialBuild", v.SpecialBuild}};
    // A null text is left out, so a query for its key fails; an empty text is stored and is found
    // with a length of 1.
    for (auto [key, value] : entries) {
        if (!value)
            continue;
        strings.append(key).push_back('\0');
        strings.append(value).push_back('\0');
        ++h.stringCount;
    }
    // Must be set before the header is copied into the block on the next line, as must
    // stringCount.
    h.size = static_cast<DWORD>(sizeof h + strings.size());
    std::string block(reinterpret_cast<const char*>(&h), sizeof h);
    return block + strings;
}

} // namespace

std::string ComRtModulePathOf(const void* address)
{
    Dl_info info{};
    struct link_map* map = nullptr;
    // Fails when the address lies in no loaded module; the caller then gets an empty path.
    if (!::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP))
        return {};
    // The main program's link map has an empty name.
    if (!map || !map->l_name || !*map->l_name)
        return ExecutablePath();
    return FullPath(map->l_name);
}

namespace {

// The DT_SONAME of a loaded module, empty when it has none.
std::string SonameOf(const struct link_map& map)
{
    // The string table and the name's offset into it may appear in either order in the dynamic
    // section, so both are collected first and combined after the loop.
    const char* strings = nullptr;
    ElfW(Xword) offset = 0;
    bool named = false;
    for (const ElfW(Dyn)* d = map.l_ld; d && d->d_tag != DT_NULL; ++d) {
        if (d->d_tag == DT_STRTAB) {
            // The loader relocates the entry where the dynamic section is writable; elsewhere it is an offset.
            ElfW(Addr) address = d->d_un.d_ptr;
            // An address below the module's load base cannot have been relocated yet. With a base
            // of 0x7F0000000000, an entry of 0x400 is an offset and becomes 0x7F0000000400, while
            // one already above the base is used as it is.
            if (address < map.l_addr)
                address += map.l_addr;
            strings = reinterpret_cast<const char*>(address);
        } else if (d->d_tag == DT_SONAME) {
            offset = d->d_un.d_val;
            named = true;
        }
    }
    return named && strings ? std::string(strings + offset) : std::string();
}

} // namespace

// Prefers the soname link beside the file to the fully resolved path, so the result goes on naming
// the library when that link is later pointed at a newer file. For /usr/lib/libx.so.1.2 with
// soname libx.so.1 it is /usr/lib/libx.so.1, provided that this link leads to the same file. The
// main program and unknown addresses take the plain path of ComRtModulePathOf.
std::string ComRtModuleRegistrationPathOf(const void* address)
{
    Dl_info info{};
    struct link_map* map = nullptr;
    if (!::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map || !map->l_name ||
        !*map->l_name)
        return ComRtModulePathOf(address);
    const std::string file = FullPath(map->l_name);
    const std::string soname = SonameOf(*map);
    // A soname with a slash is not a plain name in the file's folder, so no link can be formed
    // from it.
    if (soname.empty() || soname.find('/') != std::string::npos)
        return file;
    const std::string link = file.substr(0, file.rfind('/') + 1) + soname;
    // If the link does not exist, FullPath returns its text unchanged, which differs from `file`,
    // and the resolved path is used.
    return FullPath(link.c_str()) == file ? link : file;
}

// The handle is the module's load address. GetModuleFileNameA depends on this: it passes the
// handle back to ComRtModulePathOf as an address inside the module.
HMODULE ComRtModuleHandleOf(const void* address)
{
    Dl_info info{};
    if (!::dladdr(address, &info))
        return nullptr;
    return info.dli_fbase;
}

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    std::string path = hModule ? ComRtModulePathOf(hModule) : ExecutablePath();
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // The terminator needs room as well. A path of 10 characters with nSize 10 is cut to 9 and
    // returns 10; with nSize 11 it fits and also returns 10. A result equal to nSize therefore
    // means truncation, since a path that fits returns less.
    if (path.size() >= nSize) {
        std::memcpy(lpFilename, path.data(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

bool ComRtGetVersionInfo(const std::string& path, ComRtVersionInfo& out)
{
    return ReadRecord(path, out);
}

DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle)
{
    if (lpdwHandle)
        *lpdwHandle = 0;
    ComRtVersionInfo v;
    if (!lptstrFilename || !ReadRecord(lptstrFilename, v)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    return static_cast<DWORD>(BuildBlock(v).size());
}

BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData)
{
    ComRtVersionInfo v;
    if (!lptstrFilename || !lpData || !ReadRecord(lptstrFilename, v)) {
        SetLastError(lpData ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string block = BuildBlock(v);
    // Nothing is written to a buffer that is too short. The caller is expected to have asked
    // GetFileVersionInfoSizeA for the size.
    if (dwLen < block.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(lpData, block.data(), block.size());
    return TRUE;
}

// The results point into the caller's block and are not copied, so they last only as long as that
// block. A failed query leaves both outputs unset and does not touch the last error.
BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen)
{
    if (!pBlock || !lpSubBlock || !lplpBuffer || !puLen)
        return FALSE;
    auto* h = static_cast<const BlockHeader*>(pBlock);
    if (h->magic != kMagic || h->size < sizeof(BlockHeader))
        return FALSE;
    std::string_view sub(lpSubBlock);
    if (sub == "\\" || sub.empty()) {
        *lplpBuffer = const_cast<VS_FIXEDFILEINFO*>(&h->fixed);
        *puLen = sizeof(VS_FIXEDFILEINFO);
        return TRUE;
    }
    if (EqualsIgnoringAsciiCase(sub, "\\VarFileInfo\\Translation")) {
        *lplpBuffer = const_cast<DWORD*>(&h->translation);
        *puLen = sizeof(DWORD);
        return TRUE;
    }
    constexpr std::string_view kStrings = "\\StringFileInfo\\";
    // The 9 stands for eight hex digits and the backslash after them; it also guarantees that
    // sub[8] below exists.
    if (sub.size() < kStrings.size() + 9 || !EqualsIgnoringAsciiCase(sub.substr(0, kStrings.size()), kStrings))
        return FALSE;
    sub.remove_prefix(kStrings.size());
    char lang[9];
    // The low word, the language, is printed first, so the digits run in the opposite order to the
    // stored DWORD. Eight digits and the terminator fill `lang` exactly.
    std::snprintf(lang, sizeof lang, "%04X%04X", h->translation & 0xFFFF, h->translation >> 16);
    if (!EqualsIgnoringAsciiCase(sub.substr(0, 8), lang) || sub[8] != '\\')
        return FALSE;
    std::string_view key = sub.substr(9);
    const char* p = static_cast<const char*>(pBlock) + sizeof(BlockHeader);
    const char* end = static_cast<const char*>(pBlock) + h->size;
    for (DWORD i = 0; i < h->stringCount && p < end; ++i) {
        // The scan stops at the end of the block. A key without a terminator puts `value` past
        // `end`, and the test below ends the search.
        std::string_view k(p, ::strnlen(p, static_cast<std::size_t>(end - p)));
        const char* value = p + k.size() + 1;
        if (value >= end)
            return FALSE;
        std::size_t vlen = ::strnlen(value, static_cast<std::size_t>(end - value));
        if (EqualsIgnoringAsciiCase(k, key)) {
            *lplpBuffer = const_cast<char*>(value);
            *puLen = static_cast<UINT>(vlen + 1);
            return TRUE;
        }
        p = value + vlen + 1;
    }
    return FALSE;
}

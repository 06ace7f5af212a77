/*
 * Finds the folder of the trace style sheets and supplies the path rules the trace writer uses for
 * its files. The root comes from the registry and the company name from this module's version
 * record; StylesheetDirectoryFor joins them and checks the disk. Each lookup turns a failure into
 * an empty string, which the joining and existence helpers accept as input.
 */
#include "core/trace/TracePaths.h"

#include <comrt/module.h>
#include <comrt/registry.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>

std::string GetIviStandardRootDir()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\IVI", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    char data[260];
    // Holds the buffer's capacity going in and the stored byte count coming out, terminator
    // included; a longer value makes the query fail.
    DWORD size = sizeof data;
    DWORD type = REG_NONE;
    LONG rc = RegQueryValueExA(key, "IviStandardRootDir", nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    // A value that is not NUL-terminated within its stored size is not trusted.
    if (size == 0 || size > sizeof data || data[size - 1] != '\0')
        return {};
    return std::string(data); // up to the first NUL
}

std::string GetModuleCompanyName()
{
    char path[kTraceMaxPath];
    const DWORD length = GetModuleFileNameA(COMRT_THIS_MODULE(), path, sizeof path);
    // A truncated path is reported as the full buffer size, so that length counts as failure too.
    if (length == 0 || length >= sizeof path)
        return {};
    return GetFileCompanyName(path);
}

std::string GetFileCompanyName(const std::string& path)
{
    return GetVersionInfoString(path, "CompanyName");
}

std::string GetVersionInfoString(const std::string& path, const std::string& key)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0)
        return {};
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(path.c_str(), handle, size, block.data()))
        return {};
    void* data = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &data, &length) || data == nullptr ||
        length < sizeof(DWORD))
        return {};
    DWORD translation = 0;
    std::memcpy(&translation, data, sizeof translation);
    char subBlock[64];
    // The language is the low word and the code page the high word: 0x04B00409 gives "040904B0".
    // Only the first translation listed is used.
    std::snprintf(subBlock, sizeof subBlock, "\\StringFileInfo\\%04X%04X\\", translation & 0xFFFFu,
                  (translation >> 16) & 0xFFFFu);
    const std::string query = subBlock + key;
    if (!VerQueryValueA(block.data(), query.c_str(), &data, &length) || data == nullptr || length == 0)
        return {};
    // Copied because data points into block, which is freed on return. The length limit covers a
    // value without a terminator.
    return std::string(static_cast<const char*>(data), strnlen(static_cast<const char*>(data), length));
}

// Root "/ivi" and company "Acme" give "/ivi/Components/Acme" if that exists. A joined path that is
// too long comes back empty, counts as missing and leads to the fallback.
std::string StylesheetDirectoryFor(const std::string& root, const std::string& company)
{
    const std::string base = CombineTracePath(root, "Components");
    // Combining with an empty name leaves base itself, so sheets kept directly in Components are found.
    const std::string folder = CombineTracePath(base, company);
    if (TracePathExists(folder))
        return folder;
    return CombineTracePath(base, "Tessaly");
}

std::string GetPathExtension(std::string_view path)
{
    size_t slash = path.rfind('/');
    // Only the last component is searched, so "v1.2/trace" has no extension.
    std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    size_t dot = last.rfind('.');
    // As on Windows, a "extension" with a blank in it is none.
    if (dot == std::string_view::npos || last.find(' ', dot) != std::string_view::npos)
        return {};
    return std::string(last.substr(dot));
}

std::string CombineTracePath(std::string_view folder, std::string_view more)
{
    std::string result;
    // Tested first, so an absolute path wins whatever the folder is. Otherwise "/a" and "/a/" both
    // join with "b" to "/a/b".
    if (!more.empty() && more.front() == '/')
        result = more;
    else if (folder.empty())
        result = more;
    else if (more.empty())
        result = folder;
    else {
        result = folder;
        if (result.back() != '/')
            result += '/';
        result += more;
    }
    // The limit leaves room for the terminating NUL: 4095 characters pass, 4096 do not.
    if (result.size() >= kTraceMaxPath)
        return {};
    return result;
}

bool TracePathExists(const std::string& path)
{
    struct stat st {};
    // stat follows symbolic links, so a link whose target is gone counts as missing.
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool TraceFileExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Folds only A to Z, independent of the locale; other bytes must match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// comrt-regsvr: registers or unregisters an in-process server library, as regsvr32 does on Windows. It loads the
// library and calls its DllRegisterServer or DllUnregisterServer, or with --user DllInstall with the command line
// "user", so that the library registers for the current user only. Done, it prints the path the registration
// records for the library (its SONAME link) and the registry folder; a wrong argument is named before the usage.
//
// Exit codes: 0 done; 1 the library's function failed; 2 wrong arguments; 3 the library or the function could not
// be loaded (also when another user could have put the library there or could replace it).

#include <comrt/com.h>
#include <comrt/errorinfo.h>
#include <comrt/hresult_names.h>
#include <comrt/inproc.h>
#include <comrt/module.h>
#include <comrt/registry.h>
#include <comrt/trusted_library.h>

#include "module_symbols.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kDone = 0;
constexpr int kCallFailed = 1;
constexpr int kUsage = 2;
constexpr int kLoadFailed = 3;

#ifndef COMRT_REGSVR_VERSION
#define COMRT_REGSVR_VERSION "unknown"
#endif

int Usage(FILE* out, int status)
{
    std::fputs("usage: comrt-regsvr [--user] register|unregister LIBRARY\n"
               "       comrt-regsvr --help | --version\n"
               "  register     call the library's DllRegisterServer (DllInstall(TRUE, \"user\") with --user)\n"
               "  unregister   call the library's DllUnregisterServer (DllInstall(FALSE, \"user\") with --user)\n"
               "  --user       register for the current user only\n"
               "  --help       print this text\n"
               "  --version    print the version\n"
               "The registry keeps one file per hive:\n",
               out);
    std::fprintf(out, "  machine-wide entries (HKEY_LOCAL_MACHINE), for every user: %s\n",
                 ComRtDefaultRegistryDirectory(HKEY_LOCAL_MACHINE).c_str());
    const std::string user = ComRtDefaultRegistryDirectory(HKEY_CURRENT_USER);
    std::fprintf(out, "  entries for the current user (HKEY_CURRENT_USER):        %s\n",
                 user.empty() ? ("none: " + ComRtNoUserRegistryReason()).c_str() : user.c_str());
    std::fputs("COMRT_REGISTRY_DIR, when set, names one folder for both", out);
    const char* overridden = std::getenv("COMRT_REGISTRY_DIR");
    if (overridden != nullptr && *overridden != '\0')
        std::fprintf(out, " (set now: %s)", overridden);
    std::fputs(".\n"
               "Exit status:\n"
               "  0  done\n"
               "  1  the library's registration function failed (the message says why)\n"
               "  2  wrong arguments\n"
               "  3  the library, or its registration function, could not be loaded\n",
               out);
    return status;
}

// Says which argument was wrong, then how the program is called.
int WrongArguments(const std::string& what)
{
    std::fprintf(stderr, "comrt-regsvr: %s\n", what.c_str());
    return Usage(stderr, kUsage);
}

// The description the library's call left on the thread, if any.
std::string TakeErrorDescription()
{
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || info == nullptr)
        return {};
    BSTR text = nullptr;
    std::string description;
    if (SUCCEEDED(info->GetDescription(&text)) && text != nullptr)
        description = NarrowFromOleStr(text);
    SysFreeString(text);
    info->Release();
    return description;
}

// A relative path names a file below the current folder; no other folder is searched.
std::string AbsolutePath(const char* given)
{
    if (given[0] == '/')
        return given;
    char folder[PATH_MAX];
    return ::getcwd(folder, sizeof folder) != nullptr ? std::string(folder) + "/" + given : std::string(given);
}

// What a failed registration most likely met, and what to do about it.
std::string Explanation(HRESULT hr, bool install, const std::string& folder)
{
    if (hr == TYPE_E_REGISTRYACCESS && !install)
        return "the registry holds no registration of the library to remove; it is not registered in " + folder +
               " (already unregistered?)";
    if (hr == HRESULT_FROM_WIN32(ERROR_CANTREAD) || hr == HRESULT_FROM_WIN32(ERROR_CANTWRITE) ||
        hr == HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED) || hr == HRESULT_FROM_WIN32(ERROR_BADDB) ||
        hr == TYPE_E_REGISTRYACCESS)
        return "the registry folder " + folder +
               " could not be read or written; make it a folder you may write, or set COMRT_REGISTRY_DIR to one";
    return "the library refused; the registry folder was " + folder;
}

int Call(void* library, const std::string& path, bool install, bool perUser)
{
    const char* name = perUser ? "DllInstall" : install ? "DllRegisterServer" : "DllUnregisterServer";
    // The library's own export, not one of a library it depends on.
    void* entry = ComRtOwnSymbol(library, name);
    if (entry == nullptr) {
        std::fprintf(stderr, "comrt-regsvr: %s has no %s\n", path.c_str(), name);
        return kLoadFailed;
    }
    SetErrorInfo(0, nullptr);
    const HRESULT hr = perUser ? reinterpret_cast<LPFNINSTALL>(entry)(install ? TRUE : FALSE, u"user")
                               : reinterpret_cast<LPFNREGISTERSERVER>(entry)();
    const std::string folder = ComRtRegistryDirectory(perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE);
    if (FAILED(hr)) {
        // The library's own account of the failure (the registry's, when a file or folder stood in the way) says
        // more than a guess from the code.
        std::string why = TakeErrorDescription();
        if (why.empty())
            why = Explanation(hr, install, folder);
        std::fprintf(stderr, "comrt-regsvr: %s of %s failed: %s: %s\n", name, path.c_str(),
                     ComRtHresultText(hr).c_str(), why.c_str());
        return kCallFailed;
    }
    // The path the registry records for the library (libx.so.1, the SONAME link an upgrade moves), not the release
    // file that the link or the given name led to.
    const std::string recorded = ComRtModuleRegistrationPathOf(entry);
    std::printf("%s %s%s in the registry folder %s\n", install ? "registered" : "unregistered",
                recorded.empty() ? path.c_str() : recorded.c_str(), perUser ? " for the current user" : "",
                folder.c_str());
    return kDone;
}

} // namespace

int main(int argc, char** argv)
{
    bool perUser = false;
    const char* command = nullptr;
    const char* library = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--user") == 0)
            perUser = true;
        else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return Usage(stdout, kDone);
        else if (std::strcmp(argv[i], "--version") == 0)
            return std::printf("comrt-regsvr %s\n", COMRT_REGSVR_VERSION), kDone;
        else if (argv[i][0] == '-')
            return WrongArguments(std::string("unknown option '") + argv[i] + "'");
        else if (command == nullptr)
            command = argv[i];
        else if (library == nullptr)
            library = argv[i];
        else
            return WrongArguments(std::string("one library at a time: '") + argv[i] + "' is one argument too many");
    }
    if (command == nullptr)
        return WrongArguments("no command: give register or unregister, and the library");
    const bool install = std::strcmp(command, "register") == 0;
    if (!install && std::strcmp(command, "unregister") != 0)
        return WrongArguments(std::string("unknown command '") + command + "': give register or unregister");
    if (library == nullptr)
        return WrongArguments(std::string("no library: give the library to ") + command + " after '" + command + "'");

    // Loading runs the library's code: only one that no other user could have put there or could replace, nor what
    // it loads, is loaded, by the path that was checked (every link resolved, so the library records where it
    // really lies).
    const std::string given = AbsolutePath(library);
    const ComRtTrustedFile file = ComRtOpenTrustedLibrary(given);
    if (file.outcome != ComRtTrustedFile::Opened) {
        const std::string why = file.outcome == ComRtTrustedFile::Refused      ? file.refusal
                                : file.outcome == ComRtTrustedFile::NotRegular ? "it is no regular file"
                                                                               : std::strerror(file.error);
        std::fprintf(stderr, "comrt-regsvr: cannot load %s: %s\n", given.c_str(), why.c_str());
        return kLoadFailed;
    }
    ::close(file.fd);
    const std::string path = file.path;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        std::fprintf(stderr, "comrt-regsvr: cannot load %s: %s\n", path.c_str(), reason != nullptr ? reason : "");
        return kLoadFailed;
    }
    const HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const int status = Call(handle, path, install, perUser);
    if (SUCCEEDED(init))
        CoUninitialize();
    ::dlclose(handle);
    return status;
}

/*
 * Builds the sentences that explain why a class, library or ProgID could not be used, and pairs
 * each with its HRESULT. Every function ends in Describe, which stores the text through
 * ComRtSetErrorDescription and hands the code back, so a caller can report and return in one
 * statement. The callers pass in the facts; the one thing looked up about the library itself is
 * whether its file still exists.
 */
#include "inproc_failure.h"

#include "error_description.h"

#include <comrt/registry.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

HRESULT Describe(HRESULT hr, const std::string& text)
{
    ComRtSetErrorDescription(text);
    return hr;
}

// The start of a sentence, without a verb or a final stop; callers append what went wrong.
std::string ServerOf(const CLSID& clsid, const std::string& path)
{
    return "The library '" + path + "' that is registered for the class " + GuidToString(clsid);
}

constexpr const char* kRegisterAdvice =
    "register its library with 'comrt-regsvr register <library>' in the registry the process reads (the same user, "
    "the same COMRT_REGISTRY_DIR)";

} // namespace

HRESULT ComRtClassNotRegistered(const CLSID& clsid)
{
    return Describe(REGDB_E_CLASSNOTREG, "The class " + GuidToString(clsid) + " is not registered in " +
                                             ComRtRegistryFolders() + ": no InprocServer32 entry names its library; " +
                                             kRegisterAdvice + ".");
}

HRESULT ComRtServerNotLoaded(const CLSID& clsid, const std::string& path, const std::string& reason)
{
    struct stat st {};
    // The loader searches its own folders for a name without a slash, so stat, which would look in
    // the current folder, could not tell whether such a library exists. Only ENOENT selects this
    // text, which leaves `reason` out; stat follows links, so a dangling link counts as missing
    // too. Other failures, such as a folder that may not be searched, fall through to the general
    // text with the loader's reason.
    if (path.find('/') != std::string::npos && ::stat(path.c_str(), &st) != 0 && errno == ENOENT)
        return Describe(CO_E_DLLNOTFOUND, ServerOf(clsid, path) +
                                              " does not exist: it was moved or deleted after it was registered. "
                                              "Register it again where it lies now ('comrt-regsvr register "
                                              "<library>'), or put it back.");
    return Describe(CO_E_DLLNOTFOUND, ServerOf(clsid, path) + " could not be loaded (" + reason +
                                          "): install what it needs, or register the right library for the class.");
}

HRESULT ComRtLibraryUntrusted(const std::string& subject, const std::string& refusal)
{
    // The colon and the final stop are added here, so `subject` and `refusal` should come without
    // closing punctuation.
    return Describe(E_ACCESSDENIED, subject + ": " + refusal + ".");
}

HRESULT ComRtLibraryNotFound(const std::string& subject, const std::string& reason)
{
    return Describe(CO_E_DLLNOTFOUND, subject + ": " + reason + ".");
}

HRESULT ComRtServerUntrusted(const CLSID& clsid, const std::string& path, const std::string& refusal)
{
    return ComRtLibraryUntrusted(ServerOf(clsid, path) + " is not loaded", refusal);
}

HRESULT ComRtServerWithoutClassObjects(const CLSID& clsid, const std::string& path)
{
    return Describe(CO_E_ERRORINDLL, ServerOf(clsid, path) +
                                         " exports no DllGetClassObject, so it is no in-process COM server: register "
                                         "the right library for the class.");
}

HRESULT ComRtProgIdNotRegistered(const std::string& progId)
{
    return Describe(CO_E_CLASSSTRING, "The ProgID '" + progId + "' is not registered in " + ComRtRegistryFolders() +
                                          "; " + kRegisterAdvice + ".");
}

HRESULT ComRtProgIdWithoutClass(const std::string& progId, const std::string& text)
{
    return Describe(CO_E_CLASSSTRING, "The ProgID '" + progId + "' names no class in " + ComRtRegistryFolders() +
                                          " (its CLSID value is '" + text + "'); " + kRegisterAdvice + ".");
}

/*
 * The first call makes a unique directory, points COMRT_REGISTRY_DIR at it and writes the ProgID
 * under the class's key; later calls return the same path.
 */
#include "fakes/driver/DorvexRegistration.h"

#include "com/identity/DorvexIds.h"

#include <comrt/inproc.h>
#include <comrt/registry.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

std::string UseTemporaryRegistryWithDorvexProgId()
{
    static const std::string dir = [] {
        char pattern[] = "/tmp/dorvex-registry-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr)
            throw std::runtime_error("cannot create a temporary registry directory");
        // Set before the write below, which would otherwise go to another registry.
        setenv("COMRT_REGISTRY_DIR", made, 1);
        const std::string key = ComRtClsidKey(CLSID_Dorvex) + "\\ProgID";
        if (ComRtRegSetString(HKEY_CLASSES_ROOT, key, "", kDorvexProgId) != 0)
            throw std::runtime_error("cannot register the ProgID");
        return std::string(made);
    }();
    // Removed again when the process ends.
    static const struct Cleanup {
        // dir was constructed before cleanup and so is destroyed after it: the path is still valid
        // here.
        ~Cleanup()
        {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
    } cleanup;
    return dir;
}

/*
 * Works out the two places where a store file may lie, one named by an environment variable, the
 * other built from the IVI root folder in the registry; either is an empty string when not set.
 */
#include "StoreLocations.h"

#include <iviconfig/server.h>

#include <comrt/registry.h>

#include <cstdlib>
#include <vector>

namespace iviconfig {

std::string ProcessDefaultLocation()
{
    const char* value = std::getenv(kIviConfigStoreEnvVar);
    return value ? value : "";
}

std::string MasterLocation()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\IVI", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    DWORD type = 0;
    DWORD size = 0;
    std::string root;
    // This query asks only for type and size. The extra zero byte in the buffer ends the text even
    // if the stored value has no terminator.
    if (RegQueryValueExA(key, "IviStandardRootDir", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0 && size <= 65536) {
        std::vector<char> buffer(size + 1, '\0');
        if (RegQueryValueExA(key, "IviStandardRootDir", nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()),
                             &size) == ERROR_SUCCESS)
            root.assign(buffer.data()); // up to the first NUL
    }
    RegCloseKey(key);
    if (root.empty())
        return {};
    if (root.back() != '/')
        root += '/';
    return root + "Data/IviConfigurationStore.xml";
}

} // namespace iviconfig

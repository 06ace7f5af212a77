#pragma once
// libdorvex.so as a COM client meets it: loaded by path, its exports called by name, with a registry of its own in
// a temporary folder for each test.

#include "com/identity/DorvexIds.h"
#include "com/interfaces/DorvexLibrary.h"

#include <comrt/com.h>
#include <comrt/inproc.h>
#include <comrt/registry.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class ServerLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFreshRegistry();
        library = dlopen(DORVEX_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        getClassObject = Export<LPFNGETCLASSOBJECT>("DllGetClassObject");
        canUnloadNow = Export<LPFNCANUNLOADNOW>("DllCanUnloadNow");
        registerServer = Export<LPFNREGISTERSERVER>("DllRegisterServer");
        unregisterServer = Export<LPFNREGISTERSERVER>("DllUnregisterServer");
        install = Export<LPFNINSTALL>("DllInstall");
        // Registered by its SONAME link beside the file, which an upgrade moves to the new release.
        char resolved[PATH_MAX];
        ASSERT_NE(realpath(DORVEX_LIBRARY_PATH, resolved), nullptr);
        libraryPath = resolved;
        libraryPath = libraryPath.substr(0, libraryPath.rfind('/') + 1) + DORVEX_SONAME;
    }

    void TearDown() override
    {
        if (library != nullptr)
            dlclose(library);
        for (const std::string& dir : registries) {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
    }

    // Points the registry at a new empty folder.
    void UseFreshRegistry()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "dorvex-module-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        registries.push_back(pattern);
        setenv("COMRT_REGISTRY_DIR", pattern.c_str(), 1);
    }

    template <class F>
    F Export(const char* name)
    {
        auto f = reinterpret_cast<F>(dlsym(library, name));
        EXPECT_NE(f, nullptr) << name;
        return f;
    }

    static bool KeyExists(HKEY root, const std::string& key)
    {
        HKEY handle = nullptr;
        if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
            return false;
        RegCloseKey(handle);
        return true;
    }

    // A string value, or "<none>" when the key or value is missing.
    static std::string Value(HKEY root, const std::string& key, const char* name = "")
    {
        std::string value;
        return ComRtRegGetString(root, key, name, value) == ERROR_SUCCESS ? value : "<none>";
    }

    void* library = nullptr;
    std::string libraryPath;
    std::vector<std::string> registries;
    LPFNGETCLASSOBJECT getClassObject = nullptr;
    LPFNCANUNLOADNOW canUnloadNow = nullptr;
    LPFNREGISTERSERVER registerServer = nullptr;
    LPFNREGISTERSERVER unregisterServer = nullptr;
    LPFNINSTALL install = nullptr;
};

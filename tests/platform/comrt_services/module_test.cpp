#include <gtest/gtest.h>

#include <comrt/module.h>
#include <comrt/win32.h>

#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Loads the test server for the duration of a test.
struct LoadedServer {
    void* handle = ::dlopen(TEST_SERVER_PATH, RTLD_NOW | RTLD_LOCAL);
    ~LoadedServer()
    {
        if (handle)
            ::dlclose(handle);
    }
};

std::string Canonical(const std::string& p)
{
    return std::filesystem::canonical(p).string();
}

TEST(ModuleIdentity, EachModuleFindsItsOwnPath)
{
    EXPECT_EQ(COMRT_THIS_MODULE_PATH(), Canonical("/proc/self/exe"));
    LoadedServer server;
    ASSERT_NE(server.handle, nullptr);
    auto ownPath = reinterpret_cast<const char* (*)()>(::dlsym(server.handle, "TestServerOwnPath"));
    ASSERT_NE(ownPath, nullptr);
    EXPECT_EQ(std::string(ownPath()), Canonical(TEST_SERVER_PATH));

    // GetModuleFileNameA: the handle of a module, the executable for null, and a cut when the buffer is short.
    HMODULE h = ComRtModuleHandleOf(reinterpret_cast<const void*>(ownPath));
    char buf[MAX_PATH];
    DWORD n = GetModuleFileNameA(h, buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n), Canonical(TEST_SERVER_PATH));
    std::vector<char> exact(n);
    EXPECT_EQ(GetModuleFileNameA(h, exact.data(), n), n);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(exact[n - 1], '\0');
    n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n), Canonical("/proc/self/exe"));
}

TEST(ModuleIdentity, VersionRecordReadsThroughTheWin32Calls)
{
    EXPECT_EQ(GetFileVersionInfoSizeA(REGISTRY_WRITER_PATH, nullptr), 0u); // a file not loaded is not read
    LoadedServer server;
    DWORD handle = 1;
    DWORD size = GetFileVersionInfoSizeA(TEST_SERVER_PATH, &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handle, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(TEST_SERVER_PATH, 0, size, block.data()));

    void* value = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &len));
    ASSERT_EQ(len, 4u);
    WORD lang = static_cast<WORD*>(value)[0], codePage = static_cast<WORD*>(value)[1];
    EXPECT_EQ(lang, 0x0409);
    EXPECT_EQ(codePage, 0x04B0);
    char query[64];
    std::snprintf(query, sizeof query, "\\StringFileInfo\\%04hX%04hX\\%s", lang, codePage, "CompanyName");
    ASSERT_TRUE(VerQueryValueA(block.data(), query, &value, &len));
    EXPECT_STREQ(static_cast<char*>(value), "Brevalon Test");
    EXPECT_EQ(len, 14u);
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904B0\\LegalCopyright", &value, &len));
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\04070000\\CompanyName", &value, &len));
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &len));
    auto* fixed = static_cast<VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010002u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00030004u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00050006u);

    ComRtVersionInfo info;
    ASSERT_TRUE(ComRtGetVersionInfo(TEST_SERVER_PATH, info));
    EXPECT_STREQ(info.ProductName, "comrt tests");
    EXPECT_FALSE(ComRtGetVersionInfo("libm.so.6", info)); // loaded, but declares no record
    EXPECT_EQ(GetFileVersionInfoSizeA("libm.so.6", nullptr), 0u);
}

} // namespace

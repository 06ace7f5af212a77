#pragma once
// Store files in a temporary folder, and the process-default location pointed at one of them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class StoreFiles {
public:
    StoreFiles()
        : m_folder(std::filesystem::temp_directory_path() /
                   ("dorvex-store-" + std::to_string(getpid()) + "-" + std::to_string(++Counter())))
    {
        std::filesystem::create_directories(m_folder);
    }
    ~StoreFiles()
    {
        unsetenv("IVI_CONFIG_STORE");
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = m_folder / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // Writes the file and makes it the process default.
    std::string UseAsProcessDefault(const std::string& text)
    {
        const std::string path = Write("store.xml", text);
        setenv("IVI_CONFIG_STORE", path.c_str(), 1);
        return path;
    }
    const std::filesystem::path& Folder() const { return m_folder; }

private:
    static int& Counter()
    {
        static int counter = 0;
        return counter;
    }
    std::filesystem::path m_folder;
};

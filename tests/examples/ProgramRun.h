#pragma once
// Running an example program as a process: its exit status and what it printed, in a registry folder of its own so
// that it never meets the registry of a test running beside it.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

struct ProgramRun {
    int status = -1;
    std::string output; // stdout and stderr together
};

// Runs the shell command with stderr joined to stdout.
inline ProgramRun RunProgram(const std::string& command)
{
    ProgramRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::array<char, 4096> chunk{};
    for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;)
        run.output.append(chunk.data(), n);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// A fresh temporary folder, removed with the object; Path() is empty when it could not be made.
class RegistryFolder {
public:
    RegistryFolder()
    {
        char pattern[] = "/tmp/dorvex-example-registry-XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            m_path = pattern;
    }
    ~RegistryFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    RegistryFolder(const RegistryFolder&) = delete;
    RegistryFolder& operator=(const RegistryFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

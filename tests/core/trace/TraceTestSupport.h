// Shared fixture of the trace tests: a private temporary folder that is also the current directory and the
// registry folder, a pinned clock, and file helpers.
#pragma once

#include "core/trace/TraceClock.h"
#include "core/trace/TraceLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

class FakeTraceClock final : public ITraceClock {
public:
    int64_t now = 1700000000;
    TraceLocalTime local{2024, 1, 31, 14, 5, 9, 123};
    std::deque<uint64_t> counts; // handed out in order; the last one repeats
    uint64_t lastCount = 0;
    uint64_t frequency = 10000000;

    int64_t Now() override { return now; }
    TraceLocalTime LocalTime() override { return local; }
    uint64_t Counter() override
    {
        if (!counts.empty()) {
            lastCount = counts.front();
            counts.pop_front();
        }
        return lastCount;
    }
    uint64_t Frequency() override { return frequency; }
};

class TraceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/dorvex-trace-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        previousDir = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        std::filesystem::create_directories(dir + "/registry");
        setenv("COMRT_REGISTRY_DIR", (dir + "/registry").c_str(), 1);
        log.SetClock(&clock);
    }
    void TearDown() override
    {
        std::filesystem::current_path(previousDir);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The file's lines without their CR LF; a line that lacks the CR keeps everything.
    static std::vector<std::string> ReadLines(const std::string& path)
    {
        std::vector<std::string> lines;
        std::string text = ReadFile(path);
        size_t start = 0;
        for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        if (start < text.size())
            lines.push_back(text.substr(start));
        return lines;
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    // Opens a trace file in the folder with tracing enabled.
    void OpenTrace(const std::string& name = "run")
    {
        log.SetEnabled(true);
        log.SetTraceName(Path(name));
        ASSERT_EQ(log.Open(), S_OK);
    }

    std::string dir;
    std::filesystem::path previousDir;
    FakeTraceClock clock;
    CTraceLog log;
};

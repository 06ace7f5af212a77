// Every option string that README.md and docs/*.md show works: each is written there as a call
// `dorvex_InitWithOptions(resource, VI_TRUE, VI_FALSE, "<options>", &vi)`, and each opens a simulated session.
// A call to InitWithOptions in another form fails the test, so that no example slips past it.
#include "fakes/dorvexclass/CApiFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct DocCall {
    std::string where; // file name, for the failure message
    std::string text;  // the call as written
    ViBoolean idQuery = VI_FALSE;
    ViBoolean reset = VI_FALSE;
    std::string options;
};

std::vector<fs::path> Documents()
{
    const fs::path root(DORVEX_SOURCE_DIR);
    std::vector<fs::path> files{root / "README.md"};
    std::vector<fs::path> docs;
    for (const fs::directory_entry& entry : fs::directory_iterator(root / "docs")) {
        if (entry.path().extension() == ".md")
            docs.push_back(entry.path());
    }
    std::sort(docs.begin(), docs.end());
    files.insert(files.end(), docs.begin(), docs.end());
    return files;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every "InitWithOptions(" in the documents, with what a call of the expected form gives; `options` stays empty and
// `text` holds the start of the line when the form does not match.
std::vector<DocCall> DocCalls()
{
    static const std::regex kCall(
        R"re(InitWithOptions\(\s*\w+\s*,\s*(VI_TRUE|VI_FALSE)\s*,\s*(VI_TRUE|VI_FALSE)\s*,\s*"([^"]+)"\s*,\s*&\w+\s*\))re");
    std::vector<DocCall> calls;
    for (const fs::path& file : Documents()) {
        const std::string text = ReadFile(file);
        for (std::size_t at = text.find("InitWithOptions("); at != std::string::npos;
             at = text.find("InitWithOptions(", at + 1)) {
            DocCall call;
            call.where = file.filename().string();
            std::smatch match;
            const std::string rest = text.substr(at, 400);
            if (std::regex_search(rest, match, kCall, std::regex_constants::match_continuous)) {
                call.text = match.str(0);
                call.idQuery = match.str(1) == "VI_TRUE" ? VI_TRUE : VI_FALSE;
                call.reset = match.str(2) == "VI_TRUE" ? VI_TRUE : VI_FALSE;
                call.options = match.str(3);
            } else {
                call.text = rest.substr(0, rest.find('\n'));
            }
            calls.push_back(std::move(call));
        }
    }
    return calls;
}

// A session in simulation for each option string: Simulate=true goes first, so DriverSetup, which runs to the end,
// stays last. Trace files go to a folder of the test's own.
class DocOptionStrings : public CApiFixture<> {
protected:
    void SetUp() override
    {
        CApiFixture::SetUp();
        folder = fs::path(::testing::TempDir()) / ("doc-options-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        previous = fs::current_path();
        fs::current_path(folder);
    }
    void TearDown() override
    {
        CApiFixture::TearDown();
        fs::current_path(previous);
        fs::remove_all(folder);
    }

    fs::path folder;
    fs::path previous;
};

TEST_F(DocOptionStrings, EveryOptionStringOfTheDocumentsOpensASimulatedSession)
{
    const std::vector<DocCall> calls = DocCalls();
    ASSERT_FALSE(calls.empty()) << "no InitWithOptions call found in README.md or docs/";
    for (const DocCall& call : calls) {
        SCOPED_TRACE(call.where + ": " + call.text);
        ASSERT_FALSE(call.options.empty())
            << "write it as dorvex_InitWithOptions(resource, VI_TRUE, VI_FALSE, \"<options>\", &vi)";
        const std::string options = "Simulate=true, " + call.options;
        ASSERT_EQ(dorvex_InitWithOptions(Resource(), call.idQuery, call.reset, options.c_str(), &vi), VI_SUCCESS)
            << GetRecordedError(VI_NULL).text;
        EXPECT_EQ(dorvex_close(vi), VI_SUCCESS) << GetRecordedError(vi).text;
        vi = VI_NULL;
    }
    EXPECT_TRUE(sim.ReceivedLines().empty()); // in simulation nothing reaches the meter
}

} // namespace

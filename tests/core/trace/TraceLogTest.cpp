// The trace file: its bytes, name and location, style-sheet reference, size limit and the open/close life cycle.
#include "TraceTestSupport.h"

#include "core/trace/MethodTrace.h"
#include "core/trace/TracePaths.h"
#include "platform/comrt_services/other_user.h"

#include <comrt/registry.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

void TracedCall(CTraceLog& log, const char* method)
{
    HRESULT hr = S_OK;
    CTraceParameter records[] = {CTraceParameter("value", LONG{1})};
    CMethodTrace trace(&log, "IDorvexTest", method, &hr, records);
}

size_t CountMethods(const std::string& text)
{
    size_t count = 0;
    for (size_t at = 0; (at = text.find("<Method ", at)) != std::string::npos; ++at)
        ++count;
    return count;
}

size_t OpenDescriptors()
{
    return static_cast<size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator()));
}

void SetIviRoot(const std::string& root)
{
    ASSERT_EQ(ComRtRegSetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\IVI", "IviStandardRootDir", root), ERROR_SUCCESS);
}

} // namespace

TEST_F(TraceTest, AnEmptySessionIsTheHeaderAndAnEmptyRoot)
{
    EXPECT_EQ(log.GetState(), TraceStateClosed);
    OpenTrace();
    EXPECT_EQ(log.GetState(), TraceStateOpen);
    EXPECT_EQ(log.Close(), S_OK);
    EXPECT_EQ(log.GetState(), TraceStateClosed);
    EXPECT_EQ(ReadFile(Path("run.xml")), "<?xml version=\"1.0\"?>\r\n<TraceRecords/>\r\n");
    // No IVI root and no style sheet: the resolved name is kept, relative to "Components".
    EXPECT_EQ(log.GetStylesheet(), "Components/Tessaly/trace.xslt");
}

TEST_F(TraceTest, TheStyleSheetLineNamesAnExistingSheetUnderTheIviRoot)
{
    const std::string root = Path("ivi & \"root\"");
    SetIviRoot(root);
    std::filesystem::create_directories(root + "/Components/Tessaly");
    std::ofstream(root + "/Components/Tessaly/trace.xslt") << "<x/>";
    OpenTrace();
    log.Close();
    EXPECT_EQ(ReadFile(Path("run.xml")),
              "<?xml version=\"1.0\"?>\r\n<?xml-stylesheet type=\"text/xsl\" href=\"file:\\\\" + dir +
                  "/ivi &amp; &quot;root&quot;/Components/Tessaly/trace.xslt\"?>\r\n<TraceRecords/>\r\n");
    EXPECT_EQ(log.GetStylesheet(), root + "/Components/Tessaly/trace.xslt");
}

TEST_F(TraceTest, StyleSheetNamesResolveLikePaths)
{
    const std::string root = Path("ivi");
    SetIviRoot(root);
    const std::string sheets = root + "/Components/Tessaly/";
    const struct {
        const char* transform;
        std::string resolved;
    } cases[] = {
        {"", sheets + "trace.xslt"},     {"my", sheets + "my.xslt"},
        {"my.xsl", sheets + "my.xsl"},                       // has an extension: kept
        {"my.XSLT", sheets + "my.XSLT"}, {"/x/my", "/x/my"}, // a path is used unchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.transform);
        log.SetStylesheet(c.transform);
        OpenTrace();
        log.Close();
        EXPECT_EQ(log.GetStylesheet(), c.resolved);
        EXPECT_EQ(ReadFile(Path("run.xml")).find("xml-stylesheet"), std::string::npos); // none exists
    }

    // The folder of the library's company, when there is one, comes before the kit's folder.
    std::filesystem::create_directories(root + "/Components/Brevalon");
    log.SetStylesheet("");
    OpenTrace();
    log.Close();
    EXPECT_EQ(log.GetStylesheet(), root + "/Components/Brevalon/trace.xslt");
}

TEST_F(TraceTest, TheStyleSheetFolderFollowsTheCompanyName)
{
    const std::string root = Path("ivi");
    std::filesystem::create_directories(root + "/Components/Brevalon");
    const struct {
        const char* company;
        std::string folder;
    } cases[] = {
        {"Brevalon", root + "/Components/Brevalon"}, // the company's folder exists
        {"Absent", root + "/Components/Tessaly"},    // it does not: the kit's folder
        {"", root + "/Components"},                  // no company name: Components itself
    };
    for (const auto& c : cases)
        EXPECT_EQ(StylesheetDirectoryFor(root, c.company), c.folder) << c.company;
    // Without a Components folder even the empty name falls back to the kit's folder.
    EXPECT_EQ(StylesheetDirectoryFor(Path("none"), ""), Path("none") + "/Components/Tessaly");
}

TEST_F(TraceTest, TheIviRootIsTakenOnlyFromAWellFormedStringValue)
{
    EXPECT_EQ(GetIviStandardRootDir(), "");
    SetIviRoot("/opt/ivi");
    EXPECT_EQ(GetIviStandardRootDir(), "/opt/ivi");

    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\IVI", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    const char unterminated[] = {'/', 'o', 'p', 't'};
    RegSetValueExA(key, "IviStandardRootDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(unterminated), 4);
    EXPECT_EQ(GetIviStandardRootDir(), "");
    const DWORD number = 5;
    RegSetValueExA(key, "IviStandardRootDir", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
    EXPECT_EQ(GetIviStandardRootDir(), "");
    RegSetValueExA(key, "IviStandardRootDir", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>("%X%/ivi"), 8);
    EXPECT_EQ(GetIviStandardRootDir(), "%X%/ivi"); // not expanded
    RegSetValueExA(key, "IviStandardRootDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
    EXPECT_EQ(GetIviStandardRootDir(), "");
    RegCloseKey(key);
}

TEST_F(TraceTest, FileNamesFollowTraceNameOrIdentifierAndTime)
{
    const struct {
        const char* traceName;
        std::string path;
    } cases[] = {
        {"run", dir + "/run.xml"},         {"run.txt", dir + "/run.txt.xml"},          {"run.XML", dir + "/run.XML"},
        {"sub/run", dir + "/sub/run.xml"}, {"/var/traces/run", "/var/traces/run.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.traceName);
        log.SetTraceName(c.traceName);
        EXPECT_EQ(log.BuildNamedFilePath(), c.path);
    }

    // No TraceName: identifier and local time, in the current folder.
    log.SetTraceName("");
    log.SetEnabled(true);
    ASSERT_EQ(log.PrepareForInitialize("Dorvex"), S_OK);
    EXPECT_EQ(log.GetFilePath(), dir + "/Dorvex_2024-01-31_14-05-09.xml");
    EXPECT_TRUE(std::filesystem::exists(dir + "/Dorvex_2024-01-31_14-05-09.xml"));
}

TEST_F(TraceTest, ADisabledWriterOpensNoFileAtInitialize)
{
    ASSERT_EQ(log.PrepareForInitialize("Dorvex"), S_OK);
    EXPECT_EQ(log.GetState(), TraceStateClosed);
    EXPECT_EQ(log.GetIdentifier(), "Dorvex");
}

TEST_F(TraceTest, AFileThatCannotBeCreatedFailsTheOpenAndLeavesTheWriterClosed)
{
    log.SetTraceName(Path("missing/run"));
    EXPECT_EQ(log.Open(), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(log.GetState(), TraceStateClosed);
    EXPECT_EQ(log.GetOpenFailure(),
              "Cannot create the trace file '" + Path("missing/run.xml") + "': No such file or directory.");
}

TEST_F(TraceTest, TheSizeLimitIsCheckedOncePerSaveIntervalAndStopsFurtherRecords)
{
    OpenTrace();
    log.SetSizeMax(450);
    TracedCall(log, "First"); // the first check runs at once: the file is still small
    TracedCall(log, "Second");
    TracedCall(log, "Third"); // over the limit now, but within the same minute
    EXPECT_EQ(log.GetState(), TraceStateOpen);
    clock.now += 60;
    TracedCall(log, "Fourth");
    EXPECT_EQ(log.GetState(), TraceStateFull);
    TracedCall(log, "Fifth");
    HRESULT hr = S_OK;
    {
        CMethodTrace trace(&log, "IIviDriver", "Close", &hr, {});
        log.RequestClose();
    }
    EXPECT_EQ(log.GetState(), TraceStateClosed);
    const std::string text = ReadFile(Path("run.xml"));
    EXPECT_EQ(CountMethods(text), 4u);
    EXPECT_EQ(text.find("Fifth"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 17), "</TraceRecords>\r\n");
}

TEST_F(TraceTest, SizeMaxZeroWithSaveIntervalZeroFillsAfterTheFirstCall)
{
    OpenTrace();
    log.SetSizeMax(0);
    log.SetSaveInterval(0);
    TracedCall(log, "First");
    EXPECT_EQ(log.GetState(), TraceStateFull);
    TracedCall(log, "Second");
    log.Close();
    EXPECT_EQ(CountMethods(ReadFile(Path("run.xml"))), 1u);

    log.SetSizeMax(-1); // never triggers
    OpenTrace();
    TracedCall(log, "Again");
    EXPECT_EQ(log.GetState(), TraceStateOpen);
}

TEST_F(TraceTest, OpeningAgainFinishesTheFileHeldWithoutLosingAHandle)
{
    OpenTrace("first");
    TracedCall(log, "One");
    log.SetTraceName(Path("second"));
    ASSERT_EQ(log.Open(), S_OK); // while open: the first file is finished, a new one begun
    EXPECT_EQ(log.GetState(), TraceStateOpen);
    const std::string first = ReadFile(Path("first.xml"));
    EXPECT_EQ(CountMethods(first), 1u);
    EXPECT_EQ(first.substr(first.size() - 17), "</TraceRecords>\r\n");

    log.SetSizeMax(0);
    log.SetSaveInterval(0);
    TracedCall(log, "Fills");
    ASSERT_EQ(log.GetState(), TraceStateFull);
    const size_t before = OpenDescriptors();
    log.SetTraceName(Path("third"));
    ASSERT_EQ(log.Open(), S_OK); // a full writer opens again
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(log.GetState(), TraceStateOpen);
    log.Close();

    const std::string second = ReadFile(Path("second.xml"));
    EXPECT_EQ(CountMethods(second), 1u);
    EXPECT_EQ(second.substr(second.size() - 17), "</TraceRecords>\r\n");
    EXPECT_EQ(ReadFile(Path("third.xml")), "<?xml version=\"1.0\"?>\r\n<TraceRecords/>\r\n");
}

TEST_F(TraceTest, TwoWritersNeverTruncateEachOthersFile)
{
    OpenTrace("shared");
    TracedCall(log, "Kept");
    CTraceLog other;
    other.SetTraceName(Path("shared"));
    EXPECT_EQ(other.Open(), HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(other.GetState(), TraceStateClosed);
    EXPECT_EQ(other.GetOpenFailure(),
              "Cannot create the trace file '" + Path("shared.xml") + "': another writer holds it.");
    log.Close();
    EXPECT_NE(ReadFile(Path("shared.xml")).find("Kept"), std::string::npos);
    EXPECT_EQ(other.Open(), S_OK); // free again once the first writer let go
    EXPECT_EQ(other.GetOpenFailure(), "");
}

// The default name holds the time to the second: sessions of the same second, one after the other in one writer or
// side by side, each keep their own file.
TEST_F(TraceTest, DefaultNamesOfTheSameSecondKeepEveryTrace)
{
    log.SetEnabled(true);
    ASSERT_EQ(log.PrepareForInitialize("Dorvex"), S_OK);
    TracedCall(log, "First");
    log.Close();
    ASSERT_EQ(log.PrepareForInitialize("Dorvex"), S_OK); // Close and Initialize again in the same second
    EXPECT_EQ(log.GetFilePath(), Path("Dorvex_2024-01-31_14-05-09_2.xml"));
    TracedCall(log, "Second");
    CTraceLog other; // another session, while this one still writes
    other.SetClock(&clock);
    other.SetIdentifier("Dorvex");
    ASSERT_EQ(other.Open(), S_OK);
    EXPECT_EQ(other.GetFilePath(), Path("Dorvex_2024-01-31_14-05-09_3.xml"));
    TracedCall(other, "Third");
    log.Close();
    other.Close();

    const std::pair<std::string, std::string> files[] = {{"Dorvex_2024-01-31_14-05-09.xml", "First"},
                                                         {"Dorvex_2024-01-31_14-05-09_2.xml", "Second"},
                                                         {"Dorvex_2024-01-31_14-05-09_3.xml", "Third"}};
    for (const auto& [name, method] : files) {
        const std::string text = ReadFile(Path(name));
        EXPECT_EQ(CountMethods(text), 1u) << name;
        EXPECT_NE(text.find("<Method Name=\"" + method + "\""), std::string::npos) << name << ":\n" << text;
    }
}

// Whatever holds a default name already (a file, a link) is left as it is; when every numbered name is taken the open
// fails, naming the names.
TEST_F(TraceTest, ATakenDefaultNameIsLeftAloneAndTheNextNumberTaken)
{
    std::ofstream(Path("Dorvex_2024-01-31_14-05-09.xml")) << "planted";
    std::ofstream(Path("victim")) << "kept";
    std::filesystem::create_symlink(Path("victim"), Path("Dorvex_2024-01-31_14-05-09_2.xml"));
    log.SetIdentifier("Dorvex");
    ASSERT_EQ(log.Open(), S_OK);
    EXPECT_EQ(log.GetFilePath(), Path("Dorvex_2024-01-31_14-05-09_3.xml"));
    log.Close();
    EXPECT_EQ(ReadFile(Path("Dorvex_2024-01-31_14-05-09.xml")), "planted");
    EXPECT_EQ(ReadFile(Path("victim")), "kept");
    EXPECT_EQ(ReadFile(Path("Dorvex_2024-01-31_14-05-09_3.xml")), "<?xml version=\"1.0\"?>\r\n<TraceRecords/>\r\n");

    for (unsigned number = 4; number <= CTraceLog::kDefaultNameNumbers; ++number)
        std::ofstream(log.BuildDefaultFilePath(clock.local, number)) << "planted";
    EXPECT_EQ(log.Open(), HRESULT_FROM_WIN32(ERROR_FILE_EXISTS));
    EXPECT_EQ(log.GetState(), TraceStateClosed);
    EXPECT_EQ(log.GetOpenFailure(),
              "Cannot create a trace file: '" + Path("Dorvex_2024-01-31_14-05-09.xml") +
                  "' and its numbered names up to '" + Path("Dorvex_2024-01-31_14-05-09_100.xml") +
                  "' are all taken. Move old traces away, or give the trace a name with TraceName in DriverSetup.");
    EXPECT_EQ(ReadFile(Path("Dorvex_2024-01-31_14-05-09_100.xml")), "planted");
}

// A TraceName is written over only when it is a regular file of this user with no other name; anything else is
// refused at once (a FIFO never blocks the open), names the file, and is left as it was.
TEST_F(TraceTest, ATraceNameThatIsNoFileOfThisUserIsRefusedAndLeftAlone)
{
    ASSERT_EQ(mkfifo(Path("fifo.xml").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(Path("read.xml").c_str(), 0600), 0);
    const int reader = ::open(Path("read.xml").c_str(), O_RDONLY | O_NONBLOCK); // a FIFO that would accept a writer
    ASSERT_GE(reader, 0);
    std::filesystem::create_directory(Path("folder.xml"));
    std::ofstream(Path("victim")) << "kept";
    std::filesystem::create_symlink(Path("victim"), Path("link.xml"));
    std::filesystem::create_hard_link(Path("victim"), Path("hard.xml"));
    std::vector<std::pair<std::string, std::string>> names = {
        {Path("fifo"), "it is no regular file"},
        {Path("read"), "it is no regular file"},
        {Path("folder"), "Is a directory"},
        {Path("link"), "it is a symbolic link"},
        {Path("hard"), "it has another name as well (a hard link)"}};
    // Root included: a file another user made at the name is theirs, however open its mode.
    if (::geteuid() == 0) {
        std::ofstream(Path("theirs.xml")) << "kept";
        ASSERT_EQ(::chown(Path("theirs.xml").c_str(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(::chmod(Path("theirs.xml").c_str(), 0666), 0);
        names.emplace_back(Path("theirs"), "it belongs to another user (uid " + std::to_string(kOtherUser) + ")");
    }
    for (const auto& [name, cause] : names) {
        log.SetTraceName(name);
        EXPECT_EQ(log.Open(), E_ACCESSDENIED) << name;
        EXPECT_EQ(log.GetState(), TraceStateClosed) << name;
        EXPECT_EQ(log.GetOpenFailure(), "Cannot create the trace file '" + name + ".xml': " + cause + ".");
    }
    ::close(reader);
    EXPECT_EQ(ReadFile(Path("victim")), "kept"); // neither link's target is written
    if (::geteuid() == 0) {
        EXPECT_EQ(ReadFile(Path("theirs.xml")), "kept");
    }

    // A file of this user at the name is written over.
    std::ofstream(Path("mine.xml")) << "an earlier trace";
    OpenTrace("mine");
    log.Close();
    EXPECT_EQ(ReadFile(Path("mine.xml")), "<?xml version=\"1.0\"?>\r\n<TraceRecords/>\r\n");
}

// The folder of a trace is reached from / through no folder or link that another user could change: a folder the
// second account owns, or may write and swap for a link to one of root's, fails the open, names it, and writes
// nothing there; a default-named trace in such a current folder too.
TEST_F(TraceTest, TheWayToATraceFollowsNoFolderOrLinkAnotherUserCouldChange)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "swaps folders as another user, which needs root";
    namespace fs = std::filesystem;
    // The second account owns `his`, and `shared` in a sticky folder of root's, where it may rename its own.
    const std::string rootOnly = Path("root-only"), his = Path("his"), shared = Path("pub/shared");
    ::chmod(dir.c_str(), 0755);
    fs::create_directory(Path("pub"));
    ::chmod(Path("pub").c_str(), 01777);
    fs::create_directory(rootOnly);
    ::chmod(rootOnly.c_str(), 0700);
    std::ofstream(rootOnly + "/dmm.xml") << "kept";
    ::chmod((rootOnly + "/dmm.xml").c_str(), 0600);
    for (const std::string& folder : {his, shared}) {
        fs::create_directory(folder);
        ASSERT_EQ(::chown(folder.c_str(), kOtherUser, kOtherUser), 0);
    }
    ::chmod(shared.c_str(), 0777);
    // The second account swaps its shared folder for a link into root's.
    EXPECT_EQ(InChild(kOtherUser,
                      [&] {
                          const bool swapped = ::rename(shared.c_str(), (his + "/old").c_str()) == 0 &&
                                               ::symlink(rootOnly.c_str(), shared.c_str()) == 0;
                          return std::string(swapped ? "swapped" : "not");
                      }),
              "swapped");
    fs::create_directory(Path("open"));
    ::chmod(Path("open").c_str(), 0777);
    fs::create_directory(Path("sticky"));
    ::chmod(Path("sticky").c_str(), 01777);
    fs::create_directory_symlink(rootOnly, Path("mine"));

    const std::string theirs = " belongs to user " + std::to_string(kOtherUser) + ", not to this user (0) or root";
    const struct {
        const char* label;
        std::string folder; // of the TraceName, or the current folder of a default-named trace
        bool named;
        std::string refusal; // empty: the trace is written
    } cases[] = {
        {"a folder of the second account", his, true, "the folder '" + his + "'" + theirs},
        {"its folder swapped for a link into root's", shared, true, "the symbolic link '" + shared + "'" + theirs},
        {"a folder others may write", Path("open"), true,
         "the folder '" + Path("open") + "' may be written by its group or by others (mode 0777)"},
        {"a default-named trace in a folder of the second account", his, false, "the folder '" + his + "'" + theirs},
        {"control: root's own link to root's folder", Path("mine"), true, ""},
        {"control: a sticky folder all may write", Path("sticky"), true, ""},
    };
    log.SetEnabled(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::current_path(c.named ? dir : c.folder);
        log.SetTraceName(c.named ? c.folder + (c.refusal.empty() ? "/control" : "/dmm") : "");
        const HRESULT hr = log.Open();
        fs::current_path(dir);
        if (c.refusal.empty()) {
            EXPECT_EQ(hr, S_OK);
            log.Close();
            continue;
        }
        EXPECT_EQ(hr, E_ACCESSDENIED);
        const std::string failure = log.GetOpenFailure();
        EXPECT_NE(failure.find("': its folder cannot be trusted: " + c.refusal), std::string::npos) << failure;
    }
    EXPECT_EQ(ReadFile(rootOnly + "/dmm.xml"), "kept");
    for (const auto& entry : fs::directory_iterator(his))
        EXPECT_NE(entry.path().extension(), ".xml") << entry.path();
}

TEST_F(TraceTest, DestroyingAnOpenWriterFinishesItsFile)
{
    {
        CTraceLog scoped;
        scoped.SetClock(&clock);
        scoped.SetTraceName(Path("scoped"));
        ASSERT_EQ(scoped.Open(), S_OK);
        TracedCall(scoped, "Call");
    }
    const std::vector<std::string> lines = ReadLines(Path("scoped.xml"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "</TraceRecords>");
}

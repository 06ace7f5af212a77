// The option string and DriverSetup applied to the driver object.

#include "ConfigFixture.h"

#include "core/trace/TraceLog.h"

#include <climits>
#include <filesystem>
#include <unistd.h>

namespace {

using OptionTest = ConfigDriverTest;

// The six flags as one value, so a test can compare them all in a single check. The table rows
// below and FlagsOf fill it by position in alphabetical order, so a member added or moved here
// changes what each of those lists means.
struct Flags {
    bool cache, interchangeCheck, queryInstrumentStatus, rangeCheck, recordCoercions, simulate;
    bool operator==(const Flags&) const = default;
};

// Reads the flags through the driver's internal getters. The getter order must follow the member
// order of Flags, because they are all bool and a swap would still compile.
Flags FlagsOf(CDriver& d)
{
    return {d.GetCache(),      d.GetInterchangeCheck(), d.GetQueryInstrumentStatus(),
            d.GetRangeCheck(), d.GetRecordCoercions(),  d.GetSimulate()};
}

// Checks both the spelling of the values and the names that reach a flag. Names and Boolean words
// ignore case. The name that sets the status flag is "queryinstrstatus"; the long form
// "QueryInstrumentStatus" is accepted with S_OK but leaves the flag off, as the last row shows.
TEST_F(OptionTest, FlagsFromTheOptionString)
{
    const struct {
        const char* options;
        Flags flags; // starting from all off
    } cases[] = {
        {"Simulate=true,RangeCheck=false", {false, false, false, false, false, true}},
        {" simulate = TRUE ", {false, false, false, false, false, true}},
        {"Simulate=VI_True", {false, false, false, false, false, true}},
        {"CACHE=vi_true,InterchangeCheck=1,queryinstrstatus=True,RANGECHECK=1,RecordCoercions=TRUE",
         {true, true, true, true, true, false}},
        {"Simulate=true,Simulate=false", {false, false, false, false, false, false}},
        // Both pairs are processed: "simulate" (bin 6) before "Simulate" (bin 15).
        {"Simulate=true,simulate=false", {false, false, false, false, false, true}},
        {"QueryInstrumentStatus=true", {false, false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        // Makes each row independent of the flags that the row before it turned on.
        ClearFlags();
        EXPECT_EQ(driver->ParseOptionString(c.options), S_OK) << c.options;
        EXPECT_EQ(FlagsOf(*driver), c.flags) << c.options;
    }
}

// The stored name is trimmed and folded to lower case, and the lookup ignores case too. The value
// keeps its case and inner blanks, so " On Time " becomes "On Time". A name that was not given
// reads as an empty string, not as an error.
TEST_F(OptionTest, OptionMapKeepsTrimmedLowerCaseNames)
{
    ASSERT_EQ(driver->ParseOptionString("Simulate=true,RangeCheck=false, QueryInstrumentStatus = On Time "), S_OK);
    EXPECT_EQ(driver->GetInitOption("simulate"), "true");
    EXPECT_EQ(driver->GetInitOption("RANGECHECK"), "false");
    EXPECT_EQ(driver->GetInitOption("queryinstrumentstatus"), "On Time");
    EXPECT_EQ(driver->GetInitOption("absent"), "");

    // Both spellings fold to the one key "simulate". The pair from bin 6 is stored first and the
    // one from bin 15 overwrites it, so "true" remains although "false" stands later in the text.
    ASSERT_EQ(driver->ParseOptionString("Simulate=true,simulate=false"), S_OK);
    EXPECT_EQ(driver->GetInitOption("simulate"), "true");

    ASSERT_EQ(driver->ParseOptionString("a=b=c=d"), S_OK);
    EXPECT_EQ(driver->GetInitOption("a"), "b");
    EXPECT_EQ(driver->GetInitOption("c"), "d");
    EXPECT_EQ(driver->GetInitOption("simulate"), ""); // emptied by every parse

    ASSERT_EQ(driver->ParseOptionString(""), S_OK);
    EXPECT_EQ(driver->GetInitOption("a"), "");
}

// Which pair fails first depends on the processing order of the pair map, not on the text. In
// "Cache=x,Simulate=y,Cache=z" both names fall in bin 15; setting Cache again keeps its old place,
// so the newer Simulate is handled first and 'y' is reported. Names or values that are empty after
// trimming are refused as invalid parameters.
TEST_F(OptionTest, FailuresStopAtTheFailingPair)
{
    const struct {
        const char* options;
        HRESULT hr;
        const char* description; // part of the error text
    } cases[] = {
        {"Simulate=yes", kUnknownOptionValue, "The 'yes' value in the option string is unknown."},
        // "Cache", added later to the same bin, comes first.
        {"Simulate=x,Cache=y", kUnknownOptionValue, "'y'"},
        {"Cache=x,Simulate=y,Cache=z", kUnknownOptionValue, "'y'"},
        {" =1", kInvalidValue, "parameter 'strNameIn'"},
        {"x= ", kInvalidValue, "parameter 'strValueIn'"},
    };
    for (const auto& c : cases) {
        ClearFlags();
        EXPECT_EQ(driver->ParseOptionString(c.options), c.hr) << c.options;
        const ErrorInfoProbe error = ErrorInfoProbe::Take();
        EXPECT_NE(error.description.find(c.description), std::string::npos) << c.options << ": " << error.description;
        EXPECT_FALSE(driver->GetSimulate()) << c.options;
        EXPECT_FALSE(driver->GetCache()) << c.options;
    }
    // A failing value is not stored; pairs processed before it keep their effect.
    ClearFlags();
    EXPECT_EQ(driver->ParseOptionString("simulate=true,Cache=bad"), kUnknownOptionValue);
    EXPECT_EQ(driver->GetInitOption("cache"), "");
    EXPECT_EQ(driver->GetInitOption("simulate"), "true"); // bin 6, before "Cache" in bin 15
    EXPECT_TRUE(driver->GetSimulate());
}

// The text behind the marker is cut off before the options are scanned, so its commas do not end
// it: "Trace=true" in the first string goes to DriverSetup and switches the trace log on. The
// marker itself never becomes an option.
TEST_F(OptionTest, DriverSetupComesFirstAndKeepsItsText)
{
    ClearFlags();
    ASSERT_EQ(driver->ParseOptionString("Simulate=true,DriverSetup=Model=7452P, Trace=true"), S_OK);
    EXPECT_TRUE(driver->GetSimulate());
    EXPECT_EQ(Model(), "7452P");
    EXPECT_TRUE(driver->GetTraceLog()->IsEnabled());
    EXPECT_EQ(DriverSetupString(), "Model=7452P, Trace=true");
    EXPECT_EQ(driver->GetDriverSetupOption("MODEL"), "7452P");
    EXPECT_EQ(driver->GetDriverSetupOption("trace"), "true");
    EXPECT_EQ(driver->GetInitOption("driversetup"), "");

    // Blanks before the '=' belong to the marker and vanish; the blank after it stays in the
    // stored string. The name is trimmed when the pairs are read, so Model is still found.
    ASSERT_EQ(driver->ParseOptionString("DriverSetup = Model=7452"), S_OK);
    EXPECT_EQ(DriverSetupString(), " Model=7452");
    EXPECT_EQ(Model(), "7452");

    // No DriverSetup part: the whole string is options, with an unknown name.
    ASSERT_EQ(driver->ParseOptionString("DriverSetup Model=7452P"), S_OK);
    EXPECT_EQ(driver->GetInitOption("driversetup model"), "7452P");
    EXPECT_EQ(Model(), "7452");
    EXPECT_EQ(DriverSetupString(), " Model=7452"); // untouched

    // An empty DriverSetup part empties the DriverSetup map and string.
    ASSERT_EQ(driver->ParseOptionString("Simulate=true,DriverSetup "), S_OK);
    EXPECT_EQ(DriverSetupString(), "");
    EXPECT_EQ(driver->GetDriverSetupOption("model"), "");
    EXPECT_TRUE(driver->GetSimulate());

    // A DriverSetup pair may also use a colon, so "NumPhases:3" gives the value "3". The stored
    // string keeps the colon as written.
    ASSERT_EQ(driver->ParseOptionString("driversetup=model=7452P,NumPhases:3"), S_OK);
    EXPECT_EQ(Model(), "7452P");
    EXPECT_EQ(driver->GetDriverSetupOption("numphases"), "3");
    EXPECT_EQ(DriverSetupString(), "model=7452P,NumPhases:3");
}

// DriverSetup is applied before the options, so its failure leaves Simulate off although that pair
// stands first in the text.
TEST_F(OptionTest, DriverSetupFailureStopsBeforeTheOptions)
{
    ClearFlags();
    EXPECT_EQ(driver->ParseOptionString("Simulate=true,DriverSetup=Trace=maybe, Model=7452"), kUnknownOptionValue);
    EXPECT_NE(ErrorInfoProbe::Take().description.find("'maybe'"), std::string::npos);
    EXPECT_EQ(Model(), ""); // "Trace" (bin 1) came before "Model" (bin 5)
    // The DriverSetup map holds the raw text even when its value is refused, unlike the option
    // map, where a failing value is not stored.
    EXPECT_EQ(driver->GetDriverSetupOption("trace"), "maybe");
    EXPECT_FALSE(driver->GetSimulate());
    EXPECT_EQ(driver->ParseDriverSetup("TraceArray=2"), kUnknownOptionValue);
}

// The numeric settings use the lenient integer reading and do not fail on odd text: "2e6" stops at
// the 'e' and gives 2, 99999999999 is held at INT_MAX, and -5 passes through unchanged. In the
// second string "abc" gives 0, still with S_OK.
TEST_F(OptionTest, TraceSettings)
{
    CTraceLog& trace = *driver->GetTraceLog();
    ASSERT_EQ(driver->ParseDriverSetup("Trace=VI_TRUE,TraceName=run.xml,TraceSizeMax=2e6,TraceArray=1,"
                                       "TraceArraySizeMax=99999999999,TraceSaveInterval=-5,TraceTransform=my.xsl"),
              S_OK);
    EXPECT_TRUE(trace.IsEnabled());
    EXPECT_EQ(trace.GetTraceName(), "run.xml");
    EXPECT_EQ(trace.GetSizeMax(), 2);
    EXPECT_TRUE(trace.GetTraceArray());
    EXPECT_EQ(trace.GetArraySizeMax(), INT_MAX);
    EXPECT_EQ(trace.GetSaveInterval(), -5);
    EXPECT_EQ(trace.GetStylesheet(), "my.xsl");

    ASSERT_EQ(driver->ParseDriverSetup("TraceSizeMax=abc,TraceArray=false"), S_OK);
    EXPECT_EQ(trace.GetSizeMax(), 0);
    EXPECT_FALSE(trace.GetTraceArray());
    EXPECT_EQ(trace.GetTraceName(), "run.xml"); // settings persist
}

TEST_F(OptionTest, TraceFalseFinishesAnOpenFile)
{
    // The process id in the name keeps test processes that run at the same time from using the
    // same file.
    const auto path = std::filesystem::temp_directory_path() / ("dorvex-options-" + std::to_string(getpid()) + ".xml");
    CTraceLog& trace = *driver->GetTraceLog();
    ASSERT_EQ(driver->ParseDriverSetup("Trace=false"), S_OK); // off while off: nothing to do
    EXPECT_FALSE(trace.IsEnabled());

    // These settings only enable tracing and name the file; Open is what brings the log into the
    // open state that the next step needs.
    ASSERT_EQ(driver->ParseDriverSetup("Trace=true,TraceName=" + path.string()), S_OK);
    ASSERT_EQ(trace.Open(), S_OK);
    ASSERT_EQ(trace.GetState(), TraceStateOpen);
    // Switching off must do more than clear the enabled flag: the log is also closed and its path
    // emptied.
    EXPECT_EQ(driver->ParseDriverSetup("Trace=0"), S_OK);
    EXPECT_FALSE(trace.IsEnabled());
    EXPECT_EQ(trace.GetState(), TraceStateClosed);
    EXPECT_EQ(trace.GetFilePath(), "");
    std::filesystem::remove(path);
}

} // namespace

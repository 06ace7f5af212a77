// Every entry of the message table as a caller sees it: the description set on
// the thread, the HRESULT returned and the help context.

#include "ReporterFixture.h"

// The message table and the type library name one help file, and one source file may include both.
#include "com/errors/MessageTable.h"
#include "com/interfaces/DorvexLibrary.h"

namespace {

// One message as a caller should see it. The HRESULT is held unsigned because a literal such as
// 0x80047000 does not fit the signed type, and braces reject a narrowing conversion.
struct Expected {
    ULONG id;
    const char* description; // inserts given as the literal texts "%1", "%2", "%3"
    uint32_t hresult;
    DWORD helpContext;
};

// Ids run from 1 to 50 without gaps. The codes of 37 to 41, 45 to 47 and 50 have the top bit clear
// and are warnings; the others are failures. Some pairs differ in that bit alone, such as 34 with
// 0x80047065 and 37 with 0x00047065, so a code must be compared whole. Messages from 42 on have
// help context 3.
const Expected kTable[] = {
    {1, "Dorvex: Success.", 0x80020009, 0}, // message 1 reports as DISP_E_EXCEPTION
    {2, "Dorvex: Unrecoverable failure.", 0x80047000, 0},
    {3, "Dorvex: Instrument error detected.  Use ErrorQuery() to determine error(s).", 0x80047001, 0},
    {4, "Dorvex: Cannot open file.", 0x80047002, 0},
    {5, "Dorvex: Error reading file.", 0x80047003, 0},
    {6, "Dorvex: Error writing file.", 0x80047004, 0},
    {7, "Dorvex: The path name is invalid.", 0x8004700B, 0},
    {8, "Dorvex: Invalid value '%1' for method '%2', parameter '%3'.", 0x80047010, 0},
    {9, "Dorvex: Does not support this class-compliant feature: method '%1'.", 0x80047011, 0},
    {10, "Dorvex: Does not support this class-compliant feature: property '%1'.", 0x80047012, 0},
    {11,
     "Dorvex: Does not support this class-compliant feature: Enumeration value '%1' passed as the value for "
     "parameter '%2' in method '%3'.",
     0x80047013, 0},
    {12, "Dorvex: A connection to the instrument has not been established.", 0x8004701D, 0},
    {13, "Dorvex: Unknown channel name.", 0x80047020, 0},
    {14, "Dorvex: Too many files are opened.", 0x80047023, 0},
    {15, "Dorvex: A channel name is required.", 0x80047044, 0},
    {16, "Dorvex: The option string is missing an option name.", 0x80047049, 0},
    {17, "Dorvex: The option string is missing an option value.", 0x8004704A, 0},
    {18, "Dorvex: The '%1' name in the option string is unknown.", 0x8004704B, 0},
    {19, "Dorvex: The '%1' value in the option string is unknown.", 0x8004704C, 0},
    {20, "Dorvex: Could not allocate necessary memory.", 0x80047056, 0},
    {21, "Dorvex: Operation in progress.", 0x80047057, 0},
    {22, "Dorvex: Null pointer passed for method '%1', parameter '%2'.", 0x80047058, 0},
    {23, "Dorvex: Unexpected response from the instrument.", 0x80047059, 0},
    {24, "Dorvex: File not found.", 0x8004705B, 0},
    {25, "Dorvex: Invalid file format.", 0x8004705C, 0},
    {26, "Dorvex: The instrument status is not available.", 0x8004705D, 0},
    {27, "Dorvex: Instrument ID query failed.", 0x8004705E, 0},
    {28, "Dorvex: Instrument reset failed.", 0x8004705F, 0},
    {29, "Dorvex: Unknown resource.", 0x80047060, 0},
    {30, "Dorvex: The driver is already initialized.", 0x80047061, 0},
    {31, "Dorvex: The simulation state cannot be changed.", 0x80047062, 0},
    {32, "Dorvex: The number of levels in the selector is not valid for the '%1' repeated capability.", 0x80047063, 0},
    {33, "Dorvex: The range '%1' is not valid for the repeated capability '%2'.", 0x80047064, 0},
    {34, "Dorvex: Unknown name in selector.", 0x80047065, 0},
    {35, "Dorvex: The repeated capability selector is badly-formed.", 0x80047066, 0},
    {36, "Dorvex: Unknown physical repeated capability selector.", 0x80047067, 0},
    {37, "Dorvex: ID Query is not supported by this instrument.", 0x00047065, 0},
    {38, "Dorvex: Reset is not supported by this instrument.", 0x00047066, 0},
    {39, "Dorvex: Self test is not supported by this instrument.", 0x00047067, 0},
    {40, "Dorvex: Error query is not supported by this instrument.", 0x00047068, 0},
    {41, "Dorvex: Firmware revision query is not supported by this instrument.", 0x00047069, 0},
    {42, "Dorvex: I/O error: %1.", 0x80044214, 3},
    {43, "Dorvex: I/O timeout error: %1.", 0x80044215, 3},
    {44, "Dorvex: Instrument model does not support this feature: %1.", 0x80044216, 3},
    {45, "Dorvex: No Secondary Reading Function Selected", 0x00044001, 3},
    {46, "Dorvex:", 0x00044002, 3}, // the prefix alone, its blank trimmed
    {47, "Dorvex:", 0x00044003, 3},
    {48, "Dorvex: The trigger source is not set to software trigger.", 0x80041001, 3},
    {49, "Dorvex: Max Time Exceeded", 0x80042003, 3},
    {50, "Dorvex: Over Range", 0x00042001, 3},
};

TEST_F(CoreErrorReporterTest, EveryMessageGivesItsTextHresultAndHelpContext)
{
    // A message added to the table without a row here stops the test at once, before any single
    // row is compared.
    ASSERT_EQ(std::size(kTable), kLastMessageId);
    // One call must be in progress, or the reports would carry GUID_NULL instead of the interface
    // checked at the end of the loop.
    provider.calls.push_back(&outer);
    for (const Expected& e : kTable) {
        SCOPED_TRACE(e.id);
        // Passing the placeholders themselves shows both the slots and that
        // substitution is one pass (an inserted "%2" stays as it is).
        const HRESULT hr = reporter.Report(e.id, "%1", "%2", "%3");
        EXPECT_EQ(static_cast<uint32_t>(hr), e.hresult);

        // Taken once per row, after the report, so that each row is compared with the object its
        // own report set.
        const ErrorInfoProbe info = ErrorInfoProbe::Take();
        // ASSERT, because without an error object the remaining comparisons would only add
        // misleading failures.
        ASSERT_TRUE(info.present);
        // All three inserts are passed to every message. Those without slots must ignore them, as
        // message 2 does, and those with slots show the order: message 33 has '%1' for the range
        // and '%2' for the capability.
        EXPECT_EQ(info.description, e.description);
        EXPECT_EQ(info.helpContext, e.helpContext);
        // A help file is named only along with a nonzero context, so messages 1 to 41 must leave
        // it empty.
        EXPECT_EQ(info.helpFile, e.helpContext != 0 ? "Dorvex.chm" : "");
        EXPECT_EQ(info.source, "Dorvex.Dorvex.1");
        EXPECT_EQ(info.iid, kOuterIid);
    }
}

// Error reports and the type library point at the same help file.
TEST_F(CoreErrorReporterTest, ReportsNameTheTypeLibrarysHelpFile)
{
    provider.calls.push_back(&outer);
    // The message has to be one with a help context, since the others name no file. The file name
    // is compared with the type library's constant and not a literal, so changing it on one side
    // only makes this fail.
    reporter.Report(MSG_IO_GENERAL, "", "", "");
    EXPECT_EQ(ErrorInfoProbe::Take().helpFile, kDorvexHelpFile);
}

} // namespace

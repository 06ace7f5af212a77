// What a report leaves on the thread and returns: text, inserts, extra text,
// interface of the innermost call, source, help; the fallback and plain text.

#include "ReporterFixture.h"

#include <functional>

namespace {

// StackProvider hands out the last pointer in calls, so pushing &outer before &inner makes inner
// the innermost call. The method named in the text comes from the argument and the interface from
// the call context, which is why 'Initialize' appears here together with kInnerIid.
TEST_F(CoreErrorReporterTest, InherentMessageNamesInnermostInterfaceWithoutHelp)
{
    provider.calls = {&outer, &inner};
    // HRESULT is a signed 32-bit type and failure codes have the top bit set, so the result is
    // cast to uint32_t before it is compared with the hexadecimal literal.
    EXPECT_EQ(static_cast<uint32_t>(reporter.ReportNullPointer("Initialize", "ResourceName", "")), 0x80047058u);
    ErrorInfoProbe info = ErrorInfoProbe::Take();
    EXPECT_EQ(info.description, "Dorvex: Null pointer passed for method 'Initialize', parameter 'ResourceName'.");
    EXPECT_EQ(info.iid, kInnerIid);
    EXPECT_EQ(info.source, "Dorvex.Dorvex.1");
    EXPECT_EQ(info.helpContext, 0u);
    EXPECT_EQ(info.helpFile, "");

    // Once the inner call has returned, the outer one is named again.
    provider.calls.pop_back();
    // The reporter was built once and its provider now ends in outer, so this holds only if the
    // context is looked up for each report and not remembered from the first one.
    reporter.ReportUnexpectedResponse("");
    EXPECT_EQ(ErrorInfoProbe::Take().iid, kOuterIid);
}

TEST_F(CoreErrorReporterTest, DriverMessageCarriesHelpFileAndInnermostInterface)
{
    provider.calls = {&outer, &inner};
    // The argument goes into the message's single slot, and since the message ends in a period of
    // its own, the one in "The line dropped." is removed first. The result has one period and no
    // second line repeating the text.
    EXPECT_EQ(static_cast<uint32_t>(reporter.ReportIoError("The line dropped.")), 0x80044214u);
    const ErrorInfoProbe info = ErrorInfoProbe::Take();
    // With no error object pending, the report's own text is the cause: no empty insert.
    EXPECT_EQ(info.description, "Dorvex: I/O error: The line dropped.");
    EXPECT_EQ(info.iid, kInnerIid);
    EXPECT_EQ(info.source, "Dorvex.Dorvex.1");
    // Help context and help file come as a pair: this message has context 3 and names the file,
    // while the null-pointer message above has context 0 and an empty file name.
    EXPECT_EQ(info.helpContext, 3u);
    EXPECT_EQ(info.helpFile, "Dorvex.chm");
}

TEST_F(CoreErrorReporterTest, IoErrorTakesThePendingErrorDescription)
{
    provider.calls = {&outer};
    // The error has to be on the thread before the report is made, because the report finds its
    // cause there. The empty argument adds no line after the sentence.
    SetThreadError("abc");
    EXPECT_EQ(static_cast<uint32_t>(reporter.ReportIoTimeout("")), 0x80044215u);
    // The pending object was consumed; the thread now holds the report's own.
    EXPECT_EQ(ErrorInfoProbe::Take().description, "Dorvex: I/O timeout error: abc.");
}

TEST_F(CoreErrorReporterTest, APendingDescriptionThatIsASentenceGivesUpItsFinalPeriod)
{
    provider.calls = {&outer};
    // An empty inserted marks a cause of which nothing is left once its period is gone. Both
    // expectations in the loop branch on that, so a new row with such a cause needs "" here and
    // not the replacement wording.
    const struct {
        const char* pending;
        const char* inserted;
    } cases[] = {
        {"Connection to 127.0.0.1:1 refused: nothing is listening there.",
         "Connection to 127.0.0.1:1 refused: nothing is listening there"},
        {"Wait...", "Wait.."}, // only the one period the text adds again
        {"no period", "no period"},
        {".", ""},
    };
    for (const auto& c : cases) {
        SetThreadError(c.pending);
        // With neither a usable cause nor text of its own, the report falls back to a fixed
        // phrase: "." becomes "", and the description reads "the transfer with the instrument
        // failed." In the other rows the message puts one period back, so "Wait..." is cut to
        // "Wait.." and ends up as "Wait..." again.
        reporter.ReportIoError("");
        EXPECT_EQ(ErrorInfoProbe::Take().description,
                  std::string("Dorvex: I/O error: ") +
                      (*c.inserted == '\0' ? "the transfer with the instrument failed" : c.inserted) + ".");
        // The report above used up the pending error, so the same cause is set again before the
        // second report.
        SetThreadError(c.pending);
        // Now the report has text of its own. With a usable cause the text follows on a second
        // line, as in "no period.\r\nx". With "." it moves into the slot and is not repeated
        // below, giving "I/O timeout error: x."
        reporter.ReportIoTimeout("x");
        // A cause that says nothing gives its place to the report's own text.
        EXPECT_EQ(ErrorInfoProbe::Take().description, *c.inserted == '\0'
                                                          ? std::string("Dorvex: I/O timeout error: x.")
                                                          : std::string("Dorvex: I/O timeout error: ") + c.inserted + ".\r\nx");
    }
}

TEST_F(CoreErrorReporterTest, ExtraTextFollowsOnANewLine)
{
    provider.calls = {&outer};
    // This message has no slots, so "abc" can only be extra text. It is joined with "\r\n" behind
    // the finished sentence; where other tests pass "", neither the line break nor a second line
    // appears.
    reporter.ReportIdQueryFailed("abc");
    EXPECT_EQ(ErrorInfoProbe::Take().description, "Dorvex: Instrument ID query failed.\r\nabc");
}

TEST_F(CoreErrorReporterTest, WarningsSetErrorInformationAndReturnSuccess)
{
    provider.calls = {&outer};
    const HRESULT hr = reporter.ReportSelfTestNotSupported("");
    // Success or failure is the top bit alone. 0x00047067 passes SUCCEEDED, while 0x80047067, the
    // same number with that bit set, belongs to the failure about an unknown physical selector. A
    // caller that checks only for failure will not notice the error object set here.
    EXPECT_TRUE(SUCCEEDED(hr));
    EXPECT_EQ(static_cast<uint32_t>(hr), 0x00047067u);
    EXPECT_EQ(ErrorInfoProbe::Take().description, "Dorvex: Self test is not supported by this instrument.");
    EXPECT_EQ(static_cast<uint32_t>(reporter.ReportOverRange("")), 0x00042001u);
    EXPECT_EQ(ErrorInfoProbe::Take().helpContext, 3u);
}

TEST_F(CoreErrorReporterTest, MissingInsertsReadEmptyAndLongInsertsSurvive)
{
    provider.calls = {&outer};
    // Only the first of three inserts is given. It fills the value slot, and the slots for method
    // and parameter become empty text between their quotes, so neither a leftover "%2" nor a
    // failure results.
    reporter.Report(MSG_INVALID_VALUE, "v");
    EXPECT_EQ(ErrorInfoProbe::Take().description, "Dorvex: Invalid value 'v' for method '', parameter ''.");

    reporter.Report(MSG_INVALID_RANGE_IN_SELECTOR);
    EXPECT_EQ(ErrorInfoProbe::Take().description, "Dorvex: The range '' is not valid for the repeated capability ''.");

    // The text is used both as insert and as extra text, so the description runs to more than
    // 40000 characters. Both copies must arrive whole, which rules out formatting into a buffer of
    // fixed modest size.
    const std::string huge(20000, 'x');
    reporter.ReportUnknownOptionName(huge, huge);
    EXPECT_EQ(ErrorInfoProbe::Take().description,
              "Dorvex: The '" + huge + "' name in the option string is unknown.\r\n" + huge);
}

TEST_F(CoreErrorReporterTest, UnknownIdGivesFallbackWithoutInterface)
{
    provider.calls = {&inner};
    // The ids lie just below the table, just above its last message, 50, and well beyond it. The
    // call in progress is there on purpose: the fallback must leave the interface at GUID_NULL
    // even though inner could be named.
    for (ULONG id : {0u, 51u, 99u}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(reporter.Report(id, "a"), DISP_E_EXCEPTION);
        const ErrorInfoProbe info = ErrorInfoProbe::Take();
        const std::string head = "Internal Error: Unable to retrieve and format error message from message table.\n"
                                 "Resource ID = " +
                                 std::to_string(id) + "\nLanguage ID = 0\nReason = '";
        // Only the beginning is compared, up to the quote that opens the reason; the wording of
        // the reason itself is left open.
        EXPECT_EQ(info.description.substr(0, head.size()), head);
        EXPECT_EQ(info.iid, GUID_NULL);
        EXPECT_EQ(info.helpContext, 0u);
    }
    // The fallback needs no call in progress.
    provider.calls.clear();
    // With calls empty, GetCallContext throws E_FAIL. The caller must still get DISP_E_EXCEPTION
    // and an error object, so that exception may neither escape nor replace the result.
    EXPECT_EQ(reporter.Report(99), DISP_E_EXCEPTION);
    EXPECT_TRUE(ErrorInfoProbe::Take().present);
}

TEST_F(CoreErrorReporterTest, PlainTextIsUnchangedAndNamesNoInterface)
{
    provider.calls = {&inner};
    // S_OK cannot be returned for an error, so it turns into DISP_E_EXCEPTION. The text bypasses
    // the message table: "%1" is no slot here, and the blanks in front and the line break at the
    // end are kept.
    EXPECT_EQ(reporter.ReportText(S_OK, "  raw %1 text\r\n"), DISP_E_EXCEPTION);
    ErrorInfoProbe info = ErrorInfoProbe::Take();
    EXPECT_EQ(info.description, "  raw %1 text\r\n");
    EXPECT_EQ(info.iid, GUID_NULL);
    EXPECT_EQ(info.helpFile, "");
    EXPECT_EQ(info.source, "Dorvex.Dorvex.1");

    // A failure code, in contrast to S_OK, is returned as it was passed.
    EXPECT_EQ(static_cast<uint32_t>(reporter.ReportText(COMRT_HR(0x80047060), "t")), 0x80047060u);
}

TEST_F(CoreErrorReporterTest, ReportOutsideACallNamesNoInterface)
{
    // A new fixture starts with no calls, so the provider throws. An ordinary report survives that
    // with its own HRESULT and text and loses only the interface.
    EXPECT_EQ(static_cast<uint32_t>(reporter.ReportUnexpectedResponse("")), 0x80047059u);
    const ErrorInfoProbe info = ErrorInfoProbe::Take();
    EXPECT_EQ(info.description, "Dorvex: Unexpected response from the instrument.");
    EXPECT_EQ(info.iid, GUID_NULL);

    // A report about the current member has no member to name.
    EXPECT_EQ(reporter.ReportNullPointerInCurrentMethod("val", ""), E_FAIL);
    // This holds only if the object from the first report is gone and the failed report set none.
    // The E_FAIL returned is the code the provider throws for an empty stack.
    EXPECT_FALSE(ErrorInfoProbe::Take().present);
}

TEST_F(CoreErrorReporterTest, CurrentMethodFormsNameTheInnermostMember)
{
    provider.calls = {&outer, &inner};
    // The caller passes only the parameter. The method comes from the innermost context, so
    // 'Initialize' would show up here if the outer end of the stack were read.
    reporter.ReportNullPointerInCurrentMethod("val", "");
    EXPECT_EQ(ErrorInfoProbe::Take().description,
              "Dorvex: Null pointer passed for method 'put_PrimaryRange', parameter 'val'.");
    // The name found in the context goes into the third slot of this message, whereas the
    // null-pointer message has it in the first; each form has to place it for its own message.
    reporter.ReportEnumNotSupportedInCurrentMethod("VARIANT_TRUE", "val", "");
    EXPECT_EQ(ErrorInfoProbe::Take().description,
              "Dorvex: Does not support this class-compliant feature: Enumeration value 'VARIANT_TRUE' passed as "
              "the value for parameter 'val' in method 'put_PrimaryRange'.");
    EXPECT_EQ(reporter.GetCurrentMethodName(), "put_PrimaryRange");
}

// Value texts of the invalid-value reports (message 8).
struct ValueCase {
    const char* name;
    // The reports take different arguments, so each row wraps its call in a function that needs
    // only the reporter.
    std::function<HRESULT(CDorvexErrorReporter&)> report;
    const char* valueText;
};

TEST_F(CoreErrorReporterTest, InvalidValueTexts)
{
    const char16_t wide[] = u"\u00e9t\u20ac"; // e-acute survives, the euro sign has no narrow form
    // One conversion with literal text around it is accepted, so 255 with "0x%02X!" gives "0xFF!".
    // Formats with two conversions, a conversion for another type or a "*" width, which would read
    // a further argument, are dropped and the value appears in plain form: 5 or 2.5. A null wide
    // string gives an empty value.
    const ValueCase cases[] = {
        {"double %.15g", [](auto& r) { return r.ReportInvalidDoubleValue("M", "P", 0.1, "%.15g", ""); }, "0.1"},
        {"double 1e-20", [](auto& r) { return r.ReportInvalidDoubleValue("M", "P", 1e-20, "%.15g", ""); }, "1e-20"},
        {"long %d", [](auto& r) { return r.ReportInvalidLongValue("M", "P", -7, "%d", ""); }, "-7"},
        {"long with text", [](auto& r) { return r.ReportInvalidLongValue("M", "P", 255, "0x%02X!", ""); }, "0xFF!"},
        {"bool true", [](auto& r) { return r.ReportInvalidBoolValue("M", "P", true, ""); }, "True"},
        {"bool false", [](auto& r) { return r.ReportInvalidBoolValue("M", "P", false, ""); }, "False"},
        {"wide", [&](auto& r) { return r.ReportInvalidWideValue("M", "P", wide, ""); }, "\xe9t?"},
        {"wide null", [](auto& r) { return r.ReportInvalidWideValue("M", "P", nullptr, ""); }, ""},
        // A format that is not one conversion of the value's kind is never handed to printf.
        {"long hostile", [](auto& r) { return r.ReportInvalidLongValue("M", "P", 5, "%s%s%n", ""); }, "5"},
        {"long two", [](auto& r) { return r.ReportInvalidLongValue("M", "P", 5, "%d%d", ""); }, "5"},
        {"double as int", [](auto& r) { return r.ReportInvalidDoubleValue("M", "P", 2.5, "%d", ""); }, "2.5"},
        {"double star", [](auto& r) { return r.ReportInvalidDoubleValue("M", "P", 2.5, "%*g", ""); }, "2.5"},
    };
    provider.calls = {&outer};
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The report must run before Take, which reads what it left on the thread. All rows share
        // one HRESULT because they differ only in how the value is turned into text.
        EXPECT_EQ(static_cast<uint32_t>(c.report(reporter)), 0x80047010u);
        EXPECT_EQ(ErrorInfoProbe::Take().description,
                  std::string("Dorvex: Invalid value '") + c.valueText + "' for method 'M', parameter 'P'.");
    }
}

} // namespace

namespace {

// Each named operation reports its own message, with its arguments in the
// message's slots.
TEST_F(CoreErrorReporterTest, NamedOperationsReportTheirMessage)
{
    using R = CDorvexErrorReporter;
    // Messages 1, 42 and 43 have no row; the two I/O reports depend on the thread's pending error
    // and are tested above. Inserts are listed in slot order, not argument order:
    // ReportInvalidStringValue takes method, parameter, value, but its message wants value,
    // method, parameter, hence ("v", "m", "p").
    const struct {
        ULONG id;
        std::function<HRESULT(R&)> report;
        CMessageInserts inserts;
    } cases[] = {
        {2, [](R& r) { return r.ReportUnrecoverableFailure(""); }, {}},
        {3, [](R& r) { return r.ReportInstrumentError(""); }, {}},
        {4, [](R& r) { return r.ReportCannotOpenFile(""); }, {}},
        {5, [](R& r) { return r.ReportErrorReadingFile(""); }, {}},
        {6, [](R& r) { return r.ReportErrorWritingFile(""); }, {}},
        {7, [](R& r) { return r.ReportInvalidPathName(""); }, {}},
        {8, [](R& r) { return r.ReportInvalidStringValue("m", "p", "v", ""); }, CMessageInserts("v", "m", "p")},
        {9, [](R& r) { return r.ReportMethodNotSupported("m", ""); }, CMessageInserts("m")},
        {9, [](R& r) { return r.ReportCurrentMethodNotSupported(""); }, CMessageInserts("put_PrimaryRange")},
        {10, [](R& r) { return r.ReportPropertyNotSupported("p", ""); }, CMessageInserts("p")},
        {10, [](R& r) { return r.ReportCurrentPropertyNotSupported(""); }, CMessageInserts("put_PrimaryRange")},
        {11, [](R& r) { return r.ReportEnumNotSupported("v", "p", "m", ""); }, CMessageInserts("v", "p", "m")},
        {12, [](R& r) { return r.ReportNotInitialized(""); }, {}},
        {13, [](R& r) { return r.ReportUnknownChannelName(""); }, {}},
        {14, [](R& r) { return r.ReportTooManyOpenFiles(""); }, {}},
        {15, [](R& r) { return r.ReportChannelNameRequired(""); }, {}},
        {16, [](R& r) { return r.ReportMissingOptionName(""); }, {}},
        {17, [](R& r) { return r.ReportMissingOptionValue(""); }, {}},
        {18, [](R& r) { return r.ReportUnknownOptionName("n", ""); }, CMessageInserts("n")},
        {19, [](R& r) { return r.ReportUnknownOptionValue("v", ""); }, CMessageInserts("v")},
        {20, [](R& r) { return r.ReportOutOfMemory(""); }, {}},
        {21, [](R& r) { return r.ReportOperationInProgress(""); }, {}},
        {22, [](R& r) { return r.ReportNullPointer("m", "p", ""); }, CMessageInserts("m", "p")},
        {23, [](R& r) { return r.ReportUnexpectedResponse(""); }, {}},
        {24, [](R& r) { return r.ReportFileNotFound(""); }, {}},
        {25, [](R& r) { return r.ReportInvalidFileFormat(""); }, {}},
        {26, [](R& r) { return r.ReportStatusNotAvailable(""); }, {}},
        {27, [](R& r) { return r.ReportIdQueryFailed(""); }, {}},
        {28, [](R& r) { return r.ReportResetFailed(""); }, {}},
        {29, [](R& r) { return r.ReportUnknownResource(""); }, {}},
        {30, [](R& r) { return r.ReportAlreadyInitialized(""); }, {}},
        {31, [](R& r) { return r.ReportCannotChangeSimulation(""); }, {}},
        {32, [](R& r) { return r.ReportInvalidNumberOfLevels("c", ""); }, CMessageInserts("c")},
        {33, [](R& r) { return r.ReportInvalidRangeInSelector("r", "c", ""); }, CMessageInserts("r", "c")},
        {34, [](R& r) { return r.ReportUnknownNameInSelector(""); }, {}},
        {35, [](R& r) { return r.ReportBadlyFormedSelector(""); }, {}},
        {36, [](R& r) { return r.ReportUnknownPhysicalSelector(""); }, {}},
        {37, [](R& r) { return r.ReportIdQueryNotSupported(""); }, {}},
        {38, [](R& r) { return r.ReportResetNotSupported(""); }, {}},
        {39, [](R& r) { return r.ReportSelfTestNotSupported(""); }, {}},
        {40, [](R& r) { return r.ReportErrorQueryNotSupported(""); }, {}},
        {41, [](R& r) { return r.ReportRevisionQueryNotSupported(""); }, {}},
        {44, [](R& r) { return r.ReportModelNotSupported("f", ""); }, CMessageInserts("f")},
        {45, [](R& r) { return r.ReportNoSecondaryFunction(""); }, {}},
        {46, [](R& r) { return r.ReportDbModeRequiresVoltsAc(""); }, {}},
        {47, [](R& r) { return r.ReportDbModeRequiresVoltsAcOrDc(""); }, {}},
        {48, [](R& r) { return r.ReportTriggerNotSoftware(""); }, {}},
        {49, [](R& r) { return r.ReportMaxTimeExceeded(""); }, {}},
        {50, [](R& r) { return r.ReportOverRange(""); }, {}},
    };
    // The rows for the current method and property expect put_PrimaryRange, so inner has to be
    // last.
    provider.calls = {&outer, &inner};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::string expected;
        // The expected text is formatted from the same id instead of being spelled out, so this
        // test checks which message and slots an operation uses, not the wording. ASSERT ends the
        // test if formatting fails, since there would be nothing to compare with.
        ASSERT_EQ(reporter.FormatMessageText(c.id, c.inserts, expected), S_OK);
        // The HRESULT is needed besides the text: messages 46 and 47 both read "Dorvex:" and
        // differ only in 0x00044002 and 0x00044003.
        EXPECT_EQ(c.report(reporter), FindMessage(c.id)->hresult);
        EXPECT_EQ(ErrorInfoProbe::Take().description, expected);
    }
}

} // namespace

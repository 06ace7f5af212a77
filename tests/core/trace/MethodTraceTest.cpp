// Call records: their two halves, every argument kind, arrays, errors, nesting and ownership of the records.
#include "TraceTestSupport.h"

#include "core/trace/MethodTrace.h"

#include <comrt/bstr.h>
#include <comrt/dispatch.h>
#include <comrt/errorinfo.h>
#include <comrt/safearray.h>
#include <comrt/win32.h>

#include <algorithm>

namespace {

// Supplies an argument of an enumeration type. The trace writes such a value as its number with
// type Int32, so TestFunctionOhms appears as 7.
enum TestFunctionEnum {
    TestFunctionDCVolts = 1,
    TestFunctionOhms = 7
};

// The text expected in a record's Thread attribute. It must be taken on the thread that makes the
// traced call, which here is the test's own.
std::string Tid()
{
    return std::to_string(GetCurrentThreadId());
}

// The lines between the root's start and end tags.
std::vector<std::string> RecordLines(const std::vector<std::string>& lines)
{
    auto first = std::find(lines.begin(), lines.end(), "<TraceRecords>");
    auto last = std::find(lines.begin(), lines.end(), "</TraceRecords>");
    // A missing tag, or an end tag ahead of the start tag, gives an empty list, so a broken file
    // fails the caller's comparison instead of forming an invalid range.
    if (first == lines.end() || last == lines.end() || last < first)
        return {};
    return std::vector<std::string>(first + 1, last);
}

// The Parameter lines of the file whose Name attribute is `name`.
std::vector<std::string> ParameterLines(const std::vector<std::string>& lines, const std::string& name)
{
    // The search text includes the quote that closes the name, so "p2" does not match "p25" and
    // "flag" does not match "flagIn". An array's opening line matches too, but its Element lines
    // do not.
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.find("<Parameter Name=\"" + name + "\"") != std::string::npos)
            found.push_back(line);
    return found;
}

} // namespace

TEST_F(TraceTest, WritesTheExampleRecordInTwoHalves)
{
    OpenTrace();
    // The first count becomes the Timestamp and the second is taken when the record ends: 1234 /
    // 10000000 s is the 1.234000e-04 expected below.
    clock.counts = {5000000, 5001234}; // 1234 ticks of 10 MHz
    // Starts with the opposite of its final value, as hr does, so a trace that read either too
    // early would write the wrong text.
    VARIANT_BOOL val = VARIANT_TRUE;
    HRESULT hr = E_FAIL;
    {
        // A value alone makes an input, written in the start half. An address together with a
        // value makes an output, which is read through the address when the call ends.
        CTraceParameter records[] = {CTraceParameter("MeasurementValue", 1.5),
                                     CTraceParameter("val", TraceType::Boolean, &val, val)};
        CMethodTrace trace(&log, "IDorvexMeasurement", "IsOverRange", &hr, records);
        // The start half is on disk before the implementation runs.
        EXPECT_EQ(ReadLines(Path("run.xml")).back(),
                  "\t\t<Parameter Name=\"MeasurementValue\" Direction=\"In\" Value=\"1.5\" DataType=\"Double\"/>");
        val = VARIANT_FALSE;
        // The results must be in place before the scope closes, since the destructor of the trace
        // reads them and writes the end half.
        hr = S_OK;
    }
    // Closing writes the root's end tag, so the complete file can be compared from here on.
    log.Close();

    const std::vector<std::string> expected = {
        "<?xml version=\"1.0\"?>",
        "<TraceRecords>",
        "\t<Method Name=\"IsOverRange\" Interface=\"IDorvexMeasurement\" StartTime=\"14:5:9:123\" Thread=\"" + Tid() +
            "\" Timestamp=\"5000000\">",
        "\t\t<Parameter Name=\"MeasurementValue\" Direction=\"In\" Value=\"1.5\" DataType=\"Double\"/>",
        "\t\t<Parameter Name=\"val\" Direction=\"Out\" Value=\"false\" DataType=\"Boolean\"/>",
        "\t\t<HRESULT Value=\"0x00000000\"/>",
        "\t\t<Execution ExecutionTime=\"1.234000e-04\"/>",
        "\t</Method>",
        "</TraceRecords>",
    };
    EXPECT_EQ(ReadLines(Path("run.xml")), expected);
    // The line comparison says nothing about how lines end, so the last two bytes are checked in
    // the raw file.
    const std::string bytes = ReadFile(Path("run.xml"));
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

TEST_F(TraceTest, WritesEveryArgumentKindWithTheValueAtTheEndOfTheCall)
{
    OpenTrace();
    LONG count = 0;
    double reading = 0;
    BSTR text = nullptr;
    LONGLONG big = 0;
    TestFunctionEnum function = TestFunctionDCVolts;
    // Stays null for the whole call. An interface output is written as "(interface)" all the same,
    // so that text does not tell whether a pointer was returned.
    IUnknown* sub = nullptr;
    VARIANT_BOOL flag = VARIANT_FALSE;
    SHORT shortOut = 0;
    BSTR input = SysAllocString(u"in");
    HRESULT hr = S_OK;
    {
        // VARIANT_BOOL and SHORT are the same C++ type, so overloads cannot tell them apart and
        // these records name their TraceType. The other kinds are recognised by their own type.
        CTraceParameter records[] = {CTraceParameter("flagIn", TraceType::Boolean, VARIANT_TRUE),
                                     CTraceParameter("shortIn", TraceType::Int16, SHORT{-2}),
                                     CTraceParameter("longIn", LONG{-3}),
                                     CTraceParameter("textIn", input),
                                     CTraceParameter("enumIn", TestFunctionOhms),
                                     CTraceParameter("count", &count, count),
                                     CTraceParameter("reading", &reading, reading),
                                     CTraceParameter("text", &text, text),
                                     CTraceParameter("big", &big, big),
                                     CTraceParameter("function", &function, function),
                                     CTraceParameter("sub", &sub, sub),
                                     CTraceParameter("flag", TraceType::Boolean, &flag, flag),
                                     CTraceParameter("shortOut", TraceType::Int16, &shortOut, shortOut)};
        CMethodTrace trace(&log, "IDorvexTest", "All", &hr, records);
        SysFreeString(input); // the record keeps its own copy
        input = nullptr;
        // The outputs change after the records were built, so the file shows the final values only
        // if the trace follows the addresses at the end.
        count = 12;
        reading = -0.25;
        text = SysAllocString(u"out");
        // Larger than 32 bits can hold, so a value narrowed on its way to the file would differ.
        big = 5000000000LL;
        function = TestFunctionOhms;
        flag = VARIANT_TRUE;
        shortOut = -1; // the bits of VARIANT_TRUE, still an integer
    }
    log.Close();
    // The output record reads this string but does not own it. It is freed after the trace has
    // ended, because the end half still needs it.
    SysFreeString(text);

    const std::vector<std::string> lines = ReadLines(Path("run.xml"));
    const std::pair<const char*, const char*> expected[] = {
        {"flagIn", "Direction=\"In\" Value=\"true\" DataType=\"Boolean\""},
        {"shortIn", "Direction=\"In\" Value=\"-2\" DataType=\"Int16\""},
        {"longIn", "Direction=\"In\" Value=\"-3\" DataType=\"Int32\""},
        {"textIn", "Direction=\"In\" Value=\"in\" DataType=\"String\""},
        {"enumIn", "Direction=\"In\" Value=\"7\" DataType=\"Int32\""},
        {"count", "Direction=\"Out\" Value=\"12\" DataType=\"Int32\""},
        {"reading", "Direction=\"Out\" Value=\"-0.25\" DataType=\"Double\""},
        {"text", "Direction=\"Out\" Value=\"out\" DataType=\"String\""},
        {"big", "Direction=\"Out\" Value=\"5000000000\" DataType=\"Int64\""},
        {"function", "Direction=\"Out\" Value=\"7\" DataType=\"Int32\""},
        {"sub", "Direction=\"Out\" Value=\"(interface)\" DataType=\"IUnknown\""},
        {"flag", "Direction=\"Out\" Value=\"true\" DataType=\"Boolean\""},
        {"shortOut", "Direction=\"Out\" Value=\"-1\" DataType=\"Int16\""},
    };
    for (const auto& [name, attributes] : expected) {
        SCOPED_TRACE(name);
        const auto found = ParameterLines(lines, name);
        // One line for each name shows that an input is not repeated in the end half and an output
        // is not announced in the start half.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0], "\t\t<Parameter Name=\"" + std::string(name) + "\" " + attributes + "/>");
    }
    // Inputs come before the call's nested records, outputs after.
    auto position = [&](const char* name) {
        // Gives the index of the first line with that name, or the number of lines if there is
        // none. The loop above has already established that both names used below are present.
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& l) {
                                return l.find("Name=\"" + std::string(name) + "\"") != std::string::npos;
                            }) -
               lines.begin();
    };
    EXPECT_LT(position("enumIn"), position("count"));
}

TEST_F(TraceTest, WritesArraysWithTheirShapeAndAtMostArraySizeMaxElements)
{
    OpenTrace();
    // Without this the arrays would be written with their shape alone.
    log.SetTraceArray(true);
    // Twenty elements exceed the limit of ten that applies when none is set, so the output has to
    // stop halfway.
    SAFEARRAY* twenty = SafeArrayCreateVector(VT_R8, 0, 20);
    for (LONG i = 0; i < 20; ++i) {
        double value = i * 0.5;
        SafeArrayPutElement(twenty, &i, &value);
    }
    // Each bound is an element count followed by a lower bound.
    SAFEARRAYBOUND bounds[2] = {{3, 0}, {4, 0}};
    SAFEARRAY* matrix = SafeArrayCreate(VT_R8, 2, bounds); // 3 x 4
    // Still null when its record is built and filled in during the call, so the end half must
    // fetch the array through the address.
    SAFEARRAY* produced = nullptr;
    SAFEARRAY* missing = nullptr;
    HRESULT hr = S_OK;
    {
        CTraceParameter records[] = {CTraceParameter("vector", twenty), CTraceParameter("matrix", matrix),
                                     CTraceParameter("names", &produced, produced),
                                     CTraceParameter("none", &missing, missing)};
        CMethodTrace trace(&log, "IDorvexTest", "Arrays", &hr, records);
        produced = SafeArrayCreateVector(VT_BSTR, 0, 2);
        for (LONG i = 0; i < 2; ++i) {
            BSTR name = SysAllocString(i == 0 ? u"a" : u"b&c");
            // For VT_BSTR the string itself is passed, not its address as for the doubles above.
            // The array stores a copy, which is why the test frees its own string straight
            // afterwards.
            SafeArrayPutElement(produced, &i, name);
            SysFreeString(name);
        }
    }
    log.Close();
    // The records leave the arrays with the caller, both the inputs and the one produced during
    // the call.
    SafeArrayDestroy(twenty);
    SafeArrayDestroy(matrix);
    SafeArrayDestroy(produced);

    const std::vector<std::string> lines = ReadLines(Path("run.xml"));
    auto at = std::find(lines.begin(), lines.end(),
                        "\t\t<Parameter Name=\"vector\" Direction=\"In\" NumDims=\"1\" DimSizes=\"20\" "
                        "DataType=\"Double[]\">");
    ASSERT_NE(at, lines.end());
    // Elements 0 to 9 have the values 0, 0.5 and so on up to 4.5. %g drops trailing zeros, which
    // matches the form in the file.
    for (int i = 0; i < 10; ++i) {
        char expected[80];
        std::snprintf(expected, sizeof expected, "\t\t\t<Element Value=\"%g\" DataType=\"Double\"/>", i * 0.5);
        EXPECT_EQ(*++at, expected);
    }
    // The end tag directly after the tenth element shows that the rest are dropped without a
    // marker. DimSizes still reports 20, so a reader can tell that the list is cut.
    EXPECT_EQ(*++at, "\t\t</Parameter>");
    // An array of two dimensions gets its shape but no elements, even with array tracing on. The
    // sizes appear in the reverse of the order given at creation: 3 and 4 become "4,3".
    EXPECT_EQ(*++at, "\t\t<Parameter Name=\"matrix\" Direction=\"In\" NumDims=\"2\" DimSizes=\"4,3\" "
                     "DataType=\"Double[]\"/>");
    at = std::find(lines.begin(), lines.end(),
                   "\t\t<Parameter Name=\"names\" Direction=\"Out\" NumDims=\"1\" DimSizes=\"2\" "
                   "DataType=\"String[]\">");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*++at, "\t\t\t<Element Value=\"a\" DataType=\"String\"/>");
    EXPECT_EQ(*++at, "\t\t\t<Element Value=\"b&amp;c\" DataType=\"String\"/>");
    EXPECT_EQ(*++at, "\t\t</Parameter>");
    // A null array has no dimensions, no sizes and no DataType, since there is nothing to take an
    // element type from.
    EXPECT_EQ(*++at, "\t\t<Parameter Name=\"none\" Direction=\"Out\" NumDims=\"0\"/>");
}

TEST_F(TraceTest, ArrayElementsAreLeftOutUnlessArrayTracingIsOn)
{
    OpenTrace();
    // Three elements, all zero because a new array is cleared. Starting at index 1 checks that
    // elements are counted from the lower bound and not from 0.
    SAFEARRAY* values = SafeArrayCreateVector(VT_I4, 1, 3); // lower bound 1 as well
    HRESULT hr = S_OK;
    {
        CTraceParameter records[] = {CTraceParameter("values", values)};
        CMethodTrace trace(&log, "IDorvexTest", "Off", &hr, records);
    }
    // Both settings change while the file is open and apply to the next record; the one already
    // written stays as it was.
    log.SetTraceArray(true);
    log.SetArraySizeMax(2);
    {
        CTraceParameter records[] = {CTraceParameter("values", values)};
        CMethodTrace trace(&log, "IDorvexTest", "On", &hr, records);
    }
    log.Close();
    SafeArrayDestroy(values);
    const std::vector<std::string> lines = ReadLines(Path("run.xml"));
    // The first match belongs to the call made with array tracing off. Its tag closes itself, so
    // no elements follow.
    EXPECT_EQ(ParameterLines(lines, "values").at(0),
              "\t\t<Parameter Name=\"values\" Direction=\"In\" NumDims=\"1\" DimSizes=\"3\" DataType=\"Int32[]\"/>");
    // Two of the three elements, all from the second call. A third would mean the limit was
    // ignored, and five would mean the first call wrote its own as well.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "\t\t\t<Element Value=\"0\" DataType=\"Int32\"/>"), 2);
}

TEST_F(TraceTest, AFailingCallCarriesTheThreadsErrorTextWhichStaysWithTheThread)
{
    OpenTrace();
    ICreateErrorInfo* create = nullptr;
    ASSERT_EQ(CreateErrorInfo(&create), S_OK);
    // A mutable string, because SetDescription takes a pointer to non-const characters. The text
    // includes <, & and > to exercise the escaping.
    std::u16string description = u"Dorvex: Null pointer passed for parameter 'val' <&>.";
    create->SetDescription(description.data());
    IErrorInfo* error = nullptr;
    ASSERT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&error)), S_OK);
    // The query has added a reference of its own, so the object lives on through error.
    create->Release();

    HRESULT hr = S_OK;
    {
        CMethodTrace trace(&log, "IDorvexMeasurement", "Read", &hr, {});
        // The error is set while the call is running, as an implementation would do before
        // returning its failure code. The trace picks it up when the scope ends.
        SetErrorInfo(0, error);
        hr = E_POINTER;
    }
    IErrorInfo* after = nullptr;
    // GetErrorInfo takes the object out of the thread's slot. Finding the same object here shows
    // that the trace read the text and still left the error for the caller; taking it also empties
    // the slot, so the next call fails without a text.
    EXPECT_EQ(GetErrorInfo(0, &after), S_OK);
    EXPECT_EQ(after, error);
    if (after != nullptr)
        after->Release();
    error->Release();
    {
        CMethodTrace trace(&log, "IDorvexMeasurement", "Again", &hr, {}); // failing, but no error object
    }
    log.Close();

    const std::vector<std::string> lines = ReadLines(Path("run.xml"));
    // Exactly one record carries the message, with <, & and > escaped and the apostrophes left as
    // they are. The second failing call has the same code but no Message attribute.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "\t\t<HRESULT Value=\"0x80004003\" Message=\"Dorvex: Null pointer passed for parameter "
                         "'val' &lt;&amp;&gt;.\"/>"),
              1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "\t\t<HRESULT Value=\"0x80004003\"/>"), 1);
}

TEST_F(TraceTest, NestedCallsSitInsideTheirCallerBetweenInputsAndOutputs)
{
    OpenTrace();
    // One count serves every reading, so both records get Timestamp 100 and an execution time of
    // zero.
    clock.counts = {100};
    LONG out = 0;
    HRESULT outer = S_OK, inner = S_OK;
    {
        CTraceParameter records[] = {CTraceParameter("in", LONG{1}), CTraceParameter("out", &out, out)};
        CMethodTrace trace(&log, "IIviDriver", "Initialize", &outer, records);
        {
            // The inner trace ends with its own block, before the outer output is set. Its
            // complete record therefore lies between the outer input, written at construction, and
            // the outer output, written at destruction.
            CMethodTrace nested(&log, "IIviDriverUtility", "Reset", &inner, {});
        }
        out = 2;
    }
    log.Close();
    // Each level of nesting adds one tab, so the inner Method stands where the outer parameters
    // stand and its own content one step deeper.
    const std::vector<std::string> expected = {
        "\t<Method Name=\"Initialize\" Interface=\"IIviDriver\" StartTime=\"14:5:9:123\" Thread=\"" + Tid() +
            "\" Timestamp=\"100\">",
        "\t\t<Parameter Name=\"in\" Direction=\"In\" Value=\"1\" DataType=\"Int32\"/>",
        "\t\t<Method Name=\"Reset\" Interface=\"IIviDriverUtility\" StartTime=\"14:5:9:123\" Thread=\"" + Tid() +
            "\" Timestamp=\"100\">",
        "\t\t\t<HRESULT Value=\"0x00000000\"/>",
        "\t\t\t<Execution ExecutionTime=\"0.000000e+00\"/>",
        "\t\t</Method>",
        "\t\t<Parameter Name=\"out\" Direction=\"Out\" Value=\"2\" DataType=\"Int32\"/>",
        "\t\t<HRESULT Value=\"0x00000000\"/>",
        "\t\t<Execution ExecutionTime=\"0.000000e+00\"/>",
        "\t</Method>",
    };
    EXPECT_EQ(RecordLines(ReadLines(Path("run.xml"))), expected);
}

TEST_F(TraceTest, OnlyTheFirstTwentyFiveRecordsAreWrittenAndAllAreFreed)
{
    OpenTrace();
    HRESULT hr = S_OK;
    {
        // Twenty-seven records, two more than a call may write. Each has its own number as its
        // name, so the cut can be located.
        CTraceParameter records[] = {
            CTraceParameter("p0", LONG{0}),   CTraceParameter("p1", LONG{1}),   CTraceParameter("p2", LONG{2}),
            CTraceParameter("p3", LONG{3}),   CTraceParameter("p4", LONG{4}),   CTraceParameter("p5", LONG{5}),
            CTraceParameter("p6", LONG{6}),   CTraceParameter("p7", LONG{7}),   CTraceParameter("p8", LONG{8}),
            CTraceParameter("p9", LONG{9}),   CTraceParameter("p10", LONG{10}), CTraceParameter("p11", LONG{11}),
            CTraceParameter("p12", LONG{12}), CTraceParameter("p13", LONG{13}), CTraceParameter("p14", LONG{14}),
            CTraceParameter("p15", LONG{15}), CTraceParameter("p16", LONG{16}), CTraceParameter("p17", LONG{17}),
            CTraceParameter("p18", LONG{18}), CTraceParameter("p19", LONG{19}), CTraceParameter("p20", LONG{20}),
            CTraceParameter("p21", LONG{21}), CTraceParameter("p22", LONG{22}), CTraceParameter("p23", LONG{23}),
            CTraceParameter("p24", LONG{24}), CTraceParameter("p25", LONG{25}), CTraceParameter("p26", LONG{26})};
        CMethodTrace trace(&log, "IDorvexTest", "Many", &hr, records);
    }
    log.Close();
    const std::vector<std::string> lines = ReadLines(Path("run.xml"));
    // Checks both sides of the limit: p24 is the twenty-fifth record and is written, p25 is the
    // first one left out.
    EXPECT_EQ(ParameterLines(lines, "p24").size(), 1u);
    EXPECT_TRUE(ParameterLines(lines, "p25").empty());
    EXPECT_TRUE(ParameterLines(lines, "p26").empty());
}

TEST_F(TraceTest, WithoutAnOpenWriterNothingIsWrittenAndRecordsAreStillFreed)
{
    HRESULT hr = S_OK;
    BSTR text = SysAllocString(u"x");
    {
        CTraceParameter noWriterRecords[] = {CTraceParameter("t", text)};
        // A null log is allowed, and the record then does nothing when it begins or ends.
        CMethodTrace noWriter(nullptr, "I", "NoWriter", &hr, noWriterRecords);
        CTraceParameter closedRecords[] = {CTraceParameter("t", text)};
        // Here the log exists but was not opened. Tracing a call must not open it, which the state
        // check below confirms.
        CMethodTrace closed(&log, "I", "Closed", &hr, closedRecords);
    }
    SysFreeString(text);
    EXPECT_EQ(log.GetState(), TraceStateClosed);
    // A trace file created by either record would add an entry to the directory and raise this
    // count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

TEST_F(TraceTest, TheRecordOfCloseIsTheLastOneInTheFile)
{
    OpenTrace();
    HRESULT hr = S_OK;
    {
        CMethodTrace trace(&log, "IIviDriver", "Close", &hr, {});
        // This only notes the request. The file stays open until the outermost record has written
        // its end half, since closing at once would cut off the record of Close itself.
        log.RequestClose();
        // A traced call made by Close itself does not close the file under Close's own record.
        HRESULT nestedHr = S_OK;
        {
            CMethodTrace nested(&log, "IDorvex", "CloseState", &nestedHr, {});
        }
        EXPECT_EQ(log.GetState(), TraceStateOpen);
    }
    // The end of the outer record carried out the request and cleared it, so it cannot close a
    // file opened later.
    EXPECT_EQ(log.GetState(), TraceStateClosed);
    EXPECT_FALSE(log.IsCloseRequested());
    const std::vector<std::string> lines = ReadLines(Path("run.xml"));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 2], "\t</Method>");
    EXPECT_EQ(lines.back(), "</TraceRecords>");
    // The tag is found at position 2, after two tabs, which places the nested call one level
    // inside the record of Close.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("<Method Name=\"CloseState\"") == 2; }),
              1);
}

TEST_F(TraceTest, AnInOutRecordIsWrittenInBothHalvesAndAnUnknownDirectionIsRefused)
{
    OpenTrace();
    LONG value = 1;
    CTraceParameter both[] = {CTraceParameter("both", &value, value)};
    // The constructor with an address makes an output. Changing the direction before the trace is
    // built makes it count in the start half as well.
    both[0].SetDirection(TraceDirectionInOut);
    HRESULT hr = S_OK;
    {
        CMethodTrace trace(&log, "IDorvexTest", "InOut", &hr, both);
        // Changed between the halves, so the first line shows 1 and the second 2; each half reads
        // the value afresh.
        value = 2;
    }
    CTraceParameter odd("odd", LONG{3});
    // 5 is no direction the writer has a text for.
    odd.SetDirection(static_cast<TraceDirection>(5));
    // The record is written directly, without a call around it, so the test has to open and close
    // the element that receives the attributes.
    log.StartElement("Parameter", false);
    // The refusal does not stop the output: the attributes are still written with an empty
    // Direction, so the element in the file stays well formed.
    EXPECT_EQ(odd.WriteAttributes(log), E_UNEXPECTED);
    log.EndElement(false);
    log.Close();

    const std::vector<std::string> lines = ReadLines(Path("run.xml"));
    EXPECT_EQ(ParameterLines(lines, "both"),
              (std::vector<std::string>{
                  "\t\t<Parameter Name=\"both\" Direction=\"InOut\" Value=\"1\" DataType=\"Int32\"/>",
                  "\t\t<Parameter Name=\"both\" Direction=\"InOut\" Value=\"2\" DataType=\"Int32\"/>"}));
    // A single tab, because the element sits directly under the root and not inside a Method.
    EXPECT_EQ(ParameterLines(lines, "odd"),
              (std::vector<std::string>{"\t<Parameter Name=\"odd\" Direction=\"\" Value=\"3\" DataType=\"Int32\"/>"}));
}

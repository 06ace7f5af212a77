// The node's value reports: which message, which value text, which result.

#include "ValuesFixture.h"

#include <climits>
#include <functional>

namespace {

// Every typed report below must return this same result; only the value text differs.
constexpr HRESULT kInvalidValue = static_cast<HRESULT>(0x80047010);

using ReportsTest = TValuesTest<>;

TEST_F(ReportsTest, InvalidValueReportsWriteTheValueText)
{
    EnterCall("IDorvex", "put_Range");
    CNode& node = *driver;
    // Each row wraps its call in a function object, because the reports take different value
    // types. The byte 200 must not turn into -56, the float 0.1f shows its widened digits
    // 0.100000001490116, and doubles are written with up to 15 significant digits.
    const struct {
        const char* what;
        std::function<HRESULT()> report;
        const char* valueText;
    } cases[] = {
        {"byte zero-extended", [&] { return node.ReportInvalidValueByte("M", "p", 200); }, "200"},
        {"short sign-extended", [&] { return node.ReportInvalidValueShort("M", "p", -1); }, "-1"},
        {"long", [&] { return node.ReportInvalidValueLong("M", "p", INT32_MIN); }, "-2147483648"},
        {"float widened", [&] { return node.ReportInvalidValueFloat("M", "p", 0.1f); }, "0.100000001490116"},
        {"double small", [&] { return node.ReportInvalidValueDouble("M", "p", 1e-20); }, "1e-20"},
        {"double fraction", [&] { return node.ReportInvalidValueDouble("M", "p", 1234567.5); }, "1234567.5"},
        {"double large", [&] { return node.ReportInvalidValueDouble("M", "p", 1e300); }, "1e+300"},
        {"double 15 digits", [&] { return node.ReportInvalidValueDouble("M", "p", 1.0 / 3.0); }, "0.333333333333333"},
        {"string is data", [&] { return node.ReportInvalidValueString("M", "p", "%s %d %n"); }, "%s %d %n"},
        {"wide string", [&] { return node.ReportInvalidValueWideString("M", "p", u"W\u00e9%1"); }, "W\xe9%1"},
        {"null wide string", [&] { return node.ReportInvalidValueWideString("M", "p", nullptr); }, ""},
    };
    for (const auto& c : cases) {
        // The message names "M" and "p", the names passed in, and not the put_Range call that is
        // in progress.
        EXPECT_EQ(c.report(), kInvalidValue) << c.what;
        EXPECT_EQ(TakeErrorDescription(),
                  std::string("Dorvex: Invalid value '") + c.valueText + "' for method 'M', parameter 'p'.")
            << c.what;
    }
}

TEST_F(ReportsTest, ReportByIdForwardsInsertsAndExtraText)
{
    EnterCall("IDorvex", "Configure");
    // The inserts fill the message in the order given: first the method, then the parameter. The
    // identifier alone decides the result code.
    EXPECT_EQ(driver->ReportError(22, "Configure", "val"), static_cast<HRESULT>(0x80047058));
    EXPECT_EQ(TakeErrorDescription(), "Dorvex: Null pointer passed for method 'Configure', parameter 'val'.");

    // The extra text follows on a line of its own after CR LF, and its "%s" is copied without
    // being interpreted.
    EXPECT_EQ(driver->ReportErrorWithText(2, "more %s"), static_cast<HRESULT>(0x80047000));
    EXPECT_EQ(TakeErrorDescription(), "Dorvex: Unrecoverable failure.\r\nmore %s");
}

// The thread's error object is consumed and, being the only cause, becomes %1; a cause that is itself an I/O report
// gives up its heading, so the text carries "Dorvex:" once.
TEST_F(ReportsTest, IoReportsTakeTheThreadsErrorDescription)
{
    EnterCall("IDorvex", "Read");
    // Each row has two expected texts: one for a known cause, and one for a report made while the
    // thread has no error object.
    const struct {
        const char* what;
        std::function<HRESULT()> report;
        HRESULT result;
        const char* text;
        const char* empty;
    } cases[] = {
        {"I/O error", [&] { return driver->ReportIoError(); }, static_cast<HRESULT>(0x80044214),
         "Dorvex: I/O error: abc.", "Dorvex: I/O error: the transfer with the instrument failed."},
        {"time-out", [&] { return driver->ReportIoTimeoutError(); }, static_cast<HRESULT>(0x80044215),
         "Dorvex: I/O timeout error: abc.", "Dorvex: I/O timeout error: the instrument did not answer in time."},
    };
    // Puts an error object with this description on the current thread, as a failed I/O call
    // would. The string is taken by value because SetDescription wants a writable buffer, and the
    // lambda returns nothing because ASSERT_EQ leaves by a plain return.
    const auto setCause = [](std::u16string description) {
        ICreateErrorInfo* create = nullptr;
        ASSERT_EQ(CreateErrorInfo(&create), S_OK);
        create->SetDescription(description.data());
        IErrorInfo* info = nullptr;
        ASSERT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
        SetErrorInfo(0, info);
        info->Release();
        create->Release();
    };
    for (const auto& c : cases) {
        // All three causes must give the same text. Either heading is removed whichever report is
        // being made, so a time-out cause inside an I/O error keeps only "abc", and its full stop
        // is not doubled.
        for (const char16_t* cause : {u"abc", u"Dorvex: I/O error: abc.", u"Dorvex: I/O timeout error: abc."}) {
            setCause(cause);
            EXPECT_EQ(c.report(), c.result) << c.what;
            EXPECT_EQ(TakeErrorDescription(), std::string(c.text)) << c.what;
        }
        // An earlier report's own extra text stays behind the heading, once.
        setCause(u"Dorvex: I/O error: abc.\r\nClose the session.");
        // Only the heading goes: the line "Close the session." from the earlier report must follow
        // the new text once.
        EXPECT_EQ(c.report(), c.result) << c.what;
        EXPECT_EQ(TakeErrorDescription(), std::string(c.text) + "\r\nClose the session.") << c.what;

        // Without an error object nothing tells a cause, and the text says so without an empty insert.
        EXPECT_EQ(c.report(), c.result) << c.what;
        // The description was taken just before this report, so the thread has no error object
        // left and the fixed wording replaces the cause.
        EXPECT_EQ(TakeErrorDescription(), std::string(c.empty)) << c.what;
    }
}

} // namespace

// The driver's enumeration formatter: the converter of the member in progress, the table of the
// current model, and the reports when either is missing.

#include "ValuesFixture.h"

#include "core/cache/EnumCommandConverter.h"

#include <map>
#include <utility>

namespace {

// Range100mV and Range10V have no text in either table below; Range10V serves as the value that
// cannot be formatted.
enum RangeLike {
    RangeAuto = -1,
    Range100mV = 0,
    Range1V = 1,
    Range10V = 2
};

// One converter for "Range" in IDorvex.PrimaryRange: a default table and one for the 7452.
const CEnumCommandConverter<RangeLike>& PrimaryRangeConverter()
{
    // Static, so the pointer handed out by the driver stays valid across tests. Where a value has
    // two texts, the first is the one sent and both are accepted in a reply: Range1V goes out as
    // "R1", and "1V" is read back as Range1V.
    static const CEnumCommandConverter<RangeLike> converter{
        new CEnumCommand<RangeLike>("", {{RangeAuto, {"AUTO"}}, {Range1V, {"R1", "1V"}}}),
        new CEnumCommand<RangeLike>("7452", {{RangeAuto, {"A"}}, {Range1V, {"R1_7452"}}}),
    };
    return converter;
}

// The enumeration is known here but no value has a text, which is a different failure from having
// no converter.
const CEnumCommandConverter<RangeLike>& EmptyConverter()
{
    static const CEnumCommandConverter<RangeLike> converter{new CEnumCommand<RangeLike>("", {})};
    return converter;
}

// Stands in for a driver with converters and logs each lookup, so that a test can see under which
// enumeration and member name the formatter asked.
class CConverterDriver : public CFakeDriver {
public:
    IEnumCommandConverter* GetEnumCommandConverter(const std::string& enumName,
                                                   const std::string& qualifiedMember) override
    {
        asked.emplace_back(enumName, qualifiedMember);
        // "Range" is answered for one member only, while "Empty" is answered for every member.
        // Anything else gets null, which the formatter must report as an unrecognized name.
        if (enumName == "Range" && qualifiedMember == "IDorvex.PrimaryRange")
            return const_cast<CEnumCommandConverter<RangeLike>*>(&PrimaryRangeConverter());
        if (enumName == "Empty")
            return const_cast<CEnumCommandConverter<RangeLike>*>(&EmptyConverter());
        return nullptr;
    }

    std::vector<std::pair<std::string, std::string>> asked;
};

using EnumFormatterTest = TValuesTest<CConverterDriver>;

// The literals are unsigned with the top bit set, so they need an explicit cast to the signed
// HRESULT, where that bit marks a failure.
constexpr HRESULT kUnrecoverable = static_cast<HRESULT>(0x80047000);
constexpr HRESULT kInvalidValue = static_cast<HRESULT>(0x80047010);
constexpr HRESULT kUnexpectedResponse = static_cast<HRESULT>(0x80047059);

// Value to text and reply text back to value, for the member in progress and the current model.
TEST_F(EnumFormatterTest, RoundTripForTheMemberAndModel)
{
    // Each row sends Range1V and reads it back from a padded reply. "7452P" has no table of its
    // own and falls to the default one, so the model name is not matched by its beginning; only
    // "7452" gets "R1_7452".
    const struct {
        const char* model; // null: not initialised, so no model
        const char* sent;
        const char* reply;
    } cases[] = {
        {nullptr, "R1", " 1V\r\n"},
        {"7452P", "R1", "R1\n"},
        {"7452", "R1_7452", "\tR1_7452  "},
    };
    for (const auto& c : cases) {
        if (c.model != nullptr) {
            ASSERT_EQ(driver->MarkInitialized({}, c.model), S_OK);
        }
        // The accessor name is given with its prefix, yet the converter is asked for
        // "IDorvex.PrimaryRange", as the last check of the loop confirms.
        EnterCall("IDorvex", "put_PrimaryRange");
        IEnumFormatter& formatter = *driver;

        std::string text;
        EXPECT_EQ(formatter.FormatEnum("Range", Range1V, text), S_OK) << c.model;
        EXPECT_EQ(text, c.sent);
        // Starts at a value other than the expected one, so a parse that succeeds without storing
        // anything is noticed.
        LONG value = RangeAuto;
        EXPECT_EQ(formatter.ParseEnum("Range", c.reply, value), S_OK) << c.model;
        EXPECT_EQ(value, Range1V);
        // 7 is the length of "R1_7452", the longest text over both tables. It is the same for
        // every row, so the current model does not narrow it.
        EXPECT_EQ(formatter.GetEnumMaxLength("Range"), 7);
        EXPECT_EQ(TakeErrorDescription(), std::nullopt);
        EXPECT_EQ(driver->asked.back(), std::make_pair(std::string("Range"), std::string("IDorvex.PrimaryRange")));

        // The call in progress ends before the driver is closed and the next row opens its own.
        call.reset();
        if (c.model != nullptr)
            driver->MarkClosed();
    }
}

TEST_F(EnumFormatterTest, UnknownEnumerationIsAnUnrecoverableFailure)
{
    EnterCall("IDorvex", "put_SecondaryRange"); // no converter for this member
    // A failed call must leave the caller's output alone, so text and value start with
    // recognisable contents.
    std::string text = "unchanged";
    EXPECT_EQ(driver->FormatEnum("Range", Range1V, text), kUnrecoverable);
    EXPECT_EQ(TakeErrorDescription(), "Dorvex: Unrecoverable failure.\r\nUnrecognized enum name 'Range'.");
    EXPECT_EQ(text, "unchanged");

    LONG value = 42;
    // The name holds printf directives and must come back in the message letter for letter.
    EXPECT_EQ(driver->ParseEnum("%s%n", "AUTO", value), kUnrecoverable);
    EXPECT_EQ(TakeErrorDescription(), "Dorvex: Unrecoverable failure.\r\nUnrecognized enum name '%s%n'.");
    EXPECT_EQ(value, 42);

    EXPECT_EQ(driver->GetEnumMaxLength("Range"), 0);
    EXPECT_EQ(TakeErrorDescription(), std::nullopt) << "the length query reports nothing";
}

TEST_F(EnumFormatterTest, ValueWithoutTextIsAnInvalidArgumentOfTheMember)
{
    EnterCall("IDorvex", "put_PrimaryRange");
    std::string text;
    // The message shows the number 2, the value of Range10V, and takes the method name from the
    // call entered above.
    EXPECT_EQ(driver->FormatEnum("Range", Range10V, text), kInvalidValue);
    EXPECT_EQ(TakeErrorDescription(), "Dorvex: Invalid value '2' for method 'put_PrimaryRange', parameter 'nVal'.");
    // A converter that exists but has an empty table gives the invalid-value result, not the
    // unrecoverable one, and its longest text is 0.
    EXPECT_EQ(driver->FormatEnum("Empty", RangeAuto, text), kInvalidValue);
    EXPECT_EQ(TakeErrorDescription(), "Dorvex: Invalid value '-1' for method 'put_PrimaryRange', parameter 'nVal'.");
    EXPECT_EQ(driver->GetEnumMaxLength("Empty"), 0);
}

// The instrument's reply is data in the error text, never a format, and the value stays untouched.
TEST_F(EnumFormatterTest, UnmatchedReplyIsAnUnexpectedResponse)
{
    EnterCall("IDorvex", "get_PrimaryRange");
    // "r1" shows that case matters, and "AUTO AUTO" that the whole reply has to match, not just
    // its start. The second reply keeps its CR LF in the message, although surrounding white space
    // is ignored when matching.
    const char* const replies[] = {"r1", "%s%s%s%n\r\n", "AUTO AUTO"};
    for (const char* reply : replies) {
        LONG value = 1234;
        EXPECT_EQ(driver->ParseEnum("Range", reply, value), kUnexpectedResponse) << reply;
        EXPECT_EQ(value, 1234);
        EXPECT_EQ(TakeErrorDescription(), std::string("Dorvex: Unexpected response from the instrument.\r\n"
                                                      "Unexpected value '") +
                                              reply + "' for enum 'Range'.")
            << reply;
    }
}

} // namespace

// Splitting the "*IDN?" reply into its four fields.

#include "core/driver/IdnSplit.h"

#include <gtest/gtest.h>

namespace {

// One reply as the instrument might send it, with the four fields it must yield.
struct SplitCase {
    const char* reply;
    CIdentityFields expected;
};

class IdentitySplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(IdentitySplitTest, KeepsEachFieldInItsPlace)
{
    // Fields are compared one by one, so a failure names the field that is wrong.
    const CIdentityFields fields = SplitIdentityReply(GetParam().reply);
    const CIdentityFields& expected = GetParam().expected;
    EXPECT_EQ(fields.manufacturer, expected.manufacturer);
    EXPECT_EQ(fields.model, expected.model);
    EXPECT_EQ(fields.serialNumber, expected.serialNumber);
    EXPECT_EQ(fields.firmwareRevision, expected.firmwareRevision);
}

// The comma is the only separator: "Brevalon 7452" stays whole as the manufacturer. Blanks and
// line ends around a field are dropped, so "\t7452P " gives "7452P". Missing fields come out
// empty, and an empty field keeps its position: "Brevalon,,7452" has no model and 7452 as the
// serial number. Text after the fourth field is ignored, so "A,B,C,D,E,F" ends with D.
INSTANTIATE_TEST_SUITE_P(Replies, IdentitySplitTest,
                         ::testing::Values(SplitCase{"Brevalon,7452,SN1,1.07", {"Brevalon", "7452", "SN1", "1.07"}},
                                           SplitCase{" Brevalon ,\t7452P , SN1 ,1.07\r\n",
                                                     {"Brevalon", "7452P", "SN1", "1.07"}},
                                           SplitCase{"Brevalon,7452", {"Brevalon", "7452", "", ""}},
                                           SplitCase{"Brevalon 7452", {"Brevalon 7452", "", "", ""}},
                                           // A missing serial number leaves the firmware revision where it was.
                                           SplitCase{"Brevalon,7452,,1.07", {"Brevalon", "7452", "", "1.07"}},
                                           SplitCase{"Brevalon,,7452", {"Brevalon", "", "7452", ""}},
                                           SplitCase{",7452,SN1,1.07", {"", "7452", "SN1", "1.07"}},
                                           SplitCase{"A,B,C,D,E,F", {"A", "B", "C", "D"}},
                                           SplitCase{",,,", {"", "", "", ""}}, SplitCase{"", {"", "", "", ""}}));

} // namespace

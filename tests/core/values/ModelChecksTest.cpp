// The node's model checks against the model-family registry and the current instrument model.

#include "ValuesFixture.h"

namespace {

using ModelChecksTest = TValuesTest<>;

TEST_F(ModelChecksTest, NothingHoldsBeforeInitialisationExceptTheRegistryCheck)
{
    // Without a model even the empty name does not match, so "no model" is not treated as a model
    // called "".
    EXPECT_FALSE(driver->IsModelSupported());
    EXPECT_FALSE(driver->IsCurrentModel(""));
    EXPECT_FALSE(driver->IsCurrentModel("7452P"));
    EXPECT_FALSE(driver->IsCurrentModelInFamily("DefaultFamily"));
    // This check is given both the model and the family, so it needs no current model.
    EXPECT_TRUE(driver->IsModelInFamily("7452", "DefaultFamily"));
}

TEST_F(ModelChecksTest, ChecksFollowTheCurrentModel)
{
    // "7452p" and "9999" initialise without error but count as unsupported. "7452P" and "7452"
    // share a family and are still not the same current model.
    const struct {
        const char* model;
        bool supported;
        bool is7452P;
        bool is7452;
        bool inDefaultFamily;
    } cases[] = {
        {"7452P", true, true, false, true},
        {"7452", true, false, true, true},
        {"7452p", false, false, false, false},
        {"9999", false, false, false, false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(driver->MarkInitialized({}, c.model), S_OK);
        EXPECT_EQ(driver->IsModelSupported(), c.supported) << c.model;
        EXPECT_EQ(driver->IsCurrentModel("7452P"), c.is7452P) << c.model;
        EXPECT_EQ(driver->IsCurrentModel("7452"), c.is7452) << c.model;
        EXPECT_EQ(driver->IsCurrentModelInFamily("DefaultFamily"), c.inDefaultFamily) << c.model;
        EXPECT_FALSE(driver->IsCurrentModelInFamily("OtherFamily")) << c.model;
        // Closing ends the session of this row, so that the next one can initialise with another
        // model.
        driver->MarkClosed();
    }
}

// Model and family names are both compared with case, and a family is not a member of itself.
TEST_F(ModelChecksTest, RegistryCheckIsExact)
{
    EXPECT_TRUE(driver->IsModelInFamily("7452P", "DefaultFamily"));
    EXPECT_FALSE(driver->IsModelInFamily("7452P", "defaultfamily"));
    EXPECT_FALSE(driver->IsModelInFamily("7452p", "DefaultFamily"));
    EXPECT_FALSE(driver->IsModelInFamily("7452", "Unknown"));
    EXPECT_FALSE(driver->IsModelInFamily("DefaultFamily", "DefaultFamily"));
}

} // namespace

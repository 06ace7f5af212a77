// The call-context list and the command and response-format stacks.

#include "DriverFixture.h"

#include "core/errors/HResultException.h"
#include "fakes/driver/TestCallContext.h"

#include <atomic>
#include <thread>

namespace {

HRESULT RaisedBy(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CHResultException& e) {
        return e.Error();
    }
    return S_OK;
}

TEST_F(CoreDriverTest, InnermostCallIsTheHeadUntilItReturns)
{
    const CTestCallContext inner{kTestIid, "IDorvex", "get_PrimaryRange"};
    CFakeCall outerCall(*driver, member);
    EXPECT_EQ(driver->GetCallContext(), &member);
    {
        CFakeCall innerCall(*driver, inner);
        EXPECT_EQ(driver->GetCallContext(), &inner);
        EXPECT_EQ(driver->GetCallContext()->qualifiedName, "IDorvex.PrimaryRange");
    }
    EXPECT_EQ(driver->GetCallContext(), &member);
}

TEST_F(CoreDriverTest, EmptyListsRaiseFail)
{
    EXPECT_EQ(RaisedBy([&] { driver->GetCallContext(); }), E_FAIL);
    EXPECT_EQ(RaisedBy([&] { driver->PopCallContext(); }), E_FAIL);
    EXPECT_EQ(RaisedBy([&] { driver->PopCommand(); }), E_FAIL);
    EXPECT_EQ(RaisedBy([&] { driver->PopResponseFormat(); }), E_FAIL);
    EXPECT_EQ(driver->GetCommandHead(), "");
    EXPECT_EQ(driver->GetResponseFormatHead(), "");
}

TEST_F(CoreDriverTest, ScopesPopOnEveryExit)
{
    try {
        CFakeCall call(*driver, member);
        CCommandScope command(*driver, "FUNC?", "%d");
        EXPECT_EQ(driver->GetCommandHead(), "FUNC?");
        EXPECT_EQ(driver->GetResponseFormatHead(), "%d");
        ThrowHResult(E_ABORT);
    } catch (const CHResultException&) {
    }
    EXPECT_FALSE(driver->HasCallContext());
    EXPECT_EQ(driver->GetCommandHead(), "");
    EXPECT_EQ(RaisedBy([&] { driver->PopCommand(); }), E_FAIL);
}

TEST_F(CoreDriverTest, PopCommandReturnsThePushedTextAndRestoresTheHead)
{
    driver->PushCommand("OUTER");
    {
        CCommandScope command(*driver, "INNER");
        EXPECT_EQ(driver->GetCommandHead(), "INNER");
    }
    EXPECT_EQ(driver->GetCommandHead(), "OUTER");
    EXPECT_EQ(driver->PopCommand(), "OUTER");
    EXPECT_EQ(driver->GetCommandHead(), "");
}

TEST(CoreCallContextName, DropsOnlyALeadingAccessorPrefix)
{
    const struct {
        const char* member;
        const char* qualified;
    } cases[] = {{"get_Range", "IIviDmm.Range"},
                 {"put_Range", "IIviDmm.Range"},
                 {"Configure", "IIviDmm.Configure"},
                 {"Reset_put_", "IIviDmm.Reset_put_"},
                 {"get_", "IIviDmm."}};
    for (const auto& c : cases)
        EXPECT_EQ(CTestCallContext(kTestIid, "IIviDmm", c.member).qualifiedName, c.qualified) << c.member;
}

// Two client threads calling two driver objects in turn: each call sees its
// own descriptor at the head, and both lists end empty.
TEST_F(CoreDriverTest, TwoThreadsOnTwoObjects)
{
    CComPtr<CFakeDriver> second;
    ASSERT_EQ(CFakeDriver::Create(&second), S_OK);
    CFakeDriver* objects[2] = {driver.p, second.p};
    std::atomic<int> mismatches{0};

    auto client = [&](int id) {
        const CTestCallContext outer{kTestIid, "IDorvex", "Outer" + std::to_string(id)};
        const CTestCallContext inner{kTestIid, "IDorvex", "Inner" + std::to_string(id)};
        for (int i = 0; i < 2000; ++i) {
            CFakeDriver& target = *objects[(i + id) % 2];
            CFakeCall call(target, outer);
            if (target.GetCallContext() != &outer)
                ++mismatches;
            {
                CFakeCall nested(target, inner);
                if (target.GetCallContext() != &inner)
                    ++mismatches;
            }
            if (target.GetCallContext() != &outer)
                ++mismatches;
        }
    };
    std::thread a(client, 0);
    std::thread b(client, 1);
    a.join();
    b.join();

    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_FALSE(driver->HasCallContext());
    EXPECT_FALSE(second->HasCallContext());
}

} // namespace

// The call-context list and the command and response-format stacks.

#include "DriverFixture.h"

#include "core/errors/HResultException.h"
#include "fakes/driver/TestCallContext.h"

#include <atomic>
#include <thread>

namespace {

// Turns the driver's exception into a plain code that can be compared. S_OK means nothing was
// thrown; an exception of another type is not caught here and fails the test.
HRESULT RaisedBy(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CHResultException& e) {
        return e.Error();
    }
    return S_OK;
}

// The checks compare addresses, so the list holds the caller's descriptor itself and not a copy. A
// descriptor must therefore outlive the call that uses it, which is why both are declared outside
// the inner block.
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

// Popping an empty list, or asking for the current call without one, throws E_FAIL. Reading the
// head of an empty command or format stack is allowed and gives an empty string.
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
        // Leaves the block by an exception, so the scopes are undone by their destructors: the
        // command first, then the call.
        ThrowHResult(E_ABORT);
    } catch (const CHResultException&) {
    }
    EXPECT_FALSE(driver->HasCallContext());
    EXPECT_EQ(driver->GetCommandHead(), "");
    // An empty head could also be an empty command still on the stack; the failing pop shows that
    // nothing is left.
    EXPECT_EQ(RaisedBy([&] { driver->PopCommand(); }), E_FAIL);
}

// A body that pops what its scope pushed breaks the discipline: the scope's own pop finds an empty list. That is
// E_FAIL for the interface boundary to return, never an exception out of a destructor (which would abort).
TEST_F(CoreDriverTest, ScopesOverABrokenDisciplineEndWithFailAndNeverThrow)
{
    {
        // End does the pop early and reports its result, which a destructor could not do. The
        // result is kept, so a second End returns the same code without popping again.
        CCallContextScope context(*driver, member);
        driver->PopCallContext();
        EXPECT_EQ(context.End(), E_FAIL);
        EXPECT_EQ(context.End(), E_FAIL); // popped once only
    }
    {
        CCallContextScope context(*driver, member);
        EXPECT_EQ(context.End(), S_OK);
        EXPECT_FALSE(driver->HasCallContext());
    }
    // A query scope pushes a command and a format. If one of them is already gone, the other must
    // still be popped, which is why both heads are checked after End.
    const struct {
        const char* label;
        bool query;
        std::function<void()> breakIt;
    } cases[] = {
        {"command popped", false, [&] { driver->PopCommand(); }},
        {"query's command popped", true, [&] { driver->PopCommand(); }},
        {"query's format popped", true, [&] { driver->PopResponseFormat(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Both branches create the scope directly in the variable, without a temporary that would
        // be copied or destroyed. So there is one push and one matching pop.
        CCommandScope command = c.query ? CCommandScope(*driver, "FUNC?", "%d") : CCommandScope(*driver, "FUNC");
        c.breakIt();
        EXPECT_EQ(command.End(), E_FAIL);
        EXPECT_EQ(driver->GetCommandHead(), "");
        EXPECT_EQ(driver->GetResponseFormatHead(), "");
    }
    // Left to the destructors alone, the same breaks pass silently.
    {
        CCallContextScope context(*driver, member);
        CCommandScope command(*driver, "FUNC?", "%d");
        driver->PopCallContext();
        driver->PopCommand();
        driver->PopResponseFormat();
    }
    EXPECT_FALSE(driver->HasCallContext());
}

// Mixes a push by hand with a scope. The scope removes only its own entry, and the command pushed
// by hand stays until it is popped explicitly.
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

// The getter and setter of a property share one qualified name, "IIviDmm.Range". The prefix counts
// only at the start, so "Reset_put_" stays whole, and a bare "get_" leaves nothing behind the dot.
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
    // Atomic because both threads add to it; it is read after they have ended.
    std::atomic<int> mismatches{0};

    // The index (i + id) % 2 starts the threads on different objects and moves each to the other
    // object on every round, so they can meet on the same one. The nested call goes to the object
    // its own thread is already calling, so that call must get through without waiting for the
    // outer one to end.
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
    // Both threads must end before the lists are checked, and before the objects and counter they
    // use by reference go away.
    a.join();
    b.join();

    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_FALSE(driver->HasCallContext());
    EXPECT_FALSE(second->HasCallContext());
}

} // namespace

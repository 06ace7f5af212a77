// Construction, the driver as its own root, child collections and the walks.

#include "DriverFixture.h"
#include "FakeChildNode.h"

#include "core/cache/CoercionRecordList.h"

#include <algorithm>

namespace {

TEST_F(CoreDriverTest, FreshObjectIsUninitialisedWithoutRootAndWithCoercionList)
{
    EXPECT_FALSE(driver->IsInitialized());
    EXPECT_EQ(driver->GetRoot(), nullptr);
    EXPECT_TRUE(driver->GetAttributeCache().empty());
    ASSERT_NE(driver->GetCoercionRecords(), nullptr);
    EXPECT_EQ(driver->GetCoercionRecords()->Limit(), 1000);
    EXPECT_EQ(driver->onFinalConstructCalls, 1);
    EXPECT_NE(driver->GetTraceLog(), nullptr);
}

TEST_F(CoreDriverTest, CallContextLockFailureFailsConstruction)
{
    // Makes exactly the next lock creation fail, so construction breaks at its first lock.
    ComRtFailNextCriticalSectionInits(1); // the first lock made is the call-context lock
    CComPtr<CFakeDriver> failed;
    EXPECT_TRUE(FAILED(CFakeDriver::Create(&failed)));
    EXPECT_EQ(failed, nullptr);
    // Switches the failure injection off again, so later tests can create their locks.
    ComRtFailNextCriticalSectionInits(0);
}

TEST_F(CoreDriverTest, DestroyingAnInitialisedDriverDoesNotReleaseItself)
{
    // Initialising makes the driver its own root. That link is not counted, so destruction must
    // not release it.
    ASSERT_EQ(driver->MarkInitialized(), S_OK);
    EXPECT_EQ(driver.p->Release(), 0u); // the sanitizers catch a second release
    // The object is already gone; clearing the raw pointer keeps the smart pointer from releasing
    // it again.
    driver.p = nullptr;
}

TEST_F(CoreDriverTest, FinalConstructReturnsTheHookResultAndStillMakesTheList)
{
    driver->SetOnFinalConstructResult(E_ACCESSDENIED);
    // The fixture has constructed this object once already. The qualified call runs the base
    // version a second time, now with a hook that fails.
    EXPECT_EQ(driver->CDriver::FinalConstruct(), E_ACCESSDENIED);
    EXPECT_NE(driver->GetCoercionRecords(), nullptr);
}

TEST_F(CoreDriverTest, DriverIsItsOwnRootWithoutAReferenceOnItself)
{
    // Baseline for the checks below: a counted link to itself would keep the driver from ever
    // reaching zero.
    const ULONG before = RefCount(driver.p);
    ASSERT_EQ(driver->MarkInitialized(), S_OK);
    EXPECT_EQ(driver->GetRoot(), driver.p);
    EXPECT_TRUE(driver->IsRoot());
    EXPECT_EQ(driver->GetParent(), nullptr);
    // Setting the same root by hand must not add a reference either.
    driver->SetRoot(driver);
    EXPECT_EQ(RefCount(driver.p), before);
    // Reset hook once when placed in the tree, then the initial state.
    EXPECT_EQ(driver->resetStateCalls, 1);
    EXPECT_EQ(driver->initializeStateCalls, 1);

    driver->MarkClosed();
    EXPECT_EQ(driver->GetRoot(), nullptr);
    EXPECT_EQ(RefCount(driver.p), before);
    // Closing is not final: the same object can be initialised again and becomes its own root once
    // more.
    ASSERT_EQ(driver->MarkInitialized(), S_OK);
    EXPECT_EQ(driver->GetRoot(), driver.p);
}

TEST_F(CoreDriverTest, FailedInitialStateIsReturnedByPostInitialize)
{
    driver->SetInitializeStateResult(E_ABORT);
    EXPECT_EQ(driver->MarkInitialized(), E_ABORT);
}

TEST_F(CoreDriverTest, ParentAndRootReferencesAreCounted)
{
    CComPtr<CFakeDriver> second;
    ASSERT_EQ(CFakeDriver::Create(&second), S_OK);
    const ULONG before = RefCount(second.p);
    driver->SetParent(second);
    driver->SetRoot(second);
    // One reference for the parent link and one for the root link, although both name the same
    // object.
    EXPECT_EQ(RefCount(second.p), before + 2);
    driver->SetParent(second); // same parent again: no new reference
    EXPECT_EQ(RefCount(second.p), before + 2);
    // Setting null gives back the reference that the link held.
    driver->SetRoot(nullptr);
    driver->SetParent(nullptr);
    EXPECT_EQ(RefCount(second.p), before);
}

// --- child collections ---

const char* const* ChannelNames()
{
    // This list ends with an empty string while SubNames ends with a null pointer; the tree code
    // has to accept both.
    static const char* const names[] = {"A", "B", ""};
    return names;
}
const char* const* SubNames()
{
    static const char* const names[] = {"x", nullptr};
    return names;
}
const char* const* NoNames()
{
    // The terminator comes first, so the collection has no default names.
    static const char* const names[] = {""};
    return names;
}

// A descriptor joins the collection's name, the function that creates one child and the function
// that lists the default names.
const CChildCollectionDescriptor kChannels{"Channel", &CFakeChildNode::Create, &ChannelNames};
const CChildCollectionDescriptor kSub{"Sub", &CFakeChildNode::Create, &SubNames};
const CChildCollectionDescriptor kEmpty{"Empty", &CFakeChildNode::Create, &NoNames};
// The trailing null ends the list of collections.
const CChildCollectionDescriptor* const kDriverCollections[] = {&kChannels, &kEmpty, nullptr};
const CChildCollectionDescriptor* const kSubCollections[] = {&kSub, nullptr};

// Builds the tree used below: the driver with channels A, B and C, and one node x under A.
// Initialising is left to the test, so that it can change the settings first.
class CoreDriverTreeTest : public CoreDriverTest {
protected:
    void SetUp() override
    {
        // Must run first, since it creates the driver that the lines below configure.
        CoreDriverTest::SetUp();
        CFakeChildNode::journal = &journal;
        // Starts from zero, so the leak check in TearDown sees just the nodes of this test.
        CFakeChildNode::liveCount = 0;
        CFakeChildNode::failInitializeStateOf.clear();
        // Only A has a collection of its own, which gives four child nodes in all.
        CFakeChildNode::childDescriptors = {{"A", kSubCollections}};
        driver->SetChildCollectionDescriptors(kDriverCollections);
        // Extra names follow the default ones, so "Channel" becomes A, B, C.
        driver->extraPhysicalNames["Channel"] = {"C"};
    }
    void TearDown() override
    {
        // Children hold their root and parent, so only Close breaks the cycle.
        if (driver->GetRoot() != nullptr)
            driver->MarkClosed();
        // Dropped before the count is checked, so that nothing is still held through the driver.
        driver.Release();
        EXPECT_EQ(CFakeChildNode::liveCount, 0) << "child nodes leaked";
        // The journal is a member of this fixture and dies with it, so the static pointer must not
        // keep its address.
        CFakeChildNode::journal = nullptr;
        CFakeChildNode::childDescriptors.clear();
    }

    // at() throws for an unknown name, so a missing collection fails the test instead of being
    // added by the lookup.
    const CNode::CChildArray& Collection(CNode& node, const std::string& name)
    {
        return node.GetChildCollections().at(name);
    }

    std::vector<std::string> journal;
};

TEST_F(CoreDriverTreeTest, CollectionsTakeDefaultThenExtraNamesAndInitialisePreOrder)
{
    // The fixture's pointer is the only holder, so this is 1. The finished tree brings it to 8:
    // six from A, B and C, and one from A.x, which has the driver as root but not as parent.
    const ULONG before = RefCount(driver.p);
    ASSERT_EQ(driver->MarkInitialized(), S_OK);

    const CNode::CChildArray& channels = Collection(*driver, "Channel");
    ASSERT_EQ(channels.size(), 3u);
    const char* names[] = {"A", "B", "C"};
    for (LONG i = 0; i < 3; ++i) {
        EXPECT_EQ(channels[i]->GetNodePhysicalName(), names[i]);
        EXPECT_EQ(channels[i]->GetNodeIndex(), i);
        EXPECT_EQ(channels[i]->GetRoot(), driver.p);
        EXPECT_EQ(channels[i]->GetParent(), driver.p);
    }
    EXPECT_TRUE(Collection(*driver, "Empty").empty()); // no names at all: stored empty
    EXPECT_EQ(Collection(*channels[0], "Sub")[0]->GetRoot(), driver.p);
    // Each of the four children holds its root and its parent; only the driver's children hold the driver twice.
    EXPECT_EQ(RefCount(driver.p), before + 2 * 3 + 1);

    // ResetState runs as each node is placed: a parent is placed before its children are created.
    EXPECT_EQ(journal, (std::vector<std::string>{"reset:A", "reset:A.x", "reset:B", "reset:C", "init:A", "init:A.x",
                                                 "init:B", "init:C"}));
}

TEST_F(CoreDriverTreeTest, CloseIsPostOrderAndReleasesEverything)
{
    const ULONG before = RefCount(driver.p);
    ASSERT_EQ(driver->MarkInitialized(), S_OK);
    // Drops the reset and init entries, leaving only what closing logs.
    journal.clear();
    driver->MarkClosed();
    // A child closes before its parent, so A.x can still rely on A while it closes.
    EXPECT_EQ(journal, (std::vector<std::string>{"close:A.x", "close:A", "close:B", "close:C"}));
    EXPECT_TRUE(driver->GetChildCollections().empty());
    EXPECT_EQ(RefCount(driver.p), before);
    EXPECT_EQ(CFakeChildNode::liveCount, 0);
    EXPECT_EQ(driver->GetRoot(), nullptr);
}

TEST_F(CoreDriverTreeTest, ResetWalkStartsWithTheNodeAndVisitsAll)
{
    ASSERT_EQ(driver->MarkInitialized(), S_OK);
    journal.clear();
    // Initialising has already reset the driver once, so the check compares against this value.
    const int driverResets = driver->resetStateCalls;
    driver->ResetChildren();
    // The driver does not write to the journal, so its own visit is seen through the counter.
    EXPECT_EQ(driver->resetStateCalls, driverResets + 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"reset:A", "reset:A.x", "reset:B", "reset:C"}));
}

TEST_F(CoreDriverTreeTest, InitialiseWalkStopsAtTheFirstFailure)
{
    // Nodes are visited in the order A, A.x, B, C, so a failure at B must keep C from being
    // initialised.
    CFakeChildNode::failInitializeStateOf = "B";
    EXPECT_EQ(driver->MarkInitialized(), E_FAIL);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "init:C"), 0);
    // The tree was built before the failure and still holds references to the driver, so it has to
    // be closed.
    driver->MarkClosed();
}

TEST_F(CoreDriverTreeTest, FailingCreatorLeavesNoCollectionAndNoChildren)
{
    // A lambda without captures can use a static but not a local variable. It is set to zero
    // separately so that a repeated run starts afresh.
    static int made = 0;
    made = 0;
    // Creates A and B, then returns null for C. The node A.x comes from the other descriptor and
    // does not raise the counter.
    static const CChildCollectionDescriptor failing{
        "Channel", [] { return ++made <= 2 ? CFakeChildNode::Create() : static_cast<CNode*>(nullptr); }, &ChannelNames};
    static const CChildCollectionDescriptor* const descriptors[] = {&failing, nullptr};
    driver->SetChildCollectionDescriptors(descriptors);
    const ULONG before = RefCount(driver.p);

    // A null child is reported as lack of memory.
    EXPECT_EQ(driver->MarkInitialized(), E_OUTOFMEMORY);
    EXPECT_EQ(driver->GetChildCollections().count("Channel"), 0u);
    // Checked before MarkClosed: the failed creation itself must have released A, B and A.x.
    EXPECT_EQ(CFakeChildNode::liveCount, 0);
    driver->MarkClosed();
    EXPECT_EQ(RefCount(driver.p), before);
}

TEST_F(CoreDriverTreeTest, ExtraNamesFailureEndsCreation)
{
    // The default names are available, but failing to get the extra ones must stop creation before
    // a collection is stored.
    driver->extraPhysicalNamesResult = E_ACCESSDENIED;
    EXPECT_EQ(driver->MarkInitialized(), E_ACCESSDENIED);
    EXPECT_TRUE(driver->GetChildCollections().empty());
    driver->MarkClosed();
}

} // namespace

namespace {

TEST_F(CoreDriverTest, ComObjectPartsAnswerForTheCoclass)
{
    EXPECT_EQ(driver->InterfaceSupportsErrorInfo(IID_IProvideClassInfo2), S_OK);
    EXPECT_EQ(driver->InterfaceSupportsErrorInfo(kTestIid), S_FALSE); // not an interface of the object

    // Starts as a real value, so the check for GUID_NULL proves that the failing call cleared it.
    GUID source = kTestIid;
    EXPECT_EQ(driver->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), E_FAIL); // no outgoing interface
    EXPECT_EQ(source, GUID_NULL);

    // No type library registered in this process: no type information, and nothing left dangling.
    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(0x1);
    // The output starts as a nonsense address, so a null afterwards shows that the call wrote to
    // it before failing.
    EXPECT_TRUE(FAILED(driver->GetClassInfo(&info)));
    EXPECT_EQ(info, nullptr);

    CComPtr<ISupportErrorInfo> support;
    EXPECT_EQ(driver->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), S_OK);
}

} // namespace

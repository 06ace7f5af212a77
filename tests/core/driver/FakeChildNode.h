/*
 * Stands in for the children that a driver builds from its collection descriptors. Create makes a
 * bare node; the tree then gives it a name, a parent and a root, and from there it answers from
 * its own name or passes the question up. Tests steer and observe the nodes through static
 * members. These outlive a single test, so a fixture has to set them before the tree is built and
 * clear them afterwards.
 */
#pragma once
// A repeated-capability node for tree tests: forwards the driver-wide
// questions to its root and logs its hooks into a shared journal.

#include "core/driver/Driver.h"

#include <comlib/comlib.h>

#include <string>
#include <vector>

// The forwarding methods use the root without a null check, so call them only while the node is
// placed in a tree.
class CFakeChildNode : public CNode, public CComObjectRootEx<CComMultiThreadModel> {
public:
    // IUnknown is the sole entry, served through the CNode base, so a query for another interface
    // finds nothing here.
    BEGIN_COM_MAP(CFakeChildNode)
    COM_INTERFACE_ENTRY_IID(IID_IUnknown, CNode)
    END_COM_MAP()

    using CNode::FinalConstruct;
    using CNode::FinalRelease;

    // Points at a vector owned by the test; while it is null, hooks log nothing.
    static std::vector<std::string>* journal; // hook calls, "init:A", "close:A.x", ...
    // A plain int without locking, so nodes must be made and destroyed on one thread.
    static int liveCount;                     // objects alive
    // Compared with the node's own name, not its path: "x" would fail the node "A.x".
    static std::string failInitializeStateOf; // a physical name whose InitializeState fails
    // Descriptors given to children, by the child's physical name.
    static const CChildCollectionDescriptor* const* descriptorsFor(const std::string& name);
    // Searched front to back, and the first match wins. It stores bare pointers, so the descriptor
    // arrays must outlive the entries.
    static std::vector<std::pair<std::string, const CChildCollectionDescriptor* const*>> childDescriptors;

    CFakeChildNode() { ++liveCount; }
    ~CFakeChildNode() override { --liveCount; }

    // The name path of this node, "A" or "A.x".
    std::string Path()
    {
        // The cast gives null when the parent is the driver or absent, which ends the recursion.
        // For x below A, the parent yields "A" and the result is "A.x".
        auto* parent = dynamic_cast<CFakeChildNode*>(GetParent());
        return parent ? parent->Path() + "." + GetNodePhysicalName() : GetNodePhysicalName();
    }

    HRESULT InitializeState() override
    {
        // Logged before the result is chosen, so a node picked to fail still shows up in the
        // journal.
        Log("init");
        return GetNodePhysicalName() == failInitializeStateOf ? E_FAIL : S_OK;
    }
    HRESULT CloseState() override
    {
        Log("close");
        return S_OK;
    }
    HRESULT ResetState() override
    {
        Log("reset");
        return S_OK;
    }
    std::string GetName() override { return GetNodePhysicalName(); }
    CDriver* GetDriver() override { return Root()->GetDriver(); }
    CNode* GetDriverNode() override { return Root()->GetDriverNode(); }
    CTraceLog* GetTraceLog() override { return Root()->GetTraceLog(); }
    IIoSession* GetIoSession() override { return Root()->GetIoSession(); }
    IErrorReporter* GetErrorReporter() override { return Root()->GetErrorReporter(); }
    const std::string& GetDriverClassName() override { return Root()->GetDriverClassName(); }
    std::string GetInstrumentModel() override { return Root()->GetInstrumentModel(); }
    std::string GetIoResourceDescriptor() override { return Root()->GetIoResourceDescriptor(); }
    std::string GetInitOption(const std::string& n) override { return Root()->GetInitOption(n); }
    std::string GetDriverSetupOption(const std::string& n) override { return Root()->GetDriverSetupOption(n); }
    bool GetInitialSettingBool(const std::string& n, bool& v) override { return Root()->GetInitialSettingBool(n, v); }
    bool GetInitialSettingDouble(const std::string& n, double& v) override
    {
        return Root()->GetInitialSettingDouble(n, v);
    }
    bool GetInitialSettingLong(const std::string& n, LONG& v) override { return Root()->GetInitialSettingLong(n, v); }
    bool GetInitialSettingString(const std::string& n, std::string& v) override
    {
        return Root()->GetInitialSettingString(n, v);
    }
    bool GetInitialSetting(const std::string& n, VARIANT* v) override { return Root()->GetInitialSetting(n, v); }
    std::string GetPhysicalName(const std::string& n) override { return Root()->GetPhysicalName(n); }
    std::string GetVirtualName(const std::string& n) override { return Root()->GetVirtualName(n); }
    std::string ResolveQualifiedName(const std::string& a, const std::string& b) override
    {
        return Root()->ResolveQualifiedName(a, b);
    }
    bool IsInitialized() override { return Root()->IsInitialized(); }
    bool GetCache() override { return Root()->GetCache(); }
    bool GetInterchangeCheck() override { return Root()->GetInterchangeCheck(); }
    bool GetQueryInstrumentStatus() override { return Root()->GetQueryInstrumentStatus(); }
    bool GetRangeCheck() override { return Root()->GetRangeCheck(); }
    bool GetRecordCoercions() override { return Root()->GetRecordCoercions(); }
    bool GetSimulate() override { return Root()->GetSimulate(); }
    const CChildCollectionDescriptor* const* GetChildCollectionDescriptors() override
    {
        return descriptorsFor(GetNodePhysicalName());
    }
    CCoercionRecordList* GetCoercionRecords() override { return Root()->GetCoercionRecords(); }
    HRESULT CheckInstrumentStatus() override { return Root()->GetDriver()->CheckInstrumentStatus(); }
    const CCallContext* GetCallContext() override { return Root()->GetDriver()->GetCallContext(); }

    // Has the signature that a collection descriptor expects of its creator. A failed creation
    // gives null; otherwise, as usual with CreateInstance, the object has no reference yet and the
    // caller must take the first one.
    static CNode* Create()
    {
        CComObject<CFakeChildNode>* child = nullptr;
        return SUCCEEDED(CComObject<CFakeChildNode>::CreateInstance(&child)) ? child : nullptr;
    }

private:
    CNode* Root() { return GetRoot(); }
    void Log(const char* what)
    {
        // Path reads the name and the parent, so both must be set before the first hook runs;
        // otherwise A.x would be logged under a wrong path.
        if (journal != nullptr)
            journal->push_back(std::string(what) + ":" + Path());
    }
};

#pragma once
// The record of the interface member that is running, and the side interface
// that hands out the innermost one.

#include <comrt/com.h>

#include <string>

// Method descriptor of one interface member. The member wrappers own one static
// record each; the call-context list only points at them.
struct CCallContext {
    IID iid;                   // interface identifier
    std::string interfaceName; // e.g. "IIviDriver"
    std::string memberName;    // e.g. "get_Simulate"
    std::string qualifiedName; // e.g. "IIviDriver.Simulate"

    CCallContext(const IID& id, std::string itf, std::string member)
        : iid(id),
          interfaceName(std::move(itf)),
          memberName(std::move(member)),
          qualifiedName(MakeQualifiedName(interfaceName, memberName))
    {}

    // Interface name, a dot, and the member name without a leading get_/put_.
    static std::string MakeQualifiedName(const std::string& itf, const std::string& member)
    {
        std::string bare = member;
        if (bare.rfind("get_", 0) == 0 || bare.rfind("put_", 0) == 0)
            bare.erase(0, 4);
        return itf + "." + bare;
    }
};

class ICallContextProvider {
public:
    // The innermost call in progress. An empty list is a broken call
    // discipline: raises E_FAIL (ThrowHResult).
    virtual const CCallContext* GetCallContext() = 0;

protected:
    ~ICallContextProvider() = default;
};

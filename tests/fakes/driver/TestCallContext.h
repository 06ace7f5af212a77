// A call context whose names are made at run time, for tests that push calls of their own. The driver's members
// use the compile-time descriptors of their rows instead.
#pragma once

#include "contracts/ICallContextProvider.h"

#include <string>
#include <utility>

class CTestCallContext : public CCallContext {
public:
    CTestCallContext(const IID& id, std::string interfaceText, std::string memberText)
        : CCallContext{id, {}, {}, {}},
          m_interface(std::move(interfaceText)),
          m_member(std::move(memberText)),
          m_qualified(m_interface + "." + std::string(BareMemberName(m_member)))
    {
        interfaceName = m_interface;
        memberName = m_member;
        qualifiedName = m_qualified;
    }
    // The views point into this object.
    CTestCallContext(const CTestCallContext&) = delete;
    CTestCallContext& operator=(const CTestCallContext&) = delete;

private:
    std::string m_interface;
    std::string m_member;
    std::string m_qualified;
};

#pragma once
// The record of the interface member that is running, and the side interface
// that hands out the innermost one.

#include <comrt/com.h>

#include <cstddef>
#include <string_view>

// Method descriptor of one interface member: constant data, one per member, built at compile time
// (com/interfaces/CallDescriptor.h). The call-context list only points at them. The names view NUL-terminated text
// that lives as long as the descriptor.
struct CCallContext {
    IID iid;                        // interface identifier
    std::string_view interfaceName; // e.g. "IIviDriver"
    std::string_view memberName;    // e.g. "get_Simulate"
    std::string_view qualifiedName; // e.g. "IIviDriver.Simulate"
};

// The member name without an exact leading "get_" or "put_".
constexpr std::string_view BareMemberName(std::string_view member)
{
    if (member.starts_with("get_") || member.starts_with("put_"))
        member.remove_prefix(4);
    return member;
}

// The interface name, a dot and the bare member name, NUL-terminated; N counts the terminator.
template <std::size_t N>
struct CQualifiedName {
    char text[N] = {};

    constexpr CQualifiedName(std::string_view interfaceName, std::string_view memberName)
    {
        const std::string_view bare = BareMemberName(memberName);
        if (interfaceName.size() + 1 + bare.size() + 1 != N)
            throw "the qualified name does not fit";
        std::size_t at = 0;
        for (char c : interfaceName)
            text[at++] = c;
        text[at++] = '.';
        for (char c : bare)
            text[at++] = c;
    }
    constexpr std::string_view View() const { return {text, N - 1}; }
};

constexpr std::size_t QualifiedNameSize(std::string_view interfaceName, std::string_view memberName)
{
    return interfaceName.size() + 1 + BareMemberName(memberName).size() + 1;
}

class ICallContextProvider {
public:
    // The innermost call in progress. An empty list is a broken call
    // discipline: raises E_FAIL (ThrowHResult).
    virtual const CCallContext* GetCallContext() = 0;

protected:
    ~ICallContextProvider() = default;
};

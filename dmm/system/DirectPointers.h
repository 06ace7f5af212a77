#pragma once
// The one rule for the null pointers of the direct-I/O surfaces: IDorvexSystem's direct members, the formatted-I/O
// object its DirectIO hands out (IFormattedIO488) and that object's IO (IMessage). Each surface passes its calls on
// (IO's Write to IDorvexSystem's WriteBytes, DirectIO's ReadString to IDorvexSystem's ReadString, IDorvexSystem's
// members to the session's direct I/O), and every callee names its own member and parameter. So a surface checks its
// caller's pointers itself, before it passes a call on, and the text names the member and the parameter the caller
// used: "IO.Write(NULL)" is refused as Write's 'buffer', never as WriteBytes' 'Buffer'.

#include "contracts/IErrorReporter.h"

#include <comrt/com.h>

// MSG_NULL_POINTER for `parameter` of `member` when `pointer` is null; S_OK otherwise.
inline HRESULT CheckDirectPointer(IErrorReporter& reporter, const void* pointer, const char* member,
                                  const char* parameter)
{
    return pointer == nullptr ? reporter.ReportNullPointer(member, parameter, "") : S_OK;
}

/*
 * Decides from the opened resource's interface type, class and name whether its messages end in a
 * line feed, and sets up termination for serial and TCP/IP socket sessions alone.
 */
#include "io/visacom/VisaSession.h"

#include <comrt/ascii.h>

#include <algorithm>

HRESULT CVisaSession::FinalizeOpen()
{
    LONG interfaceType = kVisaInterfaceOther;
    HRESULT hr = GetInterfaceType(&interfaceType);
    if (FAILED(hr)) {
        return hr;
    }
    std::string resourceClass;
    if (FAILED(GetSessionType(resourceClass))) {
        resourceClass = "OTHER";
    }
    std::string resourceName;
    if (FAILED(GetResourceName(resourceName))) {
        resourceName = "UNKNOWN";
    }
    std::transform(resourceName.begin(), resourceName.end(), resourceName.begin(), AsciiUpper);
    // The uppercased name overrides the reported class, so a TCP/IP name ending in "::socket"
    // counts as SOCKET even when GetSessionType failed and left "OTHER".
    if (interfaceType == kVisaInterfaceTcpip && resourceName.find("::SOCKET") != std::string::npos) {
        resourceClass = "SOCKET";
    }
    const bool lineOriented =
        interfaceType == kVisaInterfaceSerial || (interfaceType == kVisaInterfaceTcpip && resourceClass == "SOCKET");
    if (!lineOriented) {
        return S_OK;
    }
    IIoSession& session = *this;
    hr = session.SetTerminationCharacter('\n');
    if (SUCCEEDED(hr)) {
        hr = session.SetTerminationCharacterEnabled(true);
    }
    if (SUCCEEDED(hr)) {
        hr = static_cast<ILowLevelIo&>(*this).SetSendEndEnabled(true);
    }
    // Other success codes collapse to S_OK.
    return FAILED(hr) ? hr : S_OK;
}

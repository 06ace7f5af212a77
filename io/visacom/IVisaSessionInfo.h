#pragma once

#include <string>

#include <comrt/com.h>

// The session's interface-type codes (VISA's interface types 1..7 become 0..6; anything else is "other").
enum VisaInterfaceTypeCode : LONG {
    kVisaInterfaceGpib = 0,
    kVisaInterfaceVxi = 1,
    kVisaInterfaceGpibVxi = 2,
    kVisaInterfaceSerial = 3,
    kVisaInterfacePxi = 4,
    kVisaInterfaceTcpip = 5,
    kVisaInterfaceUsb = 6,
    kVisaInterfaceOther = 8
};

// What the open VISA session says about its resource. Plain abstract class, no reference counting.
// The string getters leave the string unchanged when the read fails.
class IVisaSessionInfo {
public:
    virtual HRESULT GetResourceName(std::string& name) = 0;
    virtual HRESULT GetInterfaceName(std::string& name) = 0;
    virtual HRESULT GetInterfaceType(LONG* type) = 0; // a VisaInterfaceTypeCode
    virtual HRESULT GetInterfaceNumber(USHORT* number) = 0;
    virtual HRESULT GetSessionType(std::string& type) = 0; // the resource class, e.g. "SOCKET"
    virtual HRESULT GetManufacturerName(std::string& name) = 0;
    virtual HRESULT GetManufacturerId(USHORT* id) = 0;

protected:
    ~IVisaSessionInfo() = default;
};

#pragma once
// Side interface through which the I/O session asks the driver to poll the
// instrument's status after an operation of its polling form. No IUnknown:
// whoever keeps the pointer holds no reference on the driver.

#include <comrt/com.h>

class IInstrErrorPoller {
public:
    virtual HRESULT CheckInstrumentStatus() = 0;

protected:
    ~IInstrErrorPoller() = default;
};

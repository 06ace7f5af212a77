#pragma once
// The refusals IDorvexSystem's direct members give, shared with the surfaces that call the session's direct transfers
// themselves (the formatted-I/O object, its message object's writes, the C functions' part read).

#include "com/driver/Dorvex.h"
#include "com/errors/MessageTable.h"
#include "com/identity/DorvexErrorCodes.h"

#include <utility>

// `call` on the driver's session; while simulating no session is open, so it is refused.
template <class Call>
HRESULT WithDirectIo(Dorvex& driver, Call&& call)
{
    if (driver.GetSimulate()) {
        // MSG_IO_GENERAL with an empty insert: the caller has just cleared the thread's error information.
        IErrorReporter* reporter = driver.GetErrorReporter();
        return reporter != nullptr
                   ? reporter->ReportIoError("Direct I/O operations are not available in simulation mode.")
                   : E_DORVEX_IO_GENERAL;
    }
    return call(*driver.GetVisaComSession());
}

// The same from outside the members' frame, which refuses an uninitialized driver first: called under the driver's
// lock, with the thread's error information cleared.
template <class Call>
HRESULT DirectOutsideFrame(Dorvex& driver, Call&& call)
{
    if (!driver.GetDriver()->IsInitialized()) {
        return driver.ReportError(MSG_NOT_INITIALIZED);
    }
    return WithDirectIo(driver, std::forward<Call>(call));
}

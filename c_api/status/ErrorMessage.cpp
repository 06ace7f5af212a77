/*
 * Looks up a status's text and copies it to the caller's fixed-size buffer, turning a failed
 * allocation into a status.
 */
#include "c_api/status/ErrorMessage.h"

#include "c_api/status/StatusMaps.h"
#include "c_api/status/StringOutput.h"

#include <ivicshared/ivistatus.h>

#include <new>

ViStatus ErrorMessageImpl(ViSession vi, ViStatus errorCode, ViChar errorMessage[]) noexcept
{
    // An exception leaving this noexcept function would terminate the process.
    try {
        return CopyTextToBuffer(GetStatusMessage(errorCode), errorMessage, kErrorMessageBufferSize);
    } catch (const std::bad_alloc&) {
        return IVI_ERROR_OUT_OF_MEMORY; // the map could not be built
    }
}

/*
 * Copies a recorded error out and clears it only after a complete copy.
 */
#include "RecordedError.h"

#include <cstring>

ViStatus CRecordedError::Deliver(ViInt32 bufferSize, ViStatus* errorCode, ViChar* description)
{
    if (errorCode)
        *errorCode = code;
    const auto needed = static_cast<ViStatus>(text.size() + 1);
    if (!description || bufferSize == 0)
        return needed;
    // For "abc" needed is 4: a bufferSize of 3 gives "ab" and returns 4. Negative sizes skip this
    // branch.
    if (bufferSize > 0 && bufferSize < needed) {
        const auto room = static_cast<std::size_t>(bufferSize) - 1;
        std::memcpy(description, text.data(), room);
        description[room] = '\0';
        return needed;
    }
    std::memcpy(description, text.c_str(), text.size() + 1);
    Clear();
    return VI_SUCCESS;
}

/*
 * The BSTR form narrows its value and passes it on to the text form, which does all the writing
 * and picks the return value.
 */
#include "c_api/status/StringOutput.h"

#include "c_api/status/DorvexStatus.h"

#include <algorithm>
#include <new>

ViStatus CopyTextToBuffer(std::string_view text, ViChar* buffer, ViInt32 size) noexcept
{
    const auto needed = static_cast<ViStatus>(text.size() + 1);
    if (!buffer || size == 0)
        return needed;
    // For "ABC" needed is 4: size 3 leaves room for 2, so "AB" and a NUL are written and 4 is
    // returned. A negative size skips this branch.
    if (size > 0 && size < needed) {
        const auto room = static_cast<std::size_t>(size) - 1;
        std::copy_n(text.data(), room, buffer);
        buffer[room] = '\0';
        return needed;
    }
    std::copy_n(text.data(), text.size(), buffer); // text.data() may be null when empty
    buffer[text.size()] = '\0';
    return VI_SUCCESS;
}

ViStatus CopyBstrToBuffer(BSTR value, ViChar* buffer, ViInt32 size) noexcept
{
    try {
        return CopyTextToBuffer(NarrowFromBstr(value), buffer, size);
    } catch (const std::bad_alloc&) {
        return IVI_ERROR_OUT_OF_MEMORY;
    }
}

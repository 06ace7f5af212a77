#pragma once
// The IVI-C rule for string outputs: the size needed is returned whenever the text does not fit whole.

#include <comrt/com.h>
#include <ivicshared/visatype.h>

#include <string_view>

// buffer null or size 0: nothing written, returns the size needed (length + 1).
// size negative (the caller vouches for the room) or large enough: the whole text and its NUL, returns 0.
// size from 1 to the length: the first size - 1 bytes and a NUL, returns the size needed.
ViStatus CopyTextToBuffer(std::string_view text, ViChar* buffer, ViInt32 size) noexcept;

// The same for a BSTR, converted to the narrow code page first; a null BSTR is the empty text.
ViStatus CopyBstrToBuffer(BSTR value, ViChar* buffer, ViInt32 size) noexcept;

#pragma once
// The driver's own way for its C functions to read part of a reply: the coclass answers it, and the read goes
// straight to the driver's session, which then knows what was read, with no object made per call. Not published: no
// client sees it.

#include <comrt/com.h>

struct IDirectPartRead : IUnknown {
    static constexpr IID iid = MakeGuid("{6F1D2C3A-5B7E-4E21-9A64-2D8C0B7F4E19}");
    // At most `count` bytes of the reply into `buffer` under the session's time-out; what is beyond them stays for the
    // next read.
    virtual HRESULT ReadPart(LONG count, BYTE* buffer, LONG* read) = 0;
};

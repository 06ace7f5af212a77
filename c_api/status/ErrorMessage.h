#pragma once
// The lookup behind the driver's error_message function: the text of a status, whatever the session.

#include <ivicshared/visatype.h>

// The size that the caller's message buffer must have.
inline constexpr ViInt32 kErrorMessageBufferSize = 256;

// Copies the status's text (empty for an unknown status) by the string-output rule with the fixed size.
// The session is not used and nothing is recorded.
ViStatus ErrorMessageImpl(ViSession vi, ViStatus errorCode, ViChar errorMessage[]) noexcept;

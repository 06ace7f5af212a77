// Leaves a description of a failure in the calling thread's COM error slot, where callers read it with GetErrorInfo.
#pragma once

#include <string>

void ComRtSetErrorDescription(const std::string& text);

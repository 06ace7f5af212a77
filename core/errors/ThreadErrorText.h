#pragma once

#include <string>

// The description of the thread's error object, which is taken off the thread; empty when there is none or it cannot
// be read.
std::string TakeThreadErrorText();

// The library's class objects (both resource-manager identifiers and the formatted-I/O identifier): registered with
// the COM runtime when this library is loaded, and revoked before it unloads. A program that creates them through
// CoCreateInstance names this function, so that its link keeps the library.
#pragma once

#include <comrt/com.h>

extern "C" {
// Idempotent and thread-safe. S_OK, or the runtime's failure.
__attribute__((visibility("default"))) HRESULT VisaComServerRegister();
}

#pragma once
// Points this process's registry at a fresh temporary directory and registers
// the Dorvex coclass's ProgID there, so error information finds its source.
// Call before the first registry access (e.g. from a test environment).

#include <string>

// Returns the registry directory used.
std::string UseTemporaryRegistryWithDorvexProgId();

#pragma once

#include <comrt/com.h>

// The five element types of the typed I/O families, always in this order. Every typed
// family of the session is declared and defined by expanding X once per type, so the
// order of the interface entries and the set of types live in this one place.
#define DORVEX_IO_ELEMENT_TYPES(X) \
    X(BYTE)                        \
    X(short)                       \
    X(LONG)                        \
    X(float)                       \
    X(double)

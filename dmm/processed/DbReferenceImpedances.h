// The reference impedances the meter takes for dB, in ohms; only these exact values.
#pragma once

#include <comrt/types.h>

inline constexpr SHORT kDbReferenceImpedances[] = {50,  75,  93,  110, 124, 125,  135,  150, 250,
                                                   300, 500, 600, 800, 900, 1000, 1200, 8000};

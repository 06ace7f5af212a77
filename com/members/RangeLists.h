#pragma once
// The allowed values of IDorvex's eight range properties, ascending; each list serves as coercion and check list.

inline constexpr double kRangeDCVoltsList[] = {0, 0.1, 1, 10, 100, 1000};
inline constexpr double kRangeACVoltsList[] = {0, 0.1, 1, 10, 100, 750};
inline constexpr double kRangeDCCurrentList[] = {0, 0.01, 0.1, 1, 10};
inline constexpr double kRangeACCurrentList[] = {0, 0.01, 0.1, 1, 10};
inline constexpr double kRange2WResistanceList[] = {0, 100, 1e3, 1e4, 1e5, 1e6, 1e7};
inline constexpr double kRange4WResistanceList[] = {0, 100, 1e3, 1e4, 1e5, 1e6, 1e7};
inline constexpr double kRangeFrequencyList[] = {0, 100, 1e3, 1e4, 1e5};
inline constexpr double kRangeCapacitanceList[] = {0, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4};

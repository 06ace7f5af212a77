#pragma once
// What the watts and volt-ampere members share: the meter computes both from a voltage, and reads each with one
// query whose reply the reading members' one rule reads.

#include "com/driver/Dorvex.h"

// Whether the recorded primary function is DC or AC volts, the only ones the meter computes power from.
bool IsVoltsPrimary(Dorvex& driver);

// The power reading of the row's query; while simulating, the simulated reading without I/O. A reply that holds no
// number is reported with the query and the reply.
HRESULT MeasurePower(Dorvex& driver, const MemberRow& row, DOUBLE* val);

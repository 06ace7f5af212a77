#pragma once
// The Dorvex driver's identity values, kept in one place for every class that stands for the driver.

#include "core/driver/DriverIdentity.h"

void FillDorvexIdentity(CDriverIdentity& identity);

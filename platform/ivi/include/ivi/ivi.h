// Umbrella header: the IVI inherent interfaces and the IviDmm class interfaces and enumerations.
#pragma once

#include <ivi/dmm.h>
#include <ivi/dmm_enums.h>
#include <ivi/driver.h>

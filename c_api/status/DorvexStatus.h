/* The IVI-C statuses of the driver beyond the inherent ones: the IviDmm class codes, the driver's own codes,
 * and the status of every HRESULT that the driver does not define. They are part of the public header. */
#pragma once

#include "c_api/include/dorvex.h"

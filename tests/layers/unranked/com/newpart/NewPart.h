// Fixture of the layer check: a folder that no layer ranks, reaching into the C functions.
#pragma once

#include "c_api/functions/Functions.h"

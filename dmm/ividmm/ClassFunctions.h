#pragma once
// The IviDmm class functions and the driver's own functions share the numbers of the nine functions that both
// know; the mapping between them is the identity on exactly these.

#include <comrt/types.h>

#include <string>

// True when the number names a function of both the class and the driver.
bool IsSharedFunction(LONG function);

// The member name of a value for an error text: the class name, or the number when the class has none.
std::string ClassFunctionName(LONG function);
// The same from the driver's function enumeration.
std::string DriverFunctionName(LONG function);
